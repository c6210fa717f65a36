/*
 * Compares two studies figure by figure (rate of return, and NPV where kept), first finding
 * whether their realisations drew the same deviates, then taking either paired differences per
 * realisation or an independent-samples difference. CompareStudies drives the flow. FindPairing
 * decides the mode. StudySizes, StudyRates and StudyNpv flatten each study's fields into one
 * vector in field order, with a count per field. Compare then dispatches to ComparePaired or
 * CompareIndependent. Minus infinity marks a realisation without a value and is filtered out
 * before any mean, quantile or interval is taken.
 */
#include "study/comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/pooled.h"
#include "analysis/yearly.h"

namespace kestrune {
namespace {

// The marker for a missing value, tested by exact equality in HasValue.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

bool HasValue(double v) { return v != kMinusInfinity; }

// The mean and sample spread (divisor n - 1) of `values`, from exact sums.
struct MeanSpread {
  double mean = 0;
  double spread = 0;
  std::size_t n = 0;
};

// Takes two passes: the mean first, then the squared deviations about it. Example: {1, 2, 3} gives
// mean 2, squares 1 + 0 + 1 = 2, spread sqrt(2 / 2) = 1. Empty input returns all zeros; one value
// gives a NaN spread.
MeanSpread FigureMeanSpread(std::span<const double> values) {
  MeanSpread m;
  m.n = values.size();
  if (m.n == 0) return m;
  ExactSum sum;
  for (double v : values) sum.Add(v);
  m.mean = sum.value() / static_cast<double>(m.n);
  ExactSum squares;
  for (double v : values) squares.Add((v - m.mean) * (v - m.mean));
  m.spread = m.n >= 2
                 ? std::sqrt(squares.value() / static_cast<double>(m.n - 1))
                 : std::numeric_limits<double>::quiet_NaN();
  return m;
}

// The values that exist (not minus infinity), with the count kept of each
// field.
void KeepValues(std::span<const double> values,
                std::span<const std::size_t> sizes, std::vector<double>& kept,
                std::vector<std::size_t>& kept_sizes) {
  // `at` walks the flattened values field by field, so the sizes must sum to no more than
  // values.size(). Example: sizes {3, 2} over [1, -inf, 2, 5, -inf] keeps [1, 2, 5] with
  // kept_sizes {2, 1}.
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (HasValue(values[at + i])) {
        kept.push_back(values[at + i]);
        ++count;
      }
    }
    // A field with no values still gets an entry of zero, so kept_sizes stays one per field.
    kept_sizes.push_back(count);
    at += n;
  }
}

// The interval of a mean: Student's over the values for one field, over
// the fields as clusters for several.
std::optional<MeanInterval> MeanIntervalOf(std::span<const double> values,
                                           std::span<const std::size_t> sizes,
                                           const MeanSpread& m) {
  // Several fields: the fields are treated as clusters over the values; otherwise the interval
  // comes from the already computed mean, spread and count.
  if (SeveralFields(sizes)) return MeanOverFields(values, sizes);
  return FigureMean(m.mean, m.spread, m.n);
}

// `a` and `b` are indexed alike through the one `sizes`, so both must hold the same realisations
// in the same field order.
Difference ComparePaired(std::span<const double> a, std::span<const double> b,
                         std::span<const std::size_t> sizes) {
  Difference d;
  d.paired = true;
  std::vector<double> differences;
  std::vector<std::size_t> difference_sizes;
  std::vector<int64_t> better;
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    std::size_t count = 0;
    int64_t wins = 0;
    // `at` advances with `i`, so it stays in step across fields.
    for (std::size_t i = 0; i < n; ++i, ++at) {
      const bool has_a = HasValue(a[at]);
      const bool has_b = HasValue(b[at]);
      if (has_a && has_b) {
        differences.push_back(b[at] - a[at]);
        ++count;
      }
      // B wins when it has a value and A has none or a strictly smaller one. Ties and realisations
      // where both lack a value are not wins.
      wins += has_b && (!has_a || b[at] > a[at]);
    }
    difference_sizes.push_back(count);
    better.push_back(wins);
  }
  // The share uses the original sizes, so realisations without a difference still count in the
  // denominator.
  d.better = ShareOverFields(better, sizes);
  d.counted = static_cast<int64_t>(differences.size());
  // With no difference, `mean` stays 0 and there is no interval or quantile, but `better` and
  // `counted` are set.
  if (differences.empty()) return d;
  const MeanSpread m = FigureMeanSpread(differences);
  d.mean = m.mean;
  // A field whose realisations all lack a difference leaves no cluster.
  std::vector<std::size_t> clusters;
  // Fields whose counts are zero are dropped, so the cluster sizes sum to differences.size().
  for (std::size_t n : difference_sizes) {
    if (n > 0) clusters.push_back(n);
  }
  d.mean_interval = MeanIntervalOf(differences, clusters, m);
  d.quantiles = QuantilesOverFields(differences, clusters);
  return d;
}

