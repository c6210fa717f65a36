/*
 * Pools figures over well fields treated as clusters, with values in field-major order and `sizes`
 * giving each field's count. With only one field each routine falls back to its single-sample
 * counterpart. With several fields, intervals come from the spread of per-field totals around the
 * pooled estimate, scaled by K / (K - 1) for K fields and by the factor StudentQuantile975 gives
 * for K - 1.
 */
#include "analysis/pooled.h"

#include <algorithm>
#include <cmath>

#include "analysis/clustered.h"

namespace kestrune {
namespace {

QuantileFigure FromClusters(const ClusteredQuantile& q) {
  QuantileFigure f;
  f.rank = q.rank;
  f.value = q.value;
  if (q.interval) {
    RankInterval ranks{q.interval->lower_rank, q.interval->upper_rank, 0.95,
                       false};
    f.interval = QuantileInterval{q.interval->lower, q.interval->upper, ranks};
  }
  return f;
}

std::size_t Total(std::span<const std::size_t> sizes) {
  std::size_t total = 0;
  for (std::size_t n : sizes) total += n;
  return total;
}

}  // namespace

RateFigures QuantilesOverFields(std::span<const double> values,
                                std::span<const std::size_t> sizes) {
  if (!SeveralFields(sizes)) return FigureQuantiles(values);
  ClusteredFigures c = FigureClusteredQuantiles(values, sizes);
  RateFigures f;
  f.count = c.count;
  f.p90 = FromClusters(c.p90);
  f.p50 = FromClusters(c.p50);
  f.p10 = FromClusters(c.p10);
  return f;
}

Proportion ShareOverFields(std::span<const int64_t> counts,
                           std::span<const std::size_t> sizes) {
  int64_t count = 0;
  for (int64_t c : counts) count += c;
  const auto total = static_cast<int64_t>(Total(sizes));
  // Count and total are summed first, since the one-field path needs them too.
  if (!SeveralFields(sizes)) return FigureProportion(count, total);
  Proportion p;
  p.count = count;
  p.total = total;
  if (total == 0) return p;
  const auto n = static_cast<double>(total);
  p.share = count / n;
  // (c_k N - C n_k) / N, exact from whole numbers while they fit in double.
  long double sum = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const long double e = (static_cast<long double>(counts[k]) * total -
                           static_cast<long double>(count) * sizes[k]) /
                          total;
    sum += e * e;
  }
  const auto clusters = static_cast<double>(sizes.size());
  const double s =
      std::sqrt(static_cast<double>(clusters / (clusters - 1) * sum)) / n;
  const double t = StudentQuantile975(sizes.size() - 1);
  // Clamped so the interval stays within [0, 1].
  p.lower = std::max(0.0, p.share - t * s);
  p.upper = std::min(1.0, p.share + t * s);
  return p;
}

std::optional<MeanInterval> MeanOverFields(std::span<const double> values,
                                           std::span<const std::size_t> sizes) {
  // No interval for a single field.
  if (!SeveralFields(sizes)) return std::nullopt;
  std::vector<double> totals;
  ExactSum all;
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    ExactSum field;
    for (std::size_t i = 0; i < size; ++i) {
      // Any non-finite value leaves no interval.
      if (!std::isfinite(values[at + i])) return std::nullopt;
      field.Add(values[at + i]);
      all.Add(values[at + i]);
    }
    totals.push_back(field.value());
    at += size;
  }
  const auto n = static_cast<double>(Total(sizes));
  const double mean = all.value() / n;
  // The pooled mean is a ratio of field totals: residuals y_k - mean n_k.
  ExactSum squares;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const double e = totals[k] - mean * static_cast<double>(sizes[k]);
    squares.Add(e * e);
  }
  const auto clusters = static_cast<double>(sizes.size());
  MeanInterval m;
  // The pooled standard error is sqrt(K / (K - 1) * sum of squared residuals) / N.
  m.standard_error = std::sqrt(clusters / (clusters - 1) * squares.value()) / n;
  m.factor = StudentQuantile975(sizes.size() - 1);
  m.lower = mean - m.factor * m.standard_error;
  m.upper = mean + m.factor * m.standard_error;
  return m;
}

std::vector<YearStatistics> YearsOverFields(
    std::span<const RealisationTable> tables,
    std::span<const std::size_t> sizes, int32_t years, double deduct) {
  if (!SeveralFields(sizes)) {
    return FigureYearsExactly(tables[0], static_cast<int32_t>(sizes[0]), years,
                              deduct);
  }
  std::vector<YearStatistics> figures;
  std::vector<float> flows;
  std::vector<double> wide;
  // For each year, gathers that year's entry from every realisation column of every field, in
  // field-major order.
  for (int32_t y = 1; y <= years; ++y) {
    flows.clear();
    for (std::size_t f = 0; f < tables.size(); ++f) {
      for (std::size_t k = 1; k <= sizes[f]; ++k) {
        flows.push_back(tables[f].column(static_cast<int32_t>(k))[y - 1]);
      }
    }
    // The year's figures come from the pooled flows exactly; only the interval uses the field
    // clusters.
    YearStatistics year = FigureYearExactly(flows, deduct);
    wide.assign(flows.begin(), flows.end());
    // Computed on the flows before `deduct` is applied, so it is scaled by 1 - deduct below, and
    // only when the year's mean is positive.
    year.interval = MeanOverFields(wide, sizes);
    if (year.interval && year.mean > 0) {
      MeanInterval& i = *year.interval;
      const double scale = 1 - deduct;
      i.standard_error *= std::fabs(scale);
      i.lower *= scale;
      i.upper *= scale;
      // A negative scale reverses the bounds; the swap keeps lower at or below upper.
      if (i.lower > i.upper) std::swap(i.lower, i.upper);
    }
    figures.push_back(year);
  }
  return figures;
}

}  // namespace kestrune
