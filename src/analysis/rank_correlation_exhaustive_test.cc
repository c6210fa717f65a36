// The ranking key over every single-precision value.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "analysis/rank_correlation.h"

namespace kestrune {
namespace {

// Every value that is a number, walked in numeric order: the negative bit
// patterns from -infinity (0xff800000) down to -0, then the positive ones
// from +0 up to +infinity (0x7f800000). The walk checks that each value
// exceeds the one before (so it is the numeric order; only -0 and +0 are
// equal) and that each key exceeds the one before, -0 and +0 sharing one.
TEST(RankKeyExhaustiveTest, KeysFollowTheOrderOfEveryValue) {
  float previous = std::bit_cast<float>(0xff800000u);
  uint32_t previous_key = RankKey(previous);
  uint64_t visited = 1;
  auto visit = [&](uint32_t bits) {
    const float value = std::bit_cast<float>(bits);
    const uint32_t key = RankKey(value);
    const bool zeros = value == 0.0f && previous == 0.0f;
    if (zeros ? key != previous_key
              : !(value > previous) || key <= previous_key) {
      ADD_FAILURE() << "bits " << std::hex << bits;
      return false;
    }
    previous = value;
    previous_key = key;
    ++visited;
    return true;
  };
  for (uint32_t bits = 0xff800000u - 1; bits >= 0x80000000u; --bits) {
    if (!visit(bits)) return;
  }
  for (uint32_t bits = 0; bits <= 0x7f800000u; ++bits) {
    if (!visit(bits)) return;
  }
  // All 2^32 patterns but the 2 (2^23 - 1) that are not a number.
  EXPECT_EQ(visited, (uint64_t{1} << 32) - 2 * ((uint64_t{1} << 23) - 1));
  EXPECT_TRUE(std::isinf(previous));
}

}  // namespace
}  // namespace kestrune
