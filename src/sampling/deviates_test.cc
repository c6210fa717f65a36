#include "sampling/deviates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kestrune {

// Reads the shuffle table, which is not part of the public interface.
class DeviateStreamPeer {
 public:
  static const std::array<int32_t, 32>& Table(const DeviateStream& stream) {
    return stream.iv_;
  }
  static int32_t Iy(const DeviateStream& stream) { return stream.iy_; }
};

namespace {

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// The value rounded to as many decimals as `shown` has after its point, so a
// published figure can be checked against an exact bit pattern.
std::string AsShown(float value, const std::string& shown) {
  int decimals = static_cast<int>(shown.size() - shown.find('.') - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals,
                static_cast<double>(value));
  return text;
}

// The slot that the latest ran1 call refilled: the one entry of the table
// that holds the current state word.
int RefilledSlot(const DeviateStream& stream) {
  const auto& table = DeviateStreamPeer::Table(stream);
  int slot = 0;
  for (int j = 1; j <= 32; ++j) {
    if (table[j - 1] == stream.seed()) {
      EXPECT_EQ(slot, 0) << "state word found in two slots";
      slot = j;
    }
  }
  return slot;
}

TEST(DeviateStreamTest, FirstTenUniformDeviatesAndTheirSlots) {
  struct Case {
    const char* shown;
    uint32_t bits;
    int slot;
  };
  const Case cases[] = {
      {"0.6788647", 0x3f2dca14, 25},  {"0.3835021", 0x3ec45a62, 22},
      {"0.06684224", 0x3d88e495, 13}, {"0.7011906", 0x3f33813a, 3},
      {"0.9346929", 0x3f6f4809, 23},  {"0.7556053", 0x3f416f5a, 30},
      {"0.2624530", 0x3e86603d, 25},  {"0.9304365", 0x3f6e3116, 9},
      {"0.7564105", 0x3f41a41e, 30},  {"0.9910374", 0x3f7db4a0, 25},
  };
  DeviateStream stream(-1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    float u = stream.ran1();
    EXPECT_EQ(Bits(u), c.bits);
    EXPECT_EQ(AsShown(u, c.shown), c.shown);
    EXPECT_EQ(RefilledSlot(stream), c.slot);
    // The deviate is the entry just handed out, times 2^-31.
    EXPECT_EQ(u, static_cast<float>(DeviateStreamPeer::Iy(stream)) * 0x1p-31f);
  }
}

TEST(DeviateStreamTest, FirstFourNormalDeviates) {
  struct Case {
    const char* shown;
    uint32_t bits;
  };
  const Case cases[] = {{"-1.0070317", 0xbf80e66a},
                        {"1.5461428", 0x3fc5e802},
                        {"0.1803650", 0x3e38b199},
                        {"-0.3883208", 0xbec6d1fc}};
  DeviateStream stream(-1);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(cases[k].shown);
    int32_t state_before = stream.seed();
    float z = stream.gasdev();
    EXPECT_EQ(Bits(z), cases[k].bits);
    EXPECT_EQ(AsShown(z, cases[k].shown), cases[k].shown);
    if (k % 2 == 1) {
      // The second deviate of a pair was held: no uniform deviate is drawn.
      EXPECT_EQ(stream.seed(), state_before);
    } else {
      EXPECT_NE(stream.seed(), state_before);
    }
  }
}

TEST(DeviateStreamTest, StateWordsThatSeedFromOneGiveOneStream) {
  // The dialogue turns a typed 0, 1 or -1 into the state word 0 or -1; a
  // positive word and -2^31 also seed the table from 1.
  const int32_t equivalent[] = {0, 1, 2, std::numeric_limits<int32_t>::min()};
  for (int32_t seed : equivalent) {
    SCOPED_TRACE(seed);
    DeviateStream reference(-1);
    DeviateStream stream(seed);
    for (int k = 0; k < 1000; ++k) {
      ASSERT_EQ(Bits(stream.gasdev()), Bits(reference.gasdev())) << k;
    }
    EXPECT_EQ(stream.seed(), reference.seed());
  }
  DeviateStream minus_one(-1);
  DeviateStream minus_two(-2);
  EXPECT_NE(Bits(minus_two.ran1()), Bits(minus_one.ran1()));
}

