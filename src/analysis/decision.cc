/*
 * Pools each realisation's decision figures into summaries, shares, worst-tenth means and a yearly
 * fan of cumulative cash flow. Every per-realisation span is laid out field after field, with
 * `sizes[f]` consecutive entries for field f, so the entries of `sizes` must add up to the span's
 * length. AnalyseDecision calls Summarise once per figure. Summarise drops not-a-number values per
 * field, averages the finite values, takes quantiles over fields, builds a histogram, and ranks
 * drivers only when nothing was dropped. ShareOf and ShareOverFields turn per-field counts into
 * pooled proportions.
 */
#include "analysis/decision.h"

#include <algorithm>
#include <cmath>

#include "analysis/pooled.h"
#include "analysis/yearly.h"

namespace kestrune {
namespace {

// The values that are numbers, and how many of them each field keeps.
struct Counted {
  // The kept values, still in field-major order.
  std::vector<double> values;
  // One entry per field, the number of its values kept; the entries add up to `values.size()`.
  std::vector<std::size_t> sizes;
};

// Walks `values` in blocks of `sizes[f]`, keeping order; for example values {1, NaN, 2, 3} with
// sizes {2, 2} give values {1, 2, 3} and sizes {1, 2}.
Counted WithoutNotANumber(std::span<const double> values,
                          std::span<const std::size_t> sizes) {
  Counted kept;
  kept.values.reserve(values.size());
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    std::size_t field = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isnan(values[at + i])) {
        kept.values.push_back(values[at + i]);
        ++field;
      }
    }
    kept.sizes.push_back(field);
    at += n;
  }
  return kept;
}

FigureSummary Summarise(std::span<const double> values,
                        std::span<const std::size_t> sizes,
                        std::span<const SensitivityInput> drivers,
                        int32_t classes) {
  FigureSummary s;
  // Infinities such as kNever stay in `counted`, so a payback that never comes can be a quantile,
  // while the mean below skips it.
  const Counted kept = WithoutNotANumber(values, sizes);
  const std::vector<double>& counted = kept.values;
  s.counted = static_cast<int64_t>(counted.size());
  ExactSum sum;
  for (double v : counted) {
    if (std::isfinite(v)) {
      sum.Add(v);
      ++s.finite;
    }
  }
  // With paybacks 1.5, 2.0, 2.5, never, never, `finite` is 3 and the mean is 6 / 3 = 2.0.
  if (s.finite > 0) s.mean = sum.value() / static_cast<double>(s.finite);
  if (!counted.empty()) {
    s.quantiles = QuantilesOverFields(counted, kept.sizes);
  }
  // Built from the raw values: not-a-number and infinite values both fail isfinite and land in
  // `not_finite`.
  s.histogram = BuildFigureHistogram(values, classes);
  // The sensitivity ranks every realisation; a figure with a value that is
  // not a number has none.
  if (!drivers.empty() && counted.size() == values.size()) {
    s.sensitivity = AnalyseSensitivity(drivers, values);
  }
  return s;
}

// The 10 %, 50 % and 90 % quantiles of each year's cumulative flow, over
// every realisation of every field.
std::vector<CumulativeYear> CumulativeFan(
    std::span<const RealisationTable> tables,
    std::span<const std::size_t> sizes, int32_t years) {
  std::vector<CumulativeYear> fan;
  std::size_t n = 0;
  for (std::size_t size : sizes) n += size;
  // Running totals per realisation, in the same field-major order as the tables and sizes.
  std::vector<double> cumulative(n, 0.0);
  std::vector<double> scratch(n);
  // Ranks are 1-based; for n = 5 they are 1, 3 and 5.
  const size_t ranks[] = {QuantileRank(n, 10), QuantileRank(n, 50),
                          QuantileRank(n, 90)};
  for (int32_t y = 1; y <= years; ++y) {
    std::size_t at = 0;
    for (std::size_t f = 0; f < tables.size(); ++f) {
      // Realisation columns are numbered from 1.
      for (std::size_t k = 1; k <= sizes[f]; ++k) {
        // Years past a realisation's own hold 0: its total stays.
        cumulative[at++] += tables[f].column(static_cast<int32_t>(k))[y - 1];
      }
    }
    // SelectOrderStatistics reorders its input, so it works on a copy; `cumulative` must keep
    // realisation order for next year's additions.
    scratch = cumulative;
    SelectOrderStatistics(std::span<double>(scratch), ranks);
    fan.push_back(
        {scratch[ranks[0] - 1], scratch[ranks[1] - 1], scratch[ranks[2] - 1]});
  }
  return fan;
}