Difference CompareIndependent(std::span<const double> a,
                              std::span<const double> b,
                              std::span<const std::size_t> a_sizes,
                              std::span<const std::size_t> b_sizes) {
  Difference d;
  // The P50s, each with its own interval.
  const RateFigures qa = QuantilesOverFields(a, a_sizes);
  const RateFigures qb = QuantilesOverFields(b, b_sizes);
  // A P50 of minus infinity means no P50; then neither P50 figure is set.
  if (HasValue(qa.p50.value) && HasValue(qb.p50.value)) {
    d.p50_difference = qb.p50.value - qa.p50.value;
    if (qa.p50.interval && qb.p50.interval) {
      // Each P50 interval's half-width is combined as a root sum of squares. Example: 0.03 and
      // 0.04 give 0.05.
      const double ha = (qa.p50.interval->upper - qa.p50.interval->lower) / 2;
      const double hb = (qb.p50.interval->upper - qb.p50.interval->lower) / 2;
      // A non-finite half-width leaves p50_half_width empty; p50_difference stays set.
      if (std::isfinite(ha) && std::isfinite(hb)) {
        d.p50_half_width = std::sqrt(ha * ha + hb * hb);
      }
    }
  }
  // The means over the values that exist.
  std::vector<double> va, vb;
  std::vector<std::size_t> sa, sb;
  KeepValues(a, a_sizes, va, sa);
  KeepValues(b, b_sizes, vb, sb);
  // Without values on both sides, only the P50 figures are returned.
  if (va.empty() || vb.empty()) return d;
  const MeanSpread ma = FigureMeanSpread(va);
  const MeanSpread mb = FigureMeanSpread(vb);
  d.mean = mb.mean - ma.mean;
  // The field count is judged from the original sizes, while MeanOverFields gets the kept values
  // and kept per-field counts.
  if (SeveralFields(a_sizes) && SeveralFields(b_sizes)) {
    // Over fields: the two cluster standard errors combined, with the
    // degrees of freedom of the fewer fields.
    const auto ia = MeanOverFields(va, sa);
    const auto ib = MeanOverFields(vb, sb);
    if (!ia || !ib) return d;
    MeanInterval i;
    i.standard_error = std::hypot(ia->standard_error, ib->standard_error);
    // The degrees of freedom are the fewer field count less one. Example: 3 and 5 fields give 2.
    i.factor = StudentQuantile975(std::min(a_sizes.size(), b_sizes.size()) - 1);
    i.lower = d.mean - i.factor * i.standard_error;
    i.upper = d.mean + i.factor * i.standard_error;
    d.mean_interval = i;
    return d;
  }
  // Welch: the variances of the two means added, with the
  // Welch-Satterthwaite degrees of freedom rounded down (wider).
  if (ma.n < 2 || mb.n < 2) return d;
  // The variance of each mean is spread² / n.
  const double wa = ma.spread * ma.spread / static_cast<double>(ma.n);
  const double wb = mb.spread * mb.spread / static_cast<double>(mb.n);
  MeanInterval i;
  i.standard_error = std::sqrt(wa + wb);
  if (!std::isfinite(i.standard_error)) return d;
  // When both variances are zero, one degree of freedom is used.
  double degrees = 1;
  if (wa + wb > 0) {
    // Example: wa = wb = 1 with 11 values each gives 2² / (0.1 + 0.1) = 20.
    degrees = (wa + wb) * (wa + wb) /
              (wa * wa / static_cast<double>(ma.n - 1) +
               wb * wb / static_cast<double>(mb.n - 1));
  }
  // Floored and kept at least 1. Example: 7.8 becomes 7.
  i.factor = StudentQuantile975(
      static_cast<std::size_t>(std::max(1.0, std::floor(degrees))));
  i.lower = d.mean - i.factor * i.standard_error;
  i.upper = d.mean + i.factor * i.standard_error;
  d.mean_interval = i;
  return d;
}

}  // namespace

// Widened to int64 before doubling. Example: 3 production and 2 reinjection wells give 8.
int64_t FieldDeviates(const WellField& field) {
  return 2 * int64_t{field.nprod} + field.ninj;
}

