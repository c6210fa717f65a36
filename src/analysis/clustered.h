// Figures of realisations that come in clusters: a run over K well fields,
// each field sized once and followed by its own realisations. Within a
// field the realisations share one well field, so they are not independent
// of one another; the fields are. Every realisation weighs the same in the
// pooled sample of N = n_1 + ... + n_K values.
//
// Values are passed cluster by cluster: the n_1 values of cluster 1, then
// the n_2 of cluster 2, ..., with `sizes` holding n_1..n_K. A cluster of
// size 0 holds nothing and is left out: K counts the clusters that hold
// values. Preconditions throughout: no value is not a number (infinities
// are values like any other, except in SplitVariance). A `sizes` that does
// not add up to the number of values, or no values at all, is refused with
// std::invalid_argument naming the counts.
//
// Quantiles. The pooled sample quantile is the one of precision.h
// (QuantileRank on all N values together). Its 95 % interval is Woodruff's:
// the interval of the share F(x) of values at or below x, turned into
// values through the pooled quantile function Q (Q(q) the ceil(N q)-th
// smallest value, the smallest for q <= 0 and the largest for q >= 1):
//   [Q(p - t s), Q(p + t s)],
// p the level, t Student's 97.5 % factor for K - 1 degrees of freedom and
// s the standard error of F at the pooled quantile x. F(x) = C / N, C the
// number of values at or below x, is a ratio of cluster totals, C = sum c_k
// over N = sum n_k; its variance comes from the spread of the clusters'
// counts about their share, the usual linearisation of a ratio estimator:
//   e_k = c_k - F n_k,   s^2 = K / (K - 1) * sum e_k^2 / N^2.
// (e_k is formed as (c_k N - C n_k) / N from whole numbers, so s is exact
// to rounding whatever the counts.)
//
// Why this interval. It costs one count per value and cluster beside the
// pooled quantile's own selection; it makes no assumption about the values'
// distribution (only their order counts, as for the order-statistic
// intervals of one field); and it is honest about the clusters: when the
// fields differ, their counts below x spread far more than a binomial count
// would, and s grows with them. When the fields are alike, s^2 comes close
// to the binomial F (1 - F) / N of N independent values; when each field is
// a constant, only the K fields count and s^2 = F (1 - F) / (K - 1) for
// equal sizes. A bootstrap over whole fields would be the alternative: it
// needs no variance formula but costs hundreds of resamples of the pooled
// values and is no better with few fields.
//
// What it assumes. The fields are independent draws of one process (so
// their counts are), and the pooled share is close enough to normal for
// Student's factor, which needs K not too small: the variance comes from
// K - 1 degrees of freedom only. With K = 2..4 it rests on 1 to 3 of them;
// t is 12.7, 4.30 and 3.18, and the interval is usually most of the sample.
// Coverage measured on synthetic fields (2000 repetitions a case, normal
// field effects, normal scatter within a field, so each figure is within
// about 1 % of the true coverage):
// - fields alike (no field effect), 200 realisations each: 94.6-96.3 % for
//   K = 3..50 at every level; 86-92 % for K = 2, where the two fields'
//   counts at or below the quantile often agree exactly, leaving s = 0 and
//   an interval of one value;
// - field effects as large as the scatter within (half the variance between
//   fields), 200 each: 92-97 % for every K from 2 to 50 at every level;
// - the same with 20 each: the median 92-97 %; the 10 % and 90 % quantiles
//   68-70 % for K = 2, 87 % for 3, 90-92 % for 4 and 5, 93-94 % from 10 on;
// - field effects three times the scatter (nine tenths of the variance
//   between fields), 200 each: the median 91-99 %; the 10 % and 90 %
//   quantiles 54-55 % for K = 2, 67-68 % for 3, 76-77 % for 4, 82-83 % for
//   5, 93 % for 10, 94 % for 20, 94-95 % for 50.
// Where each field's share below the quantile is squeezed against 0 or 1
// (the 10 % and 90 % quantiles of fields that differ much) the few fields'
// shares are far from normal. So take K = 10 or more for the median and 20
// or more for the 10 % and 90 % quantiles, and read those as about 93-94 %
// intervals. With K = 1 there is no interval: a single field is one
// cluster, and its realisations say nothing of how another field would
// come out.
#ifndef KESTRUNE_ANALYSIS_CLUSTERED_H_
#define KESTRUNE_ANALYSIS_CLUSTERED_H_