Proportion ShareOf(std::span<const double> values,
                   std::span<const std::size_t> sizes, bool (*counts)(double)) {
  // CountPerField gives one count per field of the values for which `counts` is true.
  return ShareOverFields(CountPerField(values, sizes, counts), sizes);
}

}  // namespace

FigureHistogram BuildFigureHistogram(std::span<const double> values,
                                     int32_t classes) {
  FigureHistogram h;
  double lo = INFINITY, hi = -INFINITY;
  for (double v : values) {
    if (std::isfinite(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    } else {
      ++h.not_finite;
    }
  }
  // `lo` starts at plus infinity and `hi` at minus infinity, so they cross only when no value is
  // finite.
  if (lo > hi) return h;  // no finite value
  h.lower = lo;
  // For 0 .. 10 in 5 classes the width is 2.
  h.width = (hi - lo) / classes;
  h.counts.assign(static_cast<size_t>(h.width > 0 ? classes : 1), 0);
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    // Each class holds its lower bound. The largest value gives j = classes and is clamped into
    // the last class. A width of 0 puts every finite value in the single class.
    size_t j = h.width > 0 ? static_cast<size_t>((v - lo) / h.width) : 0;
    ++h.counts[std::min(j, h.counts.size() - 1)];
  }
  return h;
}

double WorstTenthMean(std::span<const double> values) {
  std::vector<double> scratch(values.begin(), values.end());
  // This is ceil(n / 10); for 11 values it gives 2.
  const size_t m = (scratch.size() + 9) / 10;
  // Moves the m smallest into the first m slots, in no particular order.
  std::nth_element(scratch.begin(), scratch.begin() + (m - 1), scratch.end());
  ExactSum sum;
  for (size_t i = 0; i < m; ++i) {
    // An infinity among the m lowest is returned as the result; for rates it is the minus infinity
    // of a realisation without one.
    if (std::isinf(scratch[i])) return scratch[i];
    sum.Add(scratch[i]);
  }
  return sum.value() / static_cast<double>(m);
}

DecisionFigures AnalyseDecision(const RealisationLog& log,
                                std::span<const float> rates,
                                std::span<const RealisationTable> tables,
                                std::span<const std::size_t> sizes,
                                int32_t longest_year,
                                std::span<const SensitivityInput> drivers,
                                const DecisionSettings& settings) {
  DecisionFigures d;
  d.discount_rate = settings.discount_rate;
  d.hurdle = settings.hurdle;
  const int32_t classes = settings.classes;
  // All four figures share `sizes` and `drivers`, so each log vector must hold one value per
  // realisation in field-major order.
  d.npv = Summarise(log.npv, sizes, drivers, classes);
  d.levelised_cost = Summarise(log.levelised_cost, sizes, drivers, classes);
  d.payback = Summarise(log.payback, sizes, drivers, classes);
  d.discounted_payback =
      Summarise(log.discounted_payback, sizes, drivers, classes);
  // A payback that never comes is stored as kNever, so exact equality finds it.
  d.never_paid_back =
      ShareOf(log.payback, sizes, [](double v) { return v == kNever; });
  d.never_discounted_paid_back = ShareOf(log.discounted_payback, sizes,
                                         [](double v) { return v == kNever; });
  d.npv_below_zero = ShareOf(log.npv, sizes, [](double v) { return v < 0; });

  // A rate of minus infinity, a realisation without one, is below any.
  const double hurdle = settings.hurdle;
  d.below_hurdle = ShareOverFields(
      CountPerField(rates, sizes, [hurdle](float r) { return r < hurdle; }),
      sizes);

  // Widened to double because WorstTenthMean takes doubles.
  std::vector<double> rate_values(rates.begin(), rates.end());
  const double rate_shortfall = WorstTenthMean(rate_values);
  // Left empty when a rate of minus infinity falls in the worst tenth.
  if (std::isfinite(rate_shortfall)) d.rate_shortfall = rate_shortfall;
  d.npv_shortfall = WorstTenthMean(log.npv);

  ExactSum energy;
  for (double e : log.energy_mwh) energy.Add(e);
  // Divides by the realisation count, which the preconditions require to be at least one.
  d.mean_energy_mwh =
      energy.value() / static_cast<double>(log.energy_mwh.size());
  d.cumulative = CumulativeFan(tables, sizes, longest_year);
  return d;
}

}  // namespace kestrune
