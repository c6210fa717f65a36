#include "sampling/stream_relations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "sampling/deviates.h"

namespace kestrune {
namespace {

constexpr int64_t kModulus = 2147483647;
constexpr int32_t kH = kHalfCycle;

int64_t MulMod(int64_t x, int64_t y) { return x * y % kModulus; }

int64_t Inverse(int64_t x) {
  int64_t power = 1, base = x % kModulus;
  for (int64_t e = kModulus - 2; e != 0; e >>= 1) {
    if (e & 1) power = MulMod(power, base);
    base = MulMod(base, base);
  }
  return power;
}

// a^e, by the generator's own jump.
int32_t PowerOfA(uint64_t e) { return AdvanceGeneratorState(1, e); }

// nu^2 by brute force: a shortest vector (x, y) has |x| <= nu <= 49797
// (Hermite's bound (4/3)^(1/4) sqrt(M)), and for each x the shortest y is
// the residue of c x nearest 0; x = 0 gives only multiples of M.
int64_t BruteShortestSquared(int64_t c) {
  int64_t best = kModulus * kModulus;
  for (int64_t x = 1; x <= 49797; ++x) {
    int64_t y = MulMod(c, x);
    if (y > kModulus / 2) y -= kModulus;
    best = std::min(best, x * x + y * y);
  }
  return best;
}

TEST(ShortestVectorTest, KnownLatticesAndBruteForce) {
  struct Case {
    int64_t multiplier;
    int64_t squared;
  };
  const Case cases[] = {
      {kModulus - 1, 2},            // -1: u' = 1 - u
      {1, 2},                       // the same stream
      {2, 5},                       // (1, 2)
      {kModulus - 2, 5},            // -2
      {Inverse(2), 5},              // 1/2: (2, 1)
      {3, 10},                      // (1, 3)
      {MulMod(3, Inverse(2)), 13},  // 3/2
      {7, 50},                      // (1, 7)
      {99, 9802},                   // (1, 99): just poor
      {100, 10001},                 // (1, 100): just not
      {16807, 282475250},           // the generator's own step: (1, 16807)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    EXPECT_EQ(ShortestVectorSquared(static_cast<int32_t>(c.multiplier)),
              c.squared);
    EXPECT_EQ(BruteShortestSquared(c.multiplier), c.squared);
    EXPECT_EQ(IsPoorMultiplier(static_cast<int32_t>(c.multiplier)),
              c.squared < 10000);
  }
  // Multipliers spread over the range, and the ends.
  uint64_t state = 12345;
  for (int k = 0; k < 120; ++k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int64_t c = 1 + static_cast<int64_t>((state >> 20) % (kModulus - 1));
    EXPECT_EQ(ShortestVectorSquared(static_cast<int32_t>(c)),
              BruteShortestSquared(c))
        << c;
  }
  EXPECT_EQ(ShortestVectorSquared(kModulus - 1), 2);
  for (int32_t bad : {0, -5, static_cast<int32_t>(kModulus)}) {
    EXPECT_THROW(ShortestVectorSquared(bad), std::invalid_argument) << bad;
  }
}

TEST(CyclePositionTest, InvertsTheGeneratorsJump) {
  const uint64_t exponents[] = {
      0,          1,         2,         3,
      kH - 1,     kH,        kH + 1,    2 * uint64_t{kH} - 1,
      536870911,  715827882, 123456789, 987654321,
      1073741822, 2000000000};
  for (uint64_t e : exponents) {
    SCOPED_TRACE(e);
    const int32_t state = PowerOfA(e);
    EXPECT_EQ(CyclePosition(state), static_cast<int32_t>(e % kH));
    // A state and its complement share a position.
    EXPECT_EQ(CyclePosition(static_cast<int32_t>(kModulus - state)),
              static_cast<int32_t>(e % kH));
  }
  EXPECT_EQ(CyclePosition(1), 0);
  EXPECT_EQ(CyclePosition(16807), 1);
  EXPECT_EQ(CyclePosition(static_cast<int32_t>(kModulus - 1)), 0);
  try {
    CyclePosition(0);
    ADD_FAILURE() << "0 accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("the state 0 "), std::string::npos)
        << error.what();
  }
  EXPECT_THROW(CyclePosition(static_cast<int32_t>(kModulus)),
               std::invalid_argument);
}

TEST(PositionDistanceTest, RoundTheCycle) {
  EXPECT_EQ(PositionDistance(0, 0), 0);
  EXPECT_EQ(PositionDistance(5, 2), 3);
  EXPECT_EQ(PositionDistance(2, 5), 3);
  EXPECT_EQ(PositionDistance(0, kH - 1), 1);
  EXPECT_EQ(PositionDistance(kH - 1, 0), 1);
  EXPECT_EQ(PositionDistance(0, kH / 2), kH / 2);
  EXPECT_EQ(PositionDistance(0, kH / 2 + 1), kH / 2);
}

TEST(PoorPositionsTest, ExactlyThePoorMultipliers) {
  const std::vector<int32_t>& poor = PoorPositions();
  // One position for each primitive (x, y), x, y >= 1, x^2 + y^2 < 100^2.
  EXPECT_EQ(poor.size(), 4771u);
  EXPECT_TRUE(std::is_sorted(poor.begin(), poor.end()));
  EXPECT_EQ(std::adjacent_find(poor.begin(), poor.end()), poor.end());
  EXPECT_EQ(poor.front(), 0);  // the multipliers 1 and -1
  EXPECT_LT(poor.back(), kH);
  for (int32_t p : poor) {
    // Each is poor by the spectral test, and so is its inverse, at -p.
    ASSERT_TRUE(IsPoorMultiplier(PowerOfA(static_cast<uint64_t>(p)))) << p;
    const int32_t minus = p == 0 ? 0 : kH - p;
    ASSERT_TRUE(std::binary_search(poor.begin(), poor.end(), minus)) << p;
  }
  // Positions beside them, and spread over the cycle, are poor exactly
  // when listed.
  uint64_t state = 99;
  for (int k = 0; k < 20000; ++k) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    int32_t p = static_cast<int32_t>((state >> 20) % kH);
    if (k % 2 == 0) {  // next to a poor one
      p = (poor[(state >> 8) % poor.size()] + (k % 4 == 0 ? 1 : kH - 1)) % kH;
    }
    ASSERT_EQ(IsPoorMultiplier(PowerOfA(static_cast<uint64_t>(p))),
              std::binary_search(poor.begin(), poor.end(), p))
        << p;
  }
}

}  // namespace
}  // namespace kestrune