TEST(DeviateStreamTest, ModulusSeedFillsTheTableWithZerosThenReseeds) {
  DeviateStream stream(-2147483647);
  EXPECT_EQ(Bits(stream.ran1()), 0u);
  EXPECT_EQ(stream.seed(), 0);
  EXPECT_EQ(DeviateStreamPeer::Iy(stream), 0);
  for (int32_t entry : DeviateStreamPeer::Table(stream)) EXPECT_EQ(entry, 0);
  // The next call seeds afresh from 1: the stream of state -1 follows.
  DeviateStream fresh(-1);
  for (int k = 0; k < 40; ++k) {
    ASSERT_EQ(Bits(stream.ran1()), Bits(fresh.ran1())) << k;
    ASSERT_EQ(stream.seed(), fresh.seed()) << k;
  }
  EXPECT_EQ(DeviateStreamPeer::Table(stream), DeviateStreamPeer::Table(fresh));
}

TEST(DeviateStreamTest, ModulusSeedShiftsTheNormalStreamByOneUniform) {
  // The 0.0 gives x = -1, so the first pair lies on the circle and is drawn
  // again; the normal deviates are those of state -1 read one uniform later.
  DeviateStream degenerate(-2147483647);
  DeviateStream shifted(-1);
  shifted.ran1();
  for (int k = 0; k < 100; ++k) {
    ASSERT_EQ(Bits(degenerate.gasdev()), Bits(shifted.gasdev())) << k;
  }
  EXPECT_EQ(degenerate.seed(), shifted.seed());
}

TEST(DeviateStreamTest, LargestUniformDeviateIsCapped) {
  // State words whose first deviate comes from an entry that rounds above
  // 1 - 2^-23: 2147483457 * 2^-31 rounds to 1 - 2^-24, and 2147483646 *
  // 2^-31 rounds to exactly 1.0. Both come out as 0.99999988.
  struct Case {
    int32_t seed;
    int32_t entry;
  };
  const Case cases[] = {{-750219065, 2147483457}, {-286803983, 2147483646}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    DeviateStream stream(c.seed);
    float u = stream.ran1();
    ASSERT_EQ(DeviateStreamPeer::Iy(stream), c.entry);
    EXPECT_GT(static_cast<float>(c.entry) * 0x1p-31f, 0.99999988f);
    EXPECT_EQ(Bits(u), 0x3f7ffffeu);
    EXPECT_EQ(u, 0.99999988079071044921875f);
  }
}

TEST(DeviateStreamTest, PairOnTheUnitCircleIsDrawnAgain) {
  // From state -14879452 the first pair gives rsq of exactly 1.0; the
  // first deviate comes from the second pair, four uniform deviates in.
  DeviateStream stream(-14879452);
  EXPECT_EQ(Bits(stream.gasdev()), 0x3fb8a3b5u);  // 1.4424959
  EXPECT_EQ(Bits(stream.gasdev()), 0xbe3e980eu);  // -0.18612692
  DeviateStream uniforms(-14879452);
  for (int k = 0; k < 4; ++k) uniforms.ran1();
  EXPECT_EQ(stream.seed(), uniforms.seed());
}

TEST(DeviateStreamTest, TwoHundredThousandNormalDeviates) {
  constexpr int kDraws = 200000;
  DeviateStream normals(-1);
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a over the bit patterns
  double sum = 0.0;
  double sum_sq = 0.0;
  for (int k = 0; k < kDraws; ++k) {
    float z = normals.gasdev();
    uint32_t bits = Bits(z);
    for (int byte = 0; byte < 4; ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xffu;
      hash *= 0x100000001b3u;
    }
    sum += z;
    sum_sq += static_cast<double>(z) * z;
  }
  // Every deviate, bit for bit: any slip in a rounding point shows here.
  EXPECT_EQ(hash, 0x5357a4fe4fbc9d2bu);
  EXPECT_EQ(normals.seed(), 866172024);
  // Mean 0.0011632 and deviation 1.0013218: within sampling error, whose
  // standard errors are 1/sqrt(200000) = 0.0022 for the mean and
  // 1/sqrt(400000) = 0.0016 for the deviation.
  double mean = sum / kDraws;
  double sd = std::sqrt(sum_sq / kDraws - mean * mean);
  EXPECT_NEAR(mean, 0.0, 0.0045);
  EXPECT_NEAR(sd, 1.0, 0.0032);
}

