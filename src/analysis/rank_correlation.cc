#include "analysis/rank_correlation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kestrune {
namespace {

// Each realisation's value keyed for ranking: the key in the high half,
// the realisation's index in the low half, so that every item is distinct
// and the items come in increasing order of their low half.
std::vector<uint64_t> KeyValues(std::span<const float> values) {
  std::vector<uint64_t> keyed(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    keyed[k] = uint64_t{RankKey(values[k])} << 32 | k;
  }
  return keyed;
}

// Sorts the items by their high half, one byte at a time from the lowest
// (a least-significant-digit radix sort), skipping a byte that all items
// share. Each pass is stable, so items with equal high halves keep their
// increasing low halves: the result is the items in increasing order as
// 64-bit numbers, the one order a comparison sort of these distinct items
// can give.
void RadixSortByHighHalf(std::vector<uint64_t>& items) {
  if (items.empty()) return;
  std::vector<uint64_t> buffer(items.size());
  for (int shift = 32; shift < 64; shift += 8) {
    std::array<std::size_t, 256> start{};
    for (uint64_t x : items) ++start[(x >> shift) & 0xff];
    if (start[(items[0] >> shift) & 0xff] == items.size()) continue;
    std::size_t offset = 0;
    for (std::size_t& s : start) {
      const std::size_t count = s;
      s = offset;
      offset += count;
    }
    for (uint64_t x : items) buffer[start[(x >> shift) & 0xff]++] = x;
    items.swap(buffer);
  }
}

// Average ranks from the items in increasing order.
std::vector<double> RanksOfSorted(const std::vector<uint64_t>& sorted) {
  const std::size_t n = sorted.size();
  std::vector<double> ranks(n);
  std::size_t first = 0;
  while (first < n) {
    const uint64_t key = sorted[first] >> 32;
    std::size_t last = first + 1;
    while (last < n && sorted[last] >> 32 == key) ++last;
    // Positions first..last-1 hold ranks first+1..last; their mean is
    // (first + 1 + last) / 2, exact in double.
    const double rank = static_cast<double>(first + 1 + last) / 2;
    for (std::size_t i = first; i < last; ++i) {
      ranks[sorted[i] & 0xffffffffu] = rank;
    }
    first = last;
  }
  return ranks;
}

}  // namespace

// The sign bit set for positive values, all bits flipped for negative
// ones: larger magnitudes of negative values give smaller keys. -0 is
// folded onto 0 first so that the two share a key as they compare equal.
uint32_t RankKey(float value) {
  if (value == 0.0f) value = 0.0f;
  const auto bits = std::bit_cast<uint32_t>(value);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

std::vector<double> AverageRanks(std::span<const float> values) {
  std::vector<uint64_t> keyed = KeyValues(values);
  RadixSortByHighHalf(keyed);
  return RanksOfSorted(keyed);
}

std::vector<double> AverageRanksBySorting(std::span<const float> values) {
  std::vector<uint64_t> keyed = KeyValues(values);
  std::sort(keyed.begin(), keyed.end());
  return RanksOfSorted(keyed);
}

std::vector<double> AverageRanks(std::span<const double> values) {
  const std::size_t n = values.size();
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = k;
  std::stable_sort(
      order.begin(), order.end(),
      [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(n);
  std::size_t first = 0;
  while (first < n) {
    std::size_t last = first + 1;
    // 0 and -0 compare equal, and so share a rank.
    while (last < n && values[order[last]] == values[order[first]]) ++last;
    const double rank = static_cast<double>(first + 1 + last) / 2;
    for (std::size_t i = first; i < last; ++i) ranks[order[i]] = rank;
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
