// How far the figures of a Monte Carlo run can be trusted: the P90, P50
// and P10 rates of return as order statistics with distribution-free 95 %
// confidence intervals, the standard error and 95 % interval of a yearly
// mean, an estimate of the realisations a wanted precision needs, and the
// running figures after 100, 200, 500, 1000, ... realisations.
//
// Rates of return are single-precision fractions per year, one per
// realisation in realisation order. P90 is the pessimistic figure, the rate
// exceeded with 90 % probability: the 10 % quantile of the rates. P50 is the
// median, P10 the 90 % quantile. These figures are not part of the text
// report (whose P90, P50 and P10 are read off the histogram and need not
// equal them); they are formed in double and depend on nothing but their
// inputs. Precondition throughout: no rate is not a number.
#ifndef KESTRUNE_ANALYSIS_PRECISION_H_
#define KESTRUNE_ANALYSIS_PRECISION_H_

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kestrune {

// Quantile levels in percent.
inline constexpr int kP90Percent = 10;  // pessimistic
inline constexpr int kP50Percent = 50;  // conservative
inline constexpr int kP10Percent = 90;  // speculative

// The sample quantile used here: the smallest value that at least
// `percent` % of the n values do not exceed, i.e. the r-th smallest value
// with r = ceil(n * percent / 100), formed in whole numbers. Of 10 values
// the 10 % quantile is the smallest and the 90 % quantile the 9th; the
// median of an even count is the lower of the two middle values. Returns
// the rank r (1..n). Preconditions: n >= 1, 1 <= percent <= 99.
std::size_t QuantileRank(std::size_t n, int percent);

// Puts into values[r - 1], for each rank r in `ranks` (1..values.size(), in
// any order, repeats allowed), the r-th smallest of the values, as a full
// sort would, but by selection (std::nth_element on nested parts), which
// takes time in proportion to the count rather than to count * log(count).
// The other values are left in some order. Precondition: no value is not a
// number (infinities are values like any other).
void SelectOrderStatistics(std::span<float> values,
                           std::span<const std::size_t> ranks);
void SelectOrderStatistics(std::span<double> values,
                           std::span<const std::size_t> ranks);

// A pair of order statistics that brackets the true `percent` % quantile.
struct RankInterval {
  std::size_t lower = 0;  // rank of the lower end (1-based)
  std::size_t upper = 0;  // rank of the upper end, above `lower`
  // Probability that the lower-th and upper-th smallest of n independent
  // draws from a continuous distribution lie on either side of its
  // quantile: P(lower <= B <= upper - 1), B being the number of draws at
  // or below the quantile, binomial with n trials and success probability
  // percent / 100. For a distribution with atoms it is at least this.
  double coverage = 0;
  // True when `coverage` (and the choice of ranks) comes from exact
  // binomial sums, false when from the normal approximation.
  bool exact = true;

  bool operator==(const RankInterval&) const = default;
};

// The 95 % confidence interval for the `percent` % quantile from n values.
//
// Ranks: equal tails. The lower rank is the largest l with P(B <= l - 1)
// <= 2.5 %, the upper the smallest u with P(B >= u) <= 2.5 %, so the
// coverage is at least 95 %. Where no lower rank can meet its tail (P(B =
// 0) > 2.5 %: few values, or a quantile near an end) the lower end is the
// smallest value and the upper rank the smallest u that brings the coverage
// to 95 %; an upper end that cannot meet its tail is treated likewise.
// When even the smallest and largest values do not bracket the quantile
// with 95 % probability there is no interval: n = 1 and n = 2 always, n up
// to 5 for the median, up to 28 for the 10 % and 90 % quantiles.
//
// Exact and approximate forms: while the variance of B, n p (1 - p), is
// below 100 the ranks and the coverage come from exact binomial sums.
// From 100 on (the count spreading over 10 ranks or more; n >= 400 for the
// median, n >= 1112 for the 10 % and 90 % quantiles) they come from the
// normal approximation with continuity and skewness corrections:
//   l = floor(n p + 1/2 - z s + (1 - 2 p)(z^2 - 1)/6),
//   u = ceil (n p + 1/2 + z s + (1 - 2 p)(z^2 - 1)/6),
// s^2 = n p (1 - p), z the 97.5 % normal quantile, and the coverage from
// the normal distribution function with the first skewness term. Checked
// against exact sums for every n from the switch to 30000 (10 %, 50 % and
// 90 %) and at counts about 1 % apart up to 10^7 (1, 5, 10, 25, 50 and
// 90 %): the approximate ranks are the exact ones or one rank wider, their
// exact coverage is never below 95 %, and the approximate coverage is
// within 3e-4 of the exact one. Without the skewness term the ranks of the
// 10 % and 90 % quantiles would differ from the exact ones for more than
// half of all counts, at any size. The approximation costs the same for
// every n; the exact sums grow with s.
// Preconditions: 1 <= percent <= 99.
std::optional<RankInterval> QuantileRankInterval(std::size_t n, int percent);

// The two forms behind QuantileRankInterval, for checking one against the
// other. The exact one is valid for every n: its sums leave out only the
// counts whose probability is below 1e-30 of the most likely count's (some
// 12 standard deviations out and beyond), far too little to move a rank.
// The approximate one is meant for n p (1 - p) >= 100 only.
std::optional<RankInterval> ExactRankInterval(std::size_t n, int percent);
RankInterval ApproximateRankInterval(std::size_t n, int percent);

// The values at an interval's ends. (Held in double; for rates of return
// they are single-precision values.)
struct QuantileInterval {
  double lower = 0;
  double upper = 0;
  RankInterval ranks;

  bool operator==(const QuantileInterval&) const = default;
};

// A quantile of a sample and its 95 % interval, when there is one.
struct QuantileFigure {
  std::size_t rank = 0;  // QuantileRank of the count
  double value = 0;
  std::optional<QuantileInterval> interval;

  bool operator==(const QuantileFigure&) const = default;
};

// The three threshold figures of a set of realisations (rates of return,
// or any other figure of a realisation).
struct RateFigures {
  std::size_t count = 0;  // realisations
  QuantileFigure p90;     // 10 % quantile
  QuantileFigure p50;     // median
  QuantileFigure p10;     // 90 % quantile

  bool operator==(const RateFigures&) const = default;
};

// P90, P50 and P10 of `rates` with their intervals. All rates equal give
// zero-width intervals. A rate may be minus infinity (a realisation without
// one, below any rate). Precondition: rates is not empty.
RateFigures FigureRates(std::span<const float> rates);
// The same for any figure held in double precision.
RateFigures FigureQuantiles(std::span<const double> values);

// The 97.5 % quantile of Student's t distribution with `degrees` degrees of
// freedom (degrees >= 1): the factor of a two-sided 95 % interval. Up to
// 199 degrees it is found by bisection on the distribution function, which
// for whole degrees of freedom is a finite sum of powers of a cosine; from
// 200 on it is the Cornish-Fisher expansion in 1 / degrees to the fourth
// power, which differs from the sum by less than 3e-12 there.
double StudentQuantile975(std::size_t degrees);

// The precision of one yearly mean of the cash flow.
struct MeanInterval {
  double standard_error = 0;  // spread / sqrt(nreal)
  double factor = 0;          // StudentQuantile975(nreal - 1)
  double lower = 0;           // mean - factor * standard_error
  double upper = 0;           // mean + factor * standard_error
};

// Standard error and 95 % interval of a mean over `nreal` realisations
// whose sample spread (divisor nreal - 1) is `spread`. The interval uses
// Student's t with nreal - 1 degrees of freedom: exact for normally
// distributed flows, wider than the normal factor 1.96 for few
// realisations (12.7 for two, 2.26 for ten) and within 0.7 % of it from
// 200 on, where the central limit makes the normal factor good for any
// flows.
// The spread must be that of the flows whose mean is given: a mean that
// the report has reduced by `deduct` is (1 - deduct) times the flows'
// mean, so pass spread * (1 - deduct) with it. No interval for fewer than
// two realisations or a mean or spread that is not finite (a single
// realisation leaves a spread that is not a number); a spread of 0 gives a
// zero-width interval.
std::optional<MeanInterval> FigureMean(double mean, double spread,
                                       std::size_t nreal);

// An estimate, from the 1/sqrt(n) law, of the realisations that would bring
// the half-width of the P50 interval (half the distance between its ends,
// which need not lie symmetrically about P50) down to `precision`:
// n (h / precision)^2 rounded up, h being the half-width from n
// realisations, but at least the smallest count that has a P50 interval at
// all (6). It is an estimate: the law holds only as n grows, and h itself
// is one draw. A whole number held in a double. None when `p50` has no
// interval or `precision` is not a positive finite number.
std::optional<double> EstimateRealisationsForPrecision(
    const QuantileFigure& p50, std::size_t nreal, double precision);

// The default precision asked of the P50: 0.1 percentage point of rate of
// return.
inline constexpr double kDefaultPrecision = 0.001;

// Checkpoints of the convergence trace for a run of nreal realisations:
// 100, 200, 500, 1000, 2000, 5000, ... as long as they are below nreal,
// then nreal itself (nothing when nreal is 0).
std::vector<std::size_t> TraceCheckpoints(std::size_t nreal);

// The figures after each checkpoint k: FigureRates of the first k rates,
// exactly what a run of k realisations from the same seed gives, since the
// random stream does not depend on the number of realisations. The last
// entry holds the figures of all the rates. The checkpoints together hold
// about 1.9 times the rates; with one scratch copy (4 bytes per
// realisation) and selection rather than sorting, the trace costs about
// twice FigureRates of all the rates.
std::vector<RateFigures> ConvergenceTrace(std::span<const float> rates);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_PRECISION_H_