TEST(DeviateStreamTest, UniformDeviatesStayInsideTheOpenInterval) {
  DeviateStream uniforms(-12345);
  for (int k = 0; k < 200000; ++k) {
    float u = uniforms.ran1();
    ASSERT_GT(u, 0.0f) << k;
    ASSERT_LE(u, 0.99999988f) << k;
    ASSERT_GE(uniforms.seed(), 1) << k;
    ASSERT_LE(uniforms.seed(), 2147483646) << k;
  }
}

float Float(uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(GeneratorStepTest,
     BothFormsGiveTheResidueOfSixteenThousandEightHundredSeven) {
  // Around the ends of the state range and where Schrage's quotient steps.
  struct Case {
    int32_t state;
    int32_t next;
  };
  const Case cases[] = {
      {0, 0},
      {1, 16807},
      {16807, 282475249},
      {127772, 2147464004},
      {127773, 2147480811},  // quotient 1, remainder 0: M is added
      {127774, 13971},
      {1073741824, 1073750227},
      {1407677000, 1},  // 16807 times its inverse
      {2147483646, 2147466840},
      {2147483647, 0},  // the modulus itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    EXPECT_EQ(GeneratorStepSchrage(c.state), c.next);
    EXPECT_EQ(GeneratorStep(c.state), c.next);
  }
}

constexpr int32_t kModulus = 2147483647;
constexpr uint64_t kCycle = 2147483646;  // the states 1..2^31 - 2

TEST(AdvanceGeneratorStateTest, EqualsRepeatedSteps) {
  // Schrage's form as the reference, stepped one at a time; the ends of the
  // state range and the modulus included.
  const int32_t states[] = {0,      1,          2,          16807,
                            127773, 1043618065, 2147483646, kModulus};
  const uint64_t counts[] = {0, 1, 2, 3, 32, 33, 1000, 10000, 123457};
  for (int32_t state : states) {
    int32_t stepped = state;
    uint64_t taken = 0;
    for (uint64_t count : counts) {
      for (; taken < count; ++taken) stepped = GeneratorStepSchrage(stepped);
      EXPECT_EQ(AdvanceGeneratorState(state, count), stepped)
          << state << " advanced by " << count;
    }
  }
}

TEST(AdvanceGeneratorStateTest, KnownStatesAndTheCycle) {
  // The minimal standard generator's published check: 10000 steps from 1.
  EXPECT_EQ(AdvanceGeneratorState(1, 10000), 1043618065);
  // Half way round: 16807 is a primitive root, so a quadratic non-residue,
  // and by Euler's criterion its power (M - 1) / 2 is -1 modulo M.
  EXPECT_EQ(AdvanceGeneratorState(1, kCycle / 2), kModulus - 1);
  EXPECT_EQ(AdvanceGeneratorState(12345, kCycle / 2), kModulus - 12345);

  // The multiplier's order is the whole cycle: its power (M - 1) / q is not
  // 1 for any prime q dividing M - 1, so no shorter cycle exists.
  const uint64_t primes[] = {2, 3, 7, 11, 31, 151, 331};
  static_assert(2 * 3 * 3 * 7 * 11 * 31 * 151 * uint64_t{331} == kCycle);
  for (uint64_t q : primes) {
    EXPECT_NE(AdvanceGeneratorState(1, kCycle / q), 1) << q;
  }

  const int32_t states[] = {1, 2, 16807, 1043618065, 2147483646};
  const uint64_t big = (uint64_t{1} << 40) + 3;
  const uint64_t bigger = (uint64_t{1} << 63) - 7;
  for (int32_t state : states) {
    SCOPED_TRACE(state);
    EXPECT_EQ(AdvanceGeneratorState(state, kCycle), state);
    EXPECT_EQ(AdvanceGeneratorState(state, 5 * kCycle + 17),
              AdvanceGeneratorState(state, 17));
    EXPECT_EQ(AdvanceGeneratorState(state, big + bigger),
              AdvanceGeneratorState(AdvanceGeneratorState(state, big), bigger));
    // The largest count, as two halves.
    const int32_t far = AdvanceGeneratorState(state, UINT64_MAX);
    EXPECT_EQ(
        far, AdvanceGeneratorState(AdvanceGeneratorState(state, UINT64_MAX / 2),
                                   UINT64_MAX / 2 + 1));
    EXPECT_GE(far, 1);
    EXPECT_LE(far, kModulus - 1);
  }
}

TEST(DeviateStreamTest, CountsGeneratorStepsWithoutChangingTheStream) {
  // The count starts at 0, takes 32 for the table and one per uniform
  // deviate, however the deviates are asked for; the state word is then the
  // table's seed advanced by the count.
  for (int32_t word : {-1, 0, -14879452, -123456789, -2147483646}) {
    SCOPED_TRACE(word);
    DeviateStream stream(word);
    EXPECT_EQ(stream.generator_steps(), 0);
    stream.ran1();
    EXPECT_EQ(stream.generator_steps(), 33);
    int64_t uniforms = 1;
    for (int k = 0; k < 50; ++k) {
      DeviateStream twin = stream;  // counts its uniforms one by one
      float out[37];
      stream.gasdev();
      stream.NextNormals(out, 37);
      stream.NextPair();
      int32_t target = stream.seed();
      while (twin.seed() != target) {
        twin.ran1();
        ++uniforms;
      }
      ASSERT_EQ(stream.generator_steps(), 32 + uniforms) << k;
      ASSERT_EQ(stream.seed(), AdvanceGeneratorState(TableSeedOfStateWord(word),
                                                     stream.generator_steps()))
          << k;
    }
  }
  // The modulus seed: 33 steps to its 0.0, then 33 more from the second
  // seeding, which starts from 1.
  DeviateStream degenerate(-kModulus);
  degenerate.ran1();
  EXPECT_EQ(degenerate.generator_steps(), 33);
  degenerate.ran1();
  EXPECT_EQ(degenerate.generator_steps(), 66);
  EXPECT_EQ(degenerate.seed(), AdvanceGeneratorState(1, 33));
}

TEST(DeviateStreamTest, TableSeedIsTheStateWordsMagnitudeOrOne) {
  struct Case {
    int32_t word;
    int32_t table_seed;
  };
  const Case cases[] = {{-1, 1},
                        {-2, 2},
                        {-2147483646, 2147483646},
                        {-kModulus, kModulus},
                        {std::numeric_limits<int32_t>::min(), 1},
                        {0, 1},
                        {1, 1},
                        {kModulus, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(TableSeedOfStateWord(c.word), c.table_seed);
    // The first deviate leaves the 33rd state after the table's seed.
    DeviateStream stream(c.word);
    stream.ran1();
    EXPECT_EQ(stream.seed(), AdvanceGeneratorState(c.table_seed, 33));
  }
}

TEST(PolarArithmeticTest, CoordinateRoundsTwiceTheDeviateLessOneOnce) {
  // Ties go to even; deviates below 2^-25 all give -1.
  struct Case {
    uint32_t u;
    uint32_t x;
  };
  const Case cases[] = {
      {0x00000000, 0xbf800000},  // 0 (the degenerate seed's deviate)
      {0x00000001, 0xbf800000},  // smallest subnormal
      {0x30000000, 0xbf800000},  // 2^-31, the smallest deviate
      {0x32800000, 0xbf800000},  // 2^-26: tie between -1 and -1 + 2^-24
      {0x33000000, 0xbf7fffff},  // 2^-25: -1 + 2^-24 exactly
      {0x33400000, 0xbf7ffffe},  // 3 * 2^-26: tie, goes to -1 + 2^-23
      {0x3e7ffffe, 0xbf000001},  // 1/4 - 2^-25: -1/2 - 2^-24 exactly
      {0x3e7fffff, 0xbf000000},  // 1/4 - 2^-26: tie, goes to -1/2
      {0x3f000000, 0x00000000},  // 1/2: +0
      {0x3f400000, 0x3f000000},  // 3/4
      {0x3f7ffffe, 0x3f7ffffc},  // 0.99999988, the largest deviate
      {0x3f7fffff, 0x3f7ffffe},  // 1 - 2^-24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.u);
    EXPECT_EQ(Bits(PolarCoordinateExtended(Float(c.u))), c.x);
    EXPECT_EQ(Bits(PolarCoordinate(Float(c.u))), c.x);
  }
}

TEST(PolarArithmeticTest, RadiusSquaredIsTheExactSumRoundedOnce) {
  // The first three pairs are ones where rounding each square to single
  // before adding would come out one unit high.
  struct Case {
    uint32_t x;
    uint32_t y;
    uint32_t rsq;
  };
  const Case cases[] = {
      {0x3e7bb3e4, 0xbefa6c9e, 0x3e996b71},
      {0x3f583afc, 0x3d761630, 0x3f379025},
      {0xbd7d62e0, 0x3f3ca4e3, 0x3f0bfd64},
      {0x33800000, 0x00000000, 0x27800000},  // 2^-24, 0: the least, 2^-48
      {0x3f7ffffc, 0x3f7ffffc, 0x3ffffff8},  // largest, 1 - 2^-22: 2 - 2^-20
      {0xbf800000, 0x00000000, 0x3f800000},  // -1, 0: on the circle
      {0xbf800000, 0xbf800000, 0x40000000},  // -1, -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.x << " " << c.y);
    EXPECT_EQ(Bits(PolarRadiusSquaredExtended(Float(c.x), Float(c.y))), c.rsq);
    EXPECT_EQ(Bits(PolarRadiusSquared(Float(c.x), Float(c.y))), c.rsq);
  }
  // And over coordinates made from a long run of deviates.
  DeviateStream uniforms(-271828);
  for (int k = 0; k < 1000000; ++k) {
    float x = PolarCoordinate(uniforms.ran1());
    float y = PolarCoordinate(uniforms.ran1());
    ASSERT_EQ(Bits(PolarRadiusSquared(x, y)),
              Bits(PolarRadiusSquaredExtended(x, y)))
        << x << " " << y;
  }
}

TEST(PolarArithmeticTest, MidpointTestMeasuresUnitsOfDouble) {
  // Doubles in [1, 2) and [2^40, 2^41) whose 29 bits below single precision
  // are 2^28 + offset: within 8 units of a midpoint counts as near.
  struct Case {
    int64_t offset;
    bool near;
  };
  const Case cases[] = {{-(int64_t{1} << 28), false},
                        {-9, false},
                        {-8, true},
                        {0, true},
                        {8, true},
                        {9, false},
                        {(int64_t{1} << 28) - 1, false}};
  for (double binade : {1.0, 0x1p40}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << binade << " " << c.offset);
      double root = binade * (1.0 + ((int64_t{1} << 28) + c.offset) * 0x1p-52);
      EXPECT_EQ(NearSingleMidpoint(root), c.near);
    }
  }
  EXPECT_FALSE(NearSingleMidpoint(0.0));
}

