#include "analysis/rank_correlation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrune {
namespace {

// A key whose unsigned order is the numeric order of the values: the sign
// bit set for positive values, all bits flipped for negative ones, and -0
// folded onto 0 so that the two compare equal as the values do.
uint32_t OrderKey(float value) {
  if (value == 0.0f) value = 0.0f;
  const auto bits = std::bit_cast<uint32_t>(value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

std::vector<double> AverageRanks(std::span<const float> values) {
  const std::size_t n = values.size();
  // Key in the high half, realisation index in the low half: one sort of
  // plain integers puts equal values next to each other.
  std::vector<uint64_t> keyed(n);
  for (std::size_t k = 0; k < n; ++k) {
    keyed[k] = uint64_t{OrderKey(values[k])} << 32 | k;
  }
  std::sort(keyed.begin(), keyed.end());

  std::vector<double> ranks(n);
  std::size_t first = 0;
  while (first < n) {
    const uint64_t key = keyed[first] >> 32;
    std::size_t last = first + 1;
    while (last < n && keyed[last] >> 32 == key) ++last;
    // Positions first..last-1 hold ranks first+1..last; their mean is
    // (first + 1 + last) / 2, exact in double.
    const double rank = static_cast<double>(first + 1 + last) / 2;
    for (std::size_t i = first; i < last; ++i) {
      ranks[keyed[i] & 0xffffffffu] = rank;
    }
    first = last;
  }
  return ranks;
}

// Average ranks of n values average (n + 1) / 2, and twice a rank less
// n + 1 is a whole number of magnitude below n. The products and their sums
// are therefore whole numbers, exact in long double while they stay below
// 2^64 (n up to about 3.8 million); beyond that they carry a relative error
// near 2^-64, far below anything shown.
RankCorrelation CorrelateRanks(std::span<const double> x_ranks,
                               std::span<const double> y_ranks) {
  const std::size_t n = x_ranks.size();
  if (n < 2 || y_ranks.size() != n) return {};
  const double centre = static_cast<double>(n) + 1;
  long double sxy = 0;
  long double sxx = 0;
  long double syy = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const long double dx = 2 * x_ranks[k] - centre;
    const long double dy = 2 * y_ranks[k] - centre;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  if (sxx == 0 || syy == 0) return {};
  long double r = sxy / std::sqrt(sxx * syy);
  // Rounding can only push a perfect correlation a unit past 1.
  r = std::clamp<long double>(r, -1, 1);
  return {static_cast<double>(r), true};
}

RankCorrelation SpearmanCorrelation(std::span<const float> x,
                                    std::span<const float> y) {
  if (x.size() != y.size() || x.size() < 2) return {};
  return CorrelateRanks(AverageRanks(x), AverageRanks(y));
}

}  // namespace kestrune