#include <cstddef>
#include <optional>
#include <span>

namespace kestrune {

// The 95 % interval of a pooled quantile over clusters.
struct ClusteredInterval {
  double lower = 0;            // Q(p - t s)
  double upper = 0;            // Q(p + t s)
  std::size_t lower_rank = 0;  // 1-based ranks of the ends among all values
  std::size_t upper_rank = 0;
  double share = 0;           // F: the pooled share at or below the quantile
  double standard_error = 0;  // s, between the clusters
  double factor = 0;          // t: StudentQuantile975(K - 1)
  // s^2 over the binomial F (1 - F) / N of N independent values: how much
  // the clusters widen the interval, squared. Close to 1 for clusters that
  // do not differ; N / (K - 1) for equal clusters each a constant. None
  // when F is 1 (every value at or below the quantile, so s is 0).
  std::optional<double> design_effect;

  bool operator==(const ClusteredInterval&) const = default;
};

// A pooled quantile and its interval, when there is one (K >= 2).
struct ClusteredQuantile {
  std::size_t rank = 0;  // QuantileRank(N, percent)
  double value = 0;
  std::optional<ClusteredInterval> interval;

  bool operator==(const ClusteredQuantile&) const = default;
};

// The pooled P90, P50 and P10 (10 %, 50 % and 90 % quantiles).
struct ClusteredFigures {
  std::size_t count = 0;     // N
  std::size_t clusters = 0;  // K
  ClusteredQuantile p90;
  ClusteredQuantile p50;
  ClusteredQuantile p10;

  bool operator==(const ClusteredFigures&) const = default;
};

// The `percent` % pooled quantile (1 <= percent <= 99) and its interval.
ClusteredQuantile QuantileOverClusters(std::span<const double> values,
                                       std::span<const std::size_t> sizes,
                                       int percent);

// All three at once: one copy, one pass of counting.
ClusteredFigures FigureClusteredQuantiles(std::span<const double> values,
                                          std::span<const std::size_t> sizes);

// How the variance of a figure splits between and within the clusters, by
// the one-way analysis of variance: with cluster means m_k, the grand mean
// m, SSB = sum n_k (m_k - m)^2 and SSW = sum over values (y - m_k)^2,
//   MSB = SSB / (K - 1),  MSW = SSW / (N - K),
//   n0 = (N - sum n_k^2 / N) / (K - 1),
//   between = (MSB - MSW) / n0,
// the unbiased estimates of the variances between and within for clusters
// of unequal sizes.
struct VarianceSplit {
  std::size_t count = 0;     // N
  std::size_t clusters = 0;  // K
  // The share of the variance between the clusters: between / (between +
  // MSW), with a negative `between` (clusters that differ less than their
  // values would by chance) taken as 0. 1 when each cluster is a constant.
  double share = 0;
  // The plain share of the sums of squares, SSB / (SSB + SSW); above
  // `share` as a rule, since SSB holds within-cluster chance too.
  double ratio = 0;
  // The variance of the pooled mean over that of N independent values, for
  // clusters whose values share a cluster effect: 1 + (sum n_k^2 / N - 1)
  // * share, that is 1 + (n - 1) * share for K clusters of n. N over it is
  // the number of independent values the pooled sample is worth.
  double design_effect = 1;
};

// None when there are fewer than two clusters, no more values than clusters
// (no spread within), all values equal, or a value that is not finite.
// Sums are compensated (ExactSum) and taken about the means, so a large
// common offset costs nothing beyond the rounding of the values themselves.
std::optional<VarianceSplit> SplitVariance(std::span<const double> values,
                                           std::span<const std::size_t> sizes);

// An estimate of the clusters that would bring the half-width of the
// pooled P50's interval (half the distance between its ends) down to
// `wanted`: K (h / wanted)^2 rounded up, h the half-width from K clusters,
// by the 1 / sqrt(K) law of a standard error between clusters; at least 2.
// It is an estimate: h is one draw, and Student's factor in h falls as K
// grows (12.7 for K = 2, 2.26 for K = 10), so from few clusters it runs
// high. A whole number held in a double. None when `p50` has no interval
// or `wanted` is not a positive finite number.
std::optional<double> EstimateClustersForPrecision(const ClusteredQuantile& p50,
                                                   std::size_t clusters,
                                                   double wanted);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_CLUSTERED_H_