// Checks seeds, field counts, then per field the seed, sizing deviates and each realisation's
// deviates. It returns at the first mismatch with `paired` false and a reason.
Pairing FindPairing(const FieldStudy& a, const FieldStudy& b,
                    const std::string& a_name, const std::string& b_name) {
  Pairing p;
  // Stores the reason and returns a copy of `p`, which is still unpaired.
  auto why = [&](std::string reason) {
    p.reason = std::move(reason);
    return p;
  };
  if (a.seed != b.seed) {
    return why(a_name + " and " + b_name + " ran from different seeds");
  }
  if (a.fields.size() != b.fields.size()) {
    return why(a_name + " ran " + std::to_string(a.fields.size()) +
               " well fields and " + b_name + " " +
               std::to_string(b.fields.size()));
  }
  for (std::size_t f = 0; f < a.fields.size(); ++f) {
    const FieldRun& fa = a.fields[f];
    const FieldRun& fb = b.fields[f];
    const std::string field =
        a.fields.size() > 1 ? " of field " + std::to_string(fa.field) : "";
    if (fa.seed != fb.seed) {
      return why("field " + std::to_string(fa.field) + " has different seeds");
    }
    const int64_t da = FieldDeviates(fa.run.field);
    const int64_t db = FieldDeviates(fb.run.field);
    if (da != db) {
      return why("the well field" + field + " takes " + std::to_string(db) +
                 " deviates in " + b_name + " and " + std::to_string(da) +
                 " in " + a_name + " (" + std::to_string(fb.run.field.nprod) +
                 " and " + std::to_string(fa.run.field.nprod) +
                 " production wells, " + std::to_string(fb.run.field.ninj) +
                 " and " + std::to_string(fa.run.field.ninj) +
                 " reinjection wells)");
    }
    const auto& ca = fa.run.log.deviates;
    const auto& cb = fb.run.log.deviates;
    // The common prefix is compared first, so a realisation whose count differs is reported before
    // a difference in realisation count.
    const std::size_t common = std::min(ca.size(), cb.size());
    for (std::size_t k = 0; k < common; ++k) {
      if (ca[k] != cb[k]) {
        return why("realisation " + std::to_string(k + 1) + field + " takes " +
                   std::to_string(cb[k]) + " deviates in " + b_name + " and " +
                   std::to_string(ca[k]) + " in " + a_name);
      }
    }
    if (ca.size() != cb.size()) {
      return why(a_name + " has " + std::to_string(ca.size()) +
                 " realisations" + field + " and " + b_name + " " +
                 std::to_string(cb.size()));
    }
  }
  // Reached only when every check passed; the reason stays empty.
  p.paired = true;
  return p;
}

std::vector<double> StudyRates(const FieldStudy& study) {
  std::vector<double> rates;
  for (const FieldRun& f : study.fields) {
    // Only the first `completed` outcomes are taken, widened from float to double.
    const auto kept = f.run.outcomes.rates().first(
        static_cast<std::size_t>(f.run.end.completed));
    for (float r : kept) rates.push_back(r);
  }
  return rates;
}

std::vector<double> StudyNpv(const FieldStudy& study) {
  std::vector<double> npv;
  for (const FieldRun& f : study.fields) {
    // The whole NPV log is taken, not truncated to `completed`; CompareStudies checks that its
    // length matches the rates.
    npv.insert(npv.end(), f.run.log.npv.begin(), f.run.log.npv.end());
  }
  return npv;
}

std::vector<std::size_t> StudySizes(const FieldStudy& study) {
  std::vector<std::size_t> sizes;
  for (const FieldRun& f : study.fields) {
    sizes.push_back(static_cast<std::size_t>(f.run.end.completed));
  }
  return sizes;
}

Difference Compare(std::span<const double> a, std::span<const double> b,
                   std::span<const std::size_t> a_sizes,
                   std::span<const std::size_t> b_sizes, bool paired) {
  // Paired comparison uses `a_sizes` alone.
  if (paired) return ComparePaired(a, b, a_sizes);
  return CompareIndependent(a, b, a_sizes, b_sizes);
}

namespace {

// Walks the whole of `a` by index, so `b` must be at least as long. Its order matches the
// differences ComparePaired collects.
std::vector<double> PairedDifferences(std::span<const double> a,
                                      std::span<const double> b) {
  std::vector<double> differences;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (HasValue(a[k]) && HasValue(b[k])) differences.push_back(b[k] - a[k]);
  }
  return differences;
}

}  // namespace

AlternativeComparison CompareStudies(const FieldStudy& a, const FieldStudy& b,
                                     const std::string& a_name,
                                     const std::string& b_name) {
  AlternativeComparison c;
  c.pairing = FindPairing(a, b, a_name, b_name);
  const bool paired = c.pairing.paired;
  const auto sizes_a = StudySizes(a);
  const auto sizes_b = StudySizes(b);
  const auto rates_a = StudyRates(a);
  const auto rates_b = StudyRates(b);
  c.rate = Compare(rates_a, rates_b, sizes_a, sizes_b, paired);
  // The flat differences are kept only when paired, for the histogram.
  if (paired) c.rate_differences = PairedDifferences(rates_a, rates_b);
  const auto npv_a = StudyNpv(a);
  const auto npv_b = StudyNpv(b);
  // NPV is compared only when A has some and each side's NPVs line up one to one with its rates.
  if (!npv_a.empty() && npv_a.size() == rates_a.size() &&
      npv_b.size() == rates_b.size()) {
    c.npv = Compare(npv_a, npv_b, sizes_a, sizes_b, paired);
    if (paired) c.npv_differences = PairedDifferences(npv_a, npv_b);
  }
  return c;
}

}  // namespace kestrune
