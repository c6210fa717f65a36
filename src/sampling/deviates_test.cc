#include "sampling/deviates.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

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

}  // namespace
}  // namespace kestrune