TEST(PolarArithmeticTest, NormalFactorFallsBackWhereDoubleRoundsAstray) {
  // Logarithms one unit away from this machine's (as another maths library
  // may round them): the root formed in double lands beside a midpoint and
  // rounds to the wrong single. The reference value is the exact root
  // rounded to single.
  struct Case {
    uint32_t rsq;
    uint32_t log_rsq;
    uint32_t fac;
  };
  const Case cases[] = {{0x235ece71, 0xc21bd209, 0x4f1761b7},
                        {0x0d4b0dab, 0xc28b17c6, 0x5a53e0f1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rsq);
    float rsq = Float(c.rsq);
    float log_rsq = Float(c.log_rsq);
    double root = NormalFactorDouble(rsq, log_rsq);
    EXPECT_NE(Bits(static_cast<float>(root)), c.fac);
    EXPECT_TRUE(NearSingleMidpoint(root));
    EXPECT_EQ(Bits(NormalFactorExtended(rsq, log_rsq)), c.fac);
    EXPECT_EQ(Bits(NormalFactor(rsq, log_rsq)), c.fac);
  }
}

TEST(PolarArithmeticTest, NormalFactorMatchesTheReferenceForAnyLogarithm) {
  // Radii anywhere in (0, 1) with logarithms not tied to the maths library:
  // the bound behind the fallback does not depend on them.
  std::mt19937 bits(20240611);
  std::uniform_int_distribution<uint32_t> radius(1, 0x3f7fffff);
  std::uniform_int_distribution<uint32_t> logarithm(0x80000001, 0xc2d00000);
  for (int k = 0; k < 2000000; ++k) {
    float rsq = Float(radius(bits));
    float log_rsq = Float(logarithm(bits));  // in [-104, 0)
    ASSERT_EQ(Bits(NormalFactor(rsq, log_rsq)),
              Bits(NormalFactorExtended(rsq, log_rsq)))
        << std::hex << Bits(rsq) << " " << Bits(log_rsq);
  }
}

