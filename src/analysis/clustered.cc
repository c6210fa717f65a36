/*
 * Computes pooled quantiles of clustered values with Woodruff intervals, a one-way split of the
 * variance, and a cluster count for a wanted precision. CountClusters checks `sizes` against the
 * values before any work. FigureLevels copies the values once and selects the pooled ranks. It
 * then counts, in one pass, each non-empty cluster's values at or below every quantile.
 * IntervalRanks turns one level's counts into share, standard error and end ranks, and a second
 * selection on the same copy reads the ends' values.
 */
#include "analysis/clustered.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/precision.h"
#include "analysis/yearly.h"

namespace kestrune {
namespace {

// Counts times the number of values, c_k * N <= N^2, must fit in 64 bits.
constexpr std::size_t kMaxValues = 3'000'000'000;

// K, the clusters that hold values, after checking `sizes` against the
// values.
std::size_t CountClusters(std::span<const double> values,
                          std::span<const std::size_t> sizes) {
  std::size_t total = 0;
  std::size_t clusters = 0;
  for (std::size_t size : sizes) {
    // Written as a subtraction so that `total + size` cannot wrap; `total` never exceeds the
    // number of values here. With 4 values and sizes {2, 3}, 3 > 4 - 2 throws.
    if (size > values.size() - total) {
      throw std::invalid_argument("the cluster sizes add up to more than the " +
                                  std::to_string(values.size()) + " values");
    }
    total += size;
    // Empty clusters add nothing to K.
    clusters += size > 0;
  }
  if (total != values.size()) {
    throw std::invalid_argument("the cluster sizes add up to " +
                                std::to_string(total) + ", but there are " +
                                std::to_string(values.size()) + " values");
  }
  // Reached only when the sizes add up, so sizes {0} or {} with no values throw here.
  if (values.empty()) throw std::invalid_argument("there are no values");
  // 3e9 squared is 9e18, below the int64 limit of about 9.22e18, so the products c_k N and C n_k
  // in IntervalRanks cannot overflow.
  if (values.size() > kMaxValues) {
    throw std::invalid_argument(std::to_string(values.size()) +
                                " values are more than can be counted");
  }
  return clusters;
}

// counts[k * xs.size() + l]: how many values of the k-th cluster that holds
// values lie at or below xs[l].
std::vector<int64_t> CountAtOrBelow(std::span<const double> values,
                                    std::span<const std::size_t> sizes,
                                    std::span<const double> xs) {
  const std::size_t levels = xs.size();
  std::vector<int64_t> counts;
  std::size_t offset = 0;
  for (std::size_t size : sizes) {
    if (size == 0) continue;
    const std::size_t first = counts.size();
    // One row of `levels` counts per non-empty cluster, so row k numbers only the clusters that
    // hold values, as IntervalRanks expects.
    counts.resize(first + levels, 0);
    for (std::size_t i = offset; i < offset + size; ++i) {
      for (std::size_t l = 0; l < levels; ++l) {
        // The comparison adds 0 or 1; the cost is values times levels.
        counts[first + l] += values[i] <= xs[l];
      }
    }
    offset += size;
  }
  return counts;
}

// The interval of one level, its ends' values still to be read: the share,
// the standard error and the ranks of the ends.
ClusteredInterval IntervalRanks(std::span<const int64_t> counts,
                                std::size_t level, std::size_t levels,
                                std::span<const std::size_t> sizes,
                                std::size_t n, int percent) {
  // Rows per level recover K; the caller passes at least one level.
  const std::size_t clusters = counts.size() / levels;
  const int64_t total = static_cast<int64_t>(n);
  int64_t below = 0;
  for (std::size_t k = 0; k < clusters; ++k)
    below += counts[k * levels + level];

  // e_k * N = c_k N - C n_k, a whole number below N^2 in magnitude.
  ExactSum squares;
  std::size_t k = 0;
  for (std::size_t size : sizes) {
    if (size == 0) continue;
    // In FiveOfFour's median, c = 3, N = 20, C = 10 and n_k = 4 give 60 - 40 = 20, that is e_k N
    // with e_k = 1.
    const int64_t scaled =
        counts[k * levels + level] * total - below * static_cast<int64_t>(size);
    // Squared in double, since the int64 square of a value near N^2 would overflow.
    squares.Add(static_cast<double>(scaled) * static_cast<double>(scaled));
    ++k;
  }
  // FigureLevels returns before this when K < 2, so K - 1 is never 0.
  const double correction = static_cast<double>(clusters) / (clusters - 1);
  const double nd = static_cast<double>(n);

  ClusteredInterval interval;
  interval.share = static_cast<double>(below) / nd;
  // s^2 = K / (K - 1) * sum (e_k N)^2 / N^4, so its root is divided by N twice.
  interval.standard_error = std::sqrt(correction * squares.value()) / nd / nd;
  interval.factor = StudentQuantile975(clusters - 1);
  // `below` is at least 1, since the quantile is itself one of the values. When it equals N, F (1
  // - F) is 0 and the design effect stays empty.
  if (below < total) {
    // s^2 N / (F (1 - F)) = K / (K - 1) * sum (e_k N)^2 / (N C (N - C)).
    interval.design_effect = correction * squares.value() / nd /
                             static_cast<double>(below) /
                             static_cast<double>(total - below);
  }

  // The ends' ranks: ceil(N q) for q = p -+ t s, within 1..N. N p is
  // formed from whole numbers; when it is not whole it lies at least 1/100
  // from one, so its rounding cannot move the ceiling.
  const double centre = static_cast<double>(n * percent) / 100;
  const double width = nd * interval.factor * interval.standard_error;
  const auto rank = [nd](double x) {
    // Clamped to 1..N: FiveOfFour's P90 lower end ceil(-1.40) becomes rank 1.
    return static_cast<std::size_t>(std::clamp(std::ceil(x), 1.0, nd));
  };
  interval.lower_rank = rank(centre - width);
  interval.upper_rank = rank(centre + width);
  return interval;
}

std::vector<ClusteredQuantile> FigureLevels(std::span<const double> values,
                                            std::span<const std::size_t> sizes,
                                            std::span<const int> percents) {
  const std::size_t clusters = CountClusters(values, sizes);
  const std::size_t n = values.size();
  // The copy keeps the caller's values in their cluster order for CountAtOrBelow; both selections
  // work on it.
  std::vector<double> scratch(values.begin(), values.end());
  std::vector<std::size_t> ranks;
  for (int percent : percents) ranks.push_back(QuantileRank(n, percent));
  SelectOrderStatistics(std::span<double>(scratch), ranks);

  std::vector<ClusteredQuantile> figures(percents.size());
  std::vector<double> xs;
  for (std::size_t l = 0; l < percents.size(); ++l) {
    figures[l].rank = ranks[l];
    figures[l].value = scratch[ranks[l] - 1];
    xs.push_back(figures[l].value);
  }
  // With one cluster, the rank and value are still filled in, but there is no interval.
  if (clusters < 2) return figures;

  const std::vector<int64_t> counts = CountAtOrBelow(values, sizes, xs);
  std::vector<std::size_t> ends;
  for (std::size_t l = 0; l < percents.size(); ++l) {
    figures[l].interval =
        IntervalRanks(counts, l, xs.size(), sizes, n, percents[l]);
    ends.push_back(figures[l].interval->lower_rank);
    ends.push_back(figures[l].interval->upper_rank);
  }
  // The values are read from position rank - 1, just as for the quantiles.
  SelectOrderStatistics(std::span<double>(scratch), ends);
  for (ClusteredQuantile& figure : figures) {
    figure.interval->lower = scratch[figure.interval->lower_rank - 1];
    figure.interval->upper = scratch[figure.interval->upper_rank - 1];
  }
  return figures;
}

}  // namespace

ClusteredQuantile QuantileOverClusters(std::span<const double> values,
                                       std::span<const std::size_t> sizes,
                                       int percent) {
  const int percents[] = {percent};
  return FigureLevels(values, sizes, percents).front();
}

ClusteredFigures FigureClusteredQuantiles(std::span<const double> values,
                                          std::span<const std::size_t> sizes) {
  const int percents[] = {kP90Percent, kP50Percent, kP10Percent};
  std::vector<ClusteredQuantile> levels = FigureLevels(values, sizes, percents);
  ClusteredFigures figures;
  figures.count = values.size();
  // Validates again and gives K with empty clusters left out.
  figures.clusters = CountClusters(values, sizes);
  figures.p90 = levels[0];
  figures.p50 = levels[1];
  figures.p10 = levels[2];
  return figures;
}

std::optional<VarianceSplit> SplitVariance(std::span<const double> values,
                                           std::span<const std::size_t> sizes) {
  const std::size_t clusters = CountClusters(values, sizes);
  const std::size_t n = values.size();
  // n <= K leaves N - K = 0 degrees of freedom within, so MSW would divide by zero.
  if (clusters < 2 || n <= clusters) return std::nullopt;
  for (double y : values) {
    if (!std::isfinite(y)) return std::nullopt;
  }

  // The means first, then the sums of squares about them.
  std::vector<double> means;
  ExactSum all;
  std::size_t offset = 0;
  for (std::size_t size : sizes) {
    if (size == 0) continue;
    ExactSum cluster;
    for (std::size_t i = offset; i < offset + size; ++i) cluster.Add(values[i]);
    means.push_back(cluster.value() / static_cast<double>(size));
    all.Add(cluster.value());
    offset += size;
  }
  const double nd = static_cast<double>(n);
  const double grand = all.value() / nd;
  ExactSum between_squares;
  ExactSum within_squares;
  uint64_t sum_sizes_squared = 0;
  std::size_t k = 0;
  offset = 0;
  for (std::size_t size : sizes) {
    if (size == 0) continue;
    const double d = means[k] - grand;
    between_squares.Add(static_cast<double>(size) * d * d);
    for (std::size_t i = offset; i < offset + size; ++i) {
      const double e = values[i] - means[k];
      within_squares.Add(e * e);
    }
    // In 64 bits: the sum is at most N^2, within range by the same bound as kMaxValues.
    sum_sizes_squared += uint64_t{size} * size;
    offset += size;
    ++k;
  }
  const double ssb = between_squares.value();
  const double ssw = within_squares.value();
  // Also false for NaN. When all values are equal, both sums are 0 and the shares would be 0 / 0.
  if (!(ssb + ssw > 0)) return std::nullopt;

  const double kd = static_cast<double>(clusters);
  const double msb = ssb / (kd - 1);
  const double msw = ssw / (nd - kd);
  const double weighted_size = static_cast<double>(sum_sizes_squared) / nd;
  // For equal sizes n, the weighted size is n, and n0 = (K n - n) / (K - 1) = n.
  const double n0 = (nd - weighted_size) / (kd - 1);
  const double between = (msb - msw) / n0;

  VarianceSplit split;
  split.count = n;
  split.clusters = clusters;
  // A negative estimate of the between variance is taken as 0.
  split.share = between > 0 ? between / (between + msw) : 0;
  split.ratio = ssb / (ssb + ssw);
  split.design_effect = 1 + (weighted_size - 1) * split.share;
  return split;
}

std::optional<double> EstimateClustersForPrecision(const ClusteredQuantile& p50,
                                                   std::size_t clusters,
                                                   double wanted) {
  if (!p50.interval || !(wanted > 0) || !std::isfinite(wanted)) {
    return std::nullopt;
  }
  // Measured in values, not ranks: FiveOfFour's median interval 6..15 gives h = 4.5.
  const double half_width = (p50.interval->upper - p50.interval->lower) / 2;
  const double ratio = half_width / wanted;
  const double estimate =
      std::ceil(static_cast<double>(clusters) * ratio * ratio);
  // A very small `wanted` can push the ratio's square to infinity.
  if (!std::isfinite(estimate)) return std::nullopt;
  // A single cluster would give no interval, so the estimate is never below 2.
  return std::max(estimate, 2.0);
}

}  // namespace kestrune
