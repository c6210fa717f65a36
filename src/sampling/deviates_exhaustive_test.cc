// The stream's fast arithmetic against its reference forms over whole input
// ranges: every generator state, every single-precision deviate, every
// single-precision radius in (0, 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "sampling/deviates.h"

namespace kestrune {
namespace {

// What one walk over a range found: how many inputs failed the check, the
// first of them, and how many took a counted side path.
struct Tally {
  uint64_t failures = 0;
  uint64_t first_failure = 0;
  uint64_t counted = 0;
};

// Runs `check` on every input in [begin, end), split over two threads (the
// machine's cores); `check` returns false for a failing input and may count
// inputs through its second argument.
template <typename Check>
Tally Walk(uint64_t begin, uint64_t end, const Check& check) {
  constexpr int kThreads = 2;
  std::vector<Tally> tallies(kThreads);
  std::vector<std::thread> threads;
  uint64_t share = (end - begin + kThreads - 1) / kThreads;
  for (int t = 0; t < kThreads; ++t) {
    uint64_t from = std::min(end, begin + t * share);
    uint64_t to = std::min(end, from + share);
    threads.emplace_back([&check, &tally = tallies[t], from, to] {
      for (uint64_t input = from; input < to; ++input) {
        if (!check(input, tally.counted) && tally.failures++ == 0) {
          tally.first_failure = input;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  Tally total;
  for (const Tally& tally : tallies) {  // in order: the first failure is first
    if (tally.failures > 0 && total.failures == 0) {
      total.first_failure = tally.first_failure;
    }
    total.failures += tally.failures;
    total.counted += tally.counted;
  }
  return total;
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
float Float(uint64_t bits) {
  return std::bit_cast<float>(static_cast<uint32_t>(bits));
}

// The singles in [0, 1) are the bit patterns 0..3f7fffff; those in (0, 1)
// start at 1.
constexpr uint64_t kOne = 0x3f800000;

TEST(DeviatesExhaustiveTest, GeneratorStepEqualsSchrageForEveryState) {
  Tally tally = Walk(0, uint64_t{1} << 31, [](uint64_t state, uint64_t&) {
    int32_t s = static_cast<int32_t>(state);
    return GeneratorStep(s) == GeneratorStepSchrage(s);
  });
  EXPECT_EQ(tally.failures, 0u) << "first at state " << tally.first_failure;
}

TEST(DeviatesExhaustiveTest, AdvanceFollowsTheWholeCycleStepByStep) {
  // From state 1 the generator first comes back to 1 after 2^31 - 2 steps:
  // one cycle through every state in 1..2^31 - 2. Along the way the
  // advanced state matches the stepped one at every 65536th step.
  constexpr uint64_t kCycle = 2147483646;
  int32_t s = 1;
  uint64_t first_return = 0;
  uint64_t mismatches = 0;
  for (uint64_t taken = 1; taken <= kCycle; ++taken) {
    s = GeneratorStep(s);
    if (s == 1 && first_return == 0) first_return = taken;
    if ((taken & 0xffff) == 0 || taken == kCycle) {
      mismatches += AdvanceGeneratorState(1, taken) != s;
    }
  }
  EXPECT_EQ(first_return, kCycle);
  EXPECT_EQ(mismatches, 0u);
}

TEST(DeviatesExhaustiveTest, CoordinateEqualsReferenceForEveryDeviate) {
  // Also the premise of the exact radius: every coordinate is a whole
  // multiple of 2^-24 in [-1, 1).
  Tally tally = Walk(0, kOne, [](uint64_t bits, uint64_t&) {
    float u = Float(bits);
    float x = PolarCoordinate(u);
    double steps = static_cast<double>(x) * 0x1p24;
    return Bits(x) == Bits(PolarCoordinateExtended(u)) && x >= -1.0f &&
           x < 1.0f && steps == std::trunc(steps);
  });
  EXPECT_EQ(tally.failures, 0u)
      << "first at deviate bits " << std::hex << tally.first_failure;
}

TEST(DeviatesExhaustiveTest, NormalFactorEqualsReferenceForEveryRadius) {
  // The logarithm as the stream takes it. Counts the radii whose double
  // root lies near a midpoint between singles, where the reference decides.
  Tally tally = Walk(1, kOne, [](uint64_t bits, uint64_t& near) {
    float rsq = Float(bits);
    float log_rsq = static_cast<float>(std::log(static_cast<double>(rsq)));
    near += NearSingleMidpoint(NormalFactorDouble(rsq, log_rsq));
    return Bits(NormalFactor(rsq, log_rsq)) ==
           Bits(NormalFactorExtended(rsq, log_rsq));
  });
  EXPECT_EQ(tally.failures, 0u)
      << "first at radius bits " << std::hex << tally.first_failure;
  RecordProperty("radii_near_a_midpoint", static_cast<int>(tally.counted));
  std::printf("radii whose double root lies near a midpoint: %llu\n",
              static_cast<unsigned long long>(tally.counted));
}

TEST(DeviatesExhaustiveTest, NormalFactorEqualsReferenceForNeighbouringLogs) {
  // Another maths library may round a logarithm to the next single either
  // way; the fast factor must still match the reference there. Counts the
  // inputs where the double root alone would have rounded astray.
  Tally tally = Walk(1, kOne, [](uint64_t bits, uint64_t& astray) {
    float rsq = Float(bits);
    float log_rsq = static_cast<float>(std::log(static_cast<double>(rsq)));
    bool same = true;
    for (float log_near :
         {std::nextafter(log_rsq, 0.0f), std::nextafter(log_rsq, -INFINITY)}) {
      float reference = NormalFactorExtended(rsq, log_near);
      astray += Bits(static_cast<float>(NormalFactorDouble(rsq, log_near))) !=
                Bits(reference);
      same = same && Bits(NormalFactor(rsq, log_near)) == Bits(reference);
    }
    return same;
  });
  EXPECT_EQ(tally.failures, 0u)
      << "first at radius bits " << std::hex << tally.first_failure;
  std::printf(
      "neighbouring logarithms where the double root rounds astray: "
      "%llu\n",
      static_cast<unsigned long long>(tally.counted));
}

}  // namespace
}  // namespace kestrune
