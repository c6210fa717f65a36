// Every position of the cycle: the table of poor positions against the
// generator walked step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "sampling/deviates.h"
#include "sampling/stream_relations.h"

namespace kestrune {
namespace {

constexpr uint64_t kModulus = 2147483647;

// The poor multipliers, both signs, in an open-addressed table: y / x and
// -y / x modulo M for the primitive (x, y) of the definition.
class MultiplierSet {
 public:
  MultiplierSet() : slots_(1 << 15, 0) {
    for (uint64_t x = 1; x < 100; ++x) {
      uint64_t inverse = 1, base = x;
      for (uint64_t e = kModulus - 2; e != 0; e >>= 1) {
        if (e & 1) inverse = inverse * base % kModulus;
        base = base * base % kModulus;
      }
      for (uint64_t y = 1; x * x + y * y < 10000; ++y) {
        if (std::gcd(x, y) != 1) continue;
        const uint64_t c = y * inverse % kModulus;
        Insert(static_cast<uint32_t>(c));
        Insert(static_cast<uint32_t>(kModulus - c));
        ++pairs_;
      }
    }
  }
  bool Contains(uint32_t c) const {
    for (uint32_t i = Slot(c);; i = (i + 1) & (kMask)) {
      if (slots_[i] == c) return true;
      if (slots_[i] == 0) return false;
    }
  }
  int pairs() const { return pairs_; }

 private:
  static constexpr uint32_t kMask = (1 << 15) - 1;
  static uint32_t Slot(uint32_t c) { return (c * 2654435761u) >> 17; }
  void Insert(uint32_t c) {
    uint32_t i = Slot(c);
    while (slots_[i] != 0 && slots_[i] != c) i = (i + 1) & kMask;
    slots_[i] = c;
  }
  std::vector<uint32_t> slots_;
  int pairs_ = 0;
};

TEST(PoorPositionsExhaustiveTest, EveryPositionOfTheCycle) {
  const MultiplierSet poor_multipliers;
  ASSERT_EQ(poor_multipliers.pairs(), 4771);
  const std::vector<int32_t>& table = PoorPositions();
  // Walk a^p for p = 0..H - 1 (the states of the other half are their
  // complements, which the set holds too): p is listed exactly when a^p is
  // a poor multiplier.
  std::vector<int32_t> walked;
  int32_t state = 1;
  for (int32_t p = 0; p < kHalfCycle; ++p) {
    if (poor_multipliers.Contains(static_cast<uint32_t>(state))) {
      walked.push_back(p);
    }
    state = GeneratorStep(state);
  }
  EXPECT_EQ(state, static_cast<int32_t>(kModulus - 1));  // a^H = -1
  EXPECT_EQ(walked, table);
}

}  // namespace
}  // namespace kestrune