TEST(PolarArithmeticTest, PolarNormalsMatchTheExtendedForm) {
  for (int32_t seed : {-1, -99991, -2147483646}) {
    SCOPED_TRACE(seed);
    DeviateStream stream(seed);
    for (int k = 0; k < 100000; ++k) {
      PolarPair pair = stream.NextPair();
      float first, second, first_ref, second_ref;
      DeviateStream::PolarNormals(pair, first, second);
      PolarNormalsExtended(pair, first_ref, second_ref);
      ASSERT_EQ(Bits(first), Bits(first_ref)) << k;
      ASSERT_EQ(Bits(second), Bits(second_ref)) << k;
    }
  }
}

// State words for the stream-level comparisons, the degenerate one included.
constexpr int32_t kSeeds[] = {-1,          0,
                              -2147483647, -14879452,
                              -123456789,  std::numeric_limits<int32_t>::min()};

TEST(DeviateStreamPairsTest, PairsAndTheirNormalsAreWhatGasdevHandsOut) {
  for (int32_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    DeviateStream pairs(seed);
    DeviateStream normals(seed);
    for (int k = 0; k < 5000; ++k) {
      PolarPair pair = pairs.NextPair();
      ASSERT_GT(pair.rsq, 0.0f);
      ASSERT_LT(pair.rsq, 1.0f);
      float first, second;
      DeviateStream::PolarNormals(pair, first, second);
      ASSERT_EQ(Bits(first), Bits(normals.gasdev())) << k;
      ASSERT_EQ(Bits(second), Bits(normals.gasdev())) << k;
      ASSERT_EQ(pairs.seed(), normals.seed()) << k;
    }
  }
}

