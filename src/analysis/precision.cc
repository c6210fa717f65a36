#include "analysis/precision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kestrune {
namespace {

// Two-sided 95 %: 2.5 % in each tail.
constexpr double kConfidence = 0.95;
constexpr double kTail = 0.025;
// The 97.5 % quantile of the standard normal distribution.
constexpr double kZ = 1.959963984540054;

// Below this variance of the binomial count (in units of 1/100^2, so that
// the test is on whole numbers: n * percent * (100 - percent) against
// 100 * 100^2) the interval comes from exact sums.
constexpr uint64_t kApproximateFromVariance = 100 * 100 * 100;

// Weights of the binomial distribution with n trials and success
// probability p, relative to the weight of its mode, for the counts
// first..first + weight.size() - 1. Counts further out, whose weights fall
// below 1e-30 of the mode's and keep falling geometrically, are left out.
struct BinomialWeights {
  std::size_t first = 0;
  std::vector<double> weight;
  long double total = 0;

  std::size_t last() const { return first + weight.size() - 1; }
  double at(std::size_t k) const { return weight[k - first]; }
};

BinomialWeights WeighBinomial(std::size_t n, int percent) {
  constexpr double kNegligible = 1e-30;
  const double p = percent / 100.0;
  const double q = (100 - percent) / 100.0;
  const double odds = p / q;
  const std::size_t mode = std::min(n, (n + 1) * percent / 100);

  // Outward from the mode, each weight from its neighbour by the ratio of
  // consecutive binomial probabilities.
  std::vector<double> below;  // mode - 1, mode - 2, ...
  double w = 1;
  for (std::size_t k = mode; k > 0 && w >= kNegligible; --k) {
    // P(k - 1) / P(k) = k / (n - k + 1) * q / p.
    w *= static_cast<double>(k) / static_cast<double>(n - k + 1) / odds;
    below.push_back(w);
  }
  std::vector<double> above;  // mode + 1, mode + 2, ...
  w = 1;
  for (std::size_t k = mode; k < n && w >= kNegligible; ++k) {
    // P(k + 1) / P(k) = (n - k) / (k + 1) * p / q.
    w *= static_cast<double>(n - k) / static_cast<double>(k + 1) * odds;
    above.push_back(w);
  }

  BinomialWeights weights;
  weights.first = mode - below.size();
  weights.weight.reserve(below.size() + 1 + above.size());
  weights.weight.assign(below.rbegin(), below.rend());
  weights.weight.push_back(1);
  weights.weight.insert(weights.weight.end(), above.begin(), above.end());
  for (double x : weights.weight) weights.total += x;
  return weights;
}

// The exact interval for a quantile at or below the median.
std::optional<RankInterval> ExactLowerHalf(std::size_t n, int percent) {
  if (n == 0) return std::nullopt;
  const BinomialWeights b = WeighBinomial(n, percent);
  const long double tail = kTail * b.total;
  const long double inside = kConfidence * b.total;

  // Lower rank: one above the largest count k whose lower tail P(B <= k)
  // is at most 2.5 %. Counts below `first` weigh nothing, so that tail
  // holds for k = first - 1 whenever first > 0.
  bool has_lower = b.first > 0;
  std::size_t lower = b.first;
  long double sum = 0;
  for (std::size_t k = b.first; k <= b.last(); ++k) {
    sum += b.at(k);
    if (sum > tail) break;
    has_lower = true;
    lower = k + 1;
  }
  // Upper rank: the smallest count u with P(B >= u) at most 2.5 %.
  bool has_upper = b.last() < n;
  std::size_t upper = b.last() + 1;
  sum = 0;
  for (std::size_t k = b.last() + 1; k-- > b.first;) {
    sum += b.at(k);
    if (sum > tail) break;
    has_upper = true;
    upper = k;
  }

  if (!has_lower) {
    // The smallest value as the lower end; the upper end as low as 95 %
    // allows: the smallest u <= n with P(1 <= B <= u - 1) >= 95 %.
    lower = 1;
    bool found = false;
    sum = 0;
    for (std::size_t k = std::max<std::size_t>(b.first, 1);
         k <= b.last() && k < n; ++k) {
      sum += b.at(k);
      if (sum >= inside) {
        upper = k + 1;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  } else if (!has_upper) {
    // The largest value as the upper end; the lower end as high as 95 %
    // allows: the largest l >= 1 with P(l <= B <= n - 1) >= 95 %.
    upper = n;
    bool found = false;
    sum = 0;
    for (std::size_t k = std::min(b.last(), n - 1);
         k >= std::max<std::size_t>(b.first, 1); --k) {
      sum += b.at(k);
      if (sum >= inside) {
        lower = k;
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }

  long double covered = 0;
  for (std::size_t k = std::max(lower, b.first);
       k + 1 <= upper && k <= b.last(); ++k) {
    covered += b.at(k);
  }
  return RankInterval{lower, upper, static_cast<double>(covered / b.total),
                      true};
}

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

double NormalDensity(double x) {
  return std::exp(-0.5 * x * x) / std::sqrt(2 * std::numbers::pi);
}

// The approximate interval for a quantile at or below the median.
RankInterval ApproximateLowerHalf(std::size_t n, int percent) {
  const double p = percent / 100.0;
  const double count = static_cast<double>(n);
  const double mean = count * p;
  const double sd = std::sqrt(mean * (1 - p));
  // The first Cornish-Fisher term moves both quantiles of the count by the
  // same amount: gamma (z^2 - 1) / 6 standard deviations, gamma = (1 - 2p)
  // / sd being the count's skewness.
  const double shift = (1 - 2 * p) * (kZ * kZ - 1) / 6;
  const double low = std::floor(mean + 0.5 - kZ * sd + shift);
  const double high = std::ceil(mean + 0.5 + kZ * sd + shift);
  const double lower = std::max(1.0, low);
  const double upper = std::min(count, high);

  // P(B <= k) with a continuity correction and the skewness term of the
  // Edgeworth series.
  const double skewness = (1 - 2 * p) / sd;
  auto cdf = [&](double k) {
    const double x = (k + 0.5 - mean) / sd;
    return NormalCdf(x) - skewness / 6 * (x * x - 1) * NormalDensity(x);
  };
  return RankInterval{static_cast<std::size_t>(lower),
                      static_cast<std::size_t>(upper),
                      cdf(upper - 1) - cdf(lower - 1), false};
}

// The interval for a quantile above the median is the mirror image of the
// one for 100 - percent: n - B counts the draws above the quantile.
RankInterval Mirror(const RankInterval& r, std::size_t n) {
  return RankInterval{n + 1 - r.upper, n + 1 - r.lower, r.coverage, r.exact};
}

// Student's t distribution function for whole degrees of freedom, in the
// form P(|T| <= sqrt(nu) tan(theta)) (Abramowitz and Stegun 26.7.3-4).
double StudentCentralProbability(double theta, int64_t nu) {
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  const double c2 = c * c;
  double term = 1;
  double sum = 1;
  if (nu % 2 == 1) {
    if (nu == 1) return 2 / std::numbers::pi * theta;
    for (int64_t j = 1; j <= (nu - 3) / 2; ++j) {
      term *= static_cast<double>(2 * j) / static_cast<double>(2 * j + 1) * c2;
      sum += term;
    }
    return 2 / std::numbers::pi * (theta + s * c * sum);
  }
  for (int64_t j = 1; j <= (nu - 2) / 2; ++j) {
    term *= static_cast<double>(2 * j - 1) / static_cast<double>(2 * j) * c2;
    sum += term;
  }
  return s * sum;
}

}  // namespace

std::size_t QuantileRank(std::size_t n, int percent) {
  const std::size_t rank = (n * percent + 99) / 100;
  return std::max<std::size_t>(rank, 1);
}

namespace {

template <typename Value>
void SelectOrderStatisticsOf(std::span<Value> values,
                             std::span<const std::size_t> ranks) {
  std::vector<std::size_t> positions;
  positions.reserve(ranks.size());
  for (std::size_t r : ranks) positions.push_back(r - 1);
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()),
                  positions.end());

  // Place the middle wanted position, then the wanted positions on either
  // side within their own part: each level of the nesting passes over the
  // values once at most.
  struct Part {
    std::size_t begin, end;           // values[begin, end)
    std::size_t first_pos, last_pos;  // positions[first_pos, last_pos)
  };
  std::vector<Part> parts = {{0, values.size(), 0, positions.size()}};
  while (!parts.empty()) {
    const Part part = parts.back();
    parts.pop_back();
    if (part.first_pos == part.last_pos) continue;
    const std::size_t middle =
        part.first_pos + (part.last_pos - part.first_pos) / 2;
    const std::size_t at = positions[middle];
    std::nth_element(values.begin() + part.begin, values.begin() + at,
                     values.begin() + part.end);
    parts.push_back({part.begin, at, part.first_pos, middle});
    parts.push_back({at + 1, part.end, middle + 1, part.last_pos});
  }
}

}  // namespace

void SelectOrderStatistics(std::span<float> values,
                           std::span<const std::size_t> ranks) {
  SelectOrderStatisticsOf(values, ranks);
}

void SelectOrderStatistics(std::span<double> values,
                           std::span<const std::size_t> ranks) {
  SelectOrderStatisticsOf(values, ranks);
}

std::optional<RankInterval> ExactRankInterval(std::size_t n, int percent) {
  if (percent <= 50) return ExactLowerHalf(n, percent);
  std::optional<RankInterval> mirrored = ExactLowerHalf(n, 100 - percent);
  if (!mirrored) return std::nullopt;
  return Mirror(*mirrored, n);
}

RankInterval ApproximateRankInterval(std::size_t n, int percent) {
  if (percent <= 50) return ApproximateLowerHalf(n, percent);
  return Mirror(ApproximateLowerHalf(n, 100 - percent), n);
}

std::optional<RankInterval> QuantileRankInterval(std::size_t n, int percent) {
  const uint64_t variance =
      uint64_t{n} * static_cast<uint64_t>(percent * (100 - percent));
  if (variance < kApproximateFromVariance) return ExactRankInterval(n, percent);
  return ApproximateRankInterval(n, percent);
}

namespace {

// FigureRates on a scratch copy that it may reorder.
template <typename Value>
RateFigures FigureRatesInPlace(std::span<Value> scratch) {
  const std::size_t n = scratch.size();
  RateFigures figures;
  figures.count = n;
  QuantileFigure* const levels[] = {&figures.p90, &figures.p50, &figures.p10};
  const int percents[] = {kP90Percent, kP50Percent, kP10Percent};

  std::optional<RankInterval> intervals[3];
  std::vector<std::size_t> ranks;
  for (int i = 0; i < 3; ++i) {
    levels[i]->rank = QuantileRank(n, percents[i]);
    ranks.push_back(levels[i]->rank);
    intervals[i] = QuantileRankInterval(n, percents[i]);
    if (intervals[i]) {
      ranks.push_back(intervals[i]->lower);
      ranks.push_back(intervals[i]->upper);
    }
  }
  SelectOrderStatistics(scratch, ranks);
  for (int i = 0; i < 3; ++i) {
    levels[i]->value = scratch[levels[i]->rank - 1];
    if (intervals[i]) {
      levels[i]->interval =
          QuantileInterval{scratch[intervals[i]->lower - 1],
                           scratch[intervals[i]->upper - 1], *intervals[i]};
    }
  }
  return figures;
}

}  // namespace

RateFigures FigureRates(std::span<const float> rates) {
  std::vector<float> scratch(rates.begin(), rates.end());
  return FigureRatesInPlace(std::span<float>(scratch));
}

RateFigures FigureQuantiles(std::span<const double> values) {
  std::vector<double> scratch(values.begin(), values.end());
  return FigureRatesInPlace(std::span<double>(scratch));
}

double StudentQuantile975(std::size_t degrees) {
  const double nu = static_cast<double>(degrees);
  if (degrees >= 200) {
    const double z = kZ;
    const double z2 = z * z;
    const double z3 = z2 * z;
    const double z5 = z3 * z2;
    const double z7 = z5 * z2;
    const double z9 = z7 * z2;
    return z + (z3 + z) / (4 * nu) +
           (5 * z5 + 16 * z3 + 3 * z) / (96 * nu * nu) +
           (3 * z7 + 19 * z5 + 17 * z3 - 15 * z) / (384 * nu * nu * nu) +
           (79 * z9 + 776 * z7 + 1482 * z5 - 1920 * z3 - 945 * z) /
               (92160 * nu * nu * nu * nu);
  }
  // The central probability rises with theta from 0 to 1 on (0, pi/2).
  double low = 0;
  double high = std::numbers::pi / 2;
  for (;;) {
    const double middle = (low + high) / 2;
    if (middle <= low || middle >= high) break;
    if (StudentCentralProbability(middle, static_cast<int64_t>(degrees)) <
        kConfidence) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return std::sqrt(nu) * std::tan(high);
}

std::optional<MeanInterval> FigureMean(double mean, double spread,
                                       std::size_t nreal) {
  if (nreal < 2 || !std::isfinite(mean) || !std::isfinite(spread) ||
      spread < 0) {
    return std::nullopt;
  }
  MeanInterval m;
  m.standard_error = spread / std::sqrt(static_cast<double>(nreal));
  m.factor = StudentQuantile975(nreal - 1);
  m.lower = mean - m.factor * m.standard_error;
  m.upper = mean + m.factor * m.standard_error;
  return m;
}

std::optional<double> EstimateRealisationsForPrecision(
    const QuantileFigure& p50, std::size_t nreal, double precision) {
  if (!p50.interval || !(precision > 0) || !std::isfinite(precision)) {
    return std::nullopt;
  }
  const double half_width = (static_cast<double>(p50.interval->upper) -
                             static_cast<double>(p50.interval->lower)) /
                            2;
  const double ratio = half_width / precision;
  const double estimate = std::ceil(static_cast<double>(nreal) * ratio * ratio);
  if (!std::isfinite(estimate)) return std::nullopt;
  std::size_t smallest = 1;
  while (!QuantileRankInterval(smallest, kP50Percent)) ++smallest;
  return std::max(estimate, static_cast<double>(smallest));
}

std::vector<std::size_t> TraceCheckpoints(std::size_t nreal) {
  std::vector<std::size_t> checkpoints;
  for (std::size_t decade = 100;; decade *= 10) {
    for (std::size_t step : {1, 2, 5}) {
      if (step * decade >= nreal) {
        if (nreal > 0) checkpoints.push_back(nreal);
        return checkpoints;
      }
      checkpoints.push_back(step * decade);
    }
  }
}

std::vector<RateFigures> ConvergenceTrace(std::span<const float> rates) {
  std::vector<RateFigures> trace;
  std::vector<float> scratch(rates.size());
  for (std::size_t k : TraceCheckpoints(rates.size())) {
    std::copy(rates.begin(), rates.begin() + k, scratch.begin());
    trace.push_back(FigureRatesInPlace(std::span<float>(scratch).first(k)));
  }
  return trace;
}

}  // namespace kestrune