TEST(DeviateStreamPairsTest, NextPairLeavesTheHeldDeviateAlone) {
  DeviateStream stream(-1);
  EXPECT_EQ(Bits(stream.gasdev()), 0xbf80e66au);  // -1.0070317; holds 1.5461428
  PolarPair pair = stream.NextPair();  // the pair of 0.1803650, -0.3883208
  float first, second;
  DeviateStream::PolarNormals(pair, first, second);
  EXPECT_EQ(Bits(first), 0x3e38b199u);
  EXPECT_EQ(Bits(second), 0xbec6d1fcu);
  EXPECT_EQ(Bits(stream.gasdev()), 0x3fc5e802u);  // the held 1.5461428
}

TEST(DeviateStreamPairsTest, BulkFillsGiveTheGasdevStreamAcrossHeldDeviates) {
  // Odd and even lengths in turn, so fills start and end both with and
  // without a held deviate; single gasdev calls in between.
  const size_t lengths[] = {0, 1, 1, 2, 3, 0, 4, 5, 7, 1, 64, 33, 2, 1000};
  for (int32_t seed : kSeeds) {
    SCOPED_TRACE(seed);
    DeviateStream bulk(seed);
    DeviateStream reference(seed);
    std::vector<float> out;
    int drawn = 0;
    for (int round = 0; round < 3; ++round) {
      for (size_t n : lengths) {
        out.assign(n + 1, 99.0f);  // the slot past the end stays untouched
        bulk.NextNormals(out.data(), n);
        for (size_t k = 0; k < n; ++k, ++drawn) {
          ASSERT_EQ(Bits(out[k]), Bits(reference.gasdev())) << drawn;
        }
        ASSERT_EQ(out[n], 99.0f);
        ASSERT_EQ(Bits(bulk.gasdev()), Bits(reference.gasdev())) << drawn;
        ++drawn;
        ASSERT_EQ(bulk.seed(), reference.seed()) << drawn;
      }
    }
  }
  // The first four deviates of state word -1, in one fill.
  DeviateStream stream(-1);
  float four[4];
  stream.NextNormals(four, 4);
  EXPECT_EQ(Bits(four[0]), 0xbf80e66au);
  EXPECT_EQ(Bits(four[1]), 0x3fc5e802u);
  EXPECT_EQ(Bits(four[2]), 0x3e38b199u);
  EXPECT_EQ(Bits(four[3]), 0xbec6d1fcu);
}

}  // namespace
}  // namespace kestrune
