/*
 * Tests npv, IntPower and DiscountPowers bit for bit. Floats are compared as bit patterns through
 * Bits, and long doubles through SameBits on the ten bytes of the 80-bit format, so a one-ulp
 * rounding difference fails. The cases cover empty records, the undiscounted first year and years
 * beyond nyear. They also cover a sixty-year record at several rates, per-year rounding of the
 * sum, and rates at and below -1.
 */
#include "economics/cash_flow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "economics/cash_flow_testutil.h"

namespace kestrune {
namespace {

bool SameBits(long double a, long double b) {
  // The 80-bit format occupies the first ten bytes.
  return std::memcmp(&a, &b, 10) == 0;
}

TEST(NpvTest, NoYearsIsZeroAtEveryRate) {
  CashFlow block1 = Flow({-10.0f, 3.0f, 3.0f});
  // Zero and negative counts both give +0.0 at every rate, even at -1, where a discounted year
  // would divide by zero.
  for (int32_t nyear : {0, -1, -60}) {
    block1.nyear = nyear;
    for (float rate : {0.0f, 0.1f, -1.0f, 7.5f}) {
      EXPECT_EQ(Bits(npv(block1, rate)), Bits(0.0f)) << nyear << " " << rate;
    }
  }
}

TEST(NpvTest, FirstYearIsNeverDiscounted) {
  CashFlow block1 = Flow({-12.75f, 99.0f});
  block1.nyear = 1;
  // Year 1 is divided by power(0), exactly 1 for any base, including 0 at a rate of -1 and the
  // huge base at 1e30.
  for (float rate : {0.0f, 0.1f, 3.0f, -0.5f, -1.0f, -2.0f, 1e30f}) {
    EXPECT_EQ(npv(block1, rate), -12.75f) << rate;
  }
}

TEST(NpvTest, TenInvestedThreeReturnedForFiveYears) {
  CashFlow block1 = Flow({-10.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f});
  // At rate 0 every factor is 1: -10 + 5 * 3 = 5 exactly.
  EXPECT_EQ(npv(block1, 0.0f), 5.0f);
  EXPECT_EQ(Bits(npv(block1, 0.1f)), 0x3fafa978u);  // 1.3723593
  EXPECT_EQ(npv(block1, 0.1f), 1.3723593f);
  // Years beyond nyear do not count.
  block1.cf[6] = 1000.0f;
  block1.cf[59] = -1000.0f;
  EXPECT_EQ(Bits(npv(block1, 0.1f)), 0x3fafa978u);
}

TEST(NpvTest, SixtyYearsAtSeveralRates) {
  CashFlow block1;
  block1.nyear = 60;
  for (int y = 0; y < 60; ++y) block1.cf[y] = 12.5f;
  block1.cf[0] = -50.0f;
  block1.cf[1] = -80.0f;
  block1.cf[2] = -40.0f;
  struct Case {
    float rate;
    uint32_t bits;
  };
  // At rate 0: -50 - 80 - 40 + 57 * 12.5 = -170 + 712.5 = 542.5.
  const Case cases[] = {{0.0f, 0x4407a000},    // 542.5
                        {0.07f, 0xc0e0f752},   // -7.0301905
                        {0.15f, 0xc2ada443},   // -86.820824
                        {0.3f, 0xc2dd1ac5},    // -110.55228
                        {-0.05f, 0x4592dd78},  // 4699.6836
                        // Quotients and sums formed in double instead of
                        // extended precision end one ulp lower here.
                        {std::bit_cast<float>(0x3cd572e0u),  // 0.026055753
                         0x43388b76}};                       // 184.54477
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(npv(block1, c.rate)), c.bits) << c.rate;
  }
}

TEST(NpvTest, RunningSumIsRoundedEveryYear) {
  CashFlow tenths;
  tenths.nyear = 60;
  tenths.cf.fill(0.1f);
  // Sixty tenths summed in single precision year by year, not 6.0.
  EXPECT_EQ(Bits(npv(tenths, 0.0f)), 0x40bffff9u);   // 5.9999967
  EXPECT_EQ(Bits(npv(tenths, 0.07f)), 0x3fc047ceu);  // 1.5021913
}

TEST(NpvTest, RatesOfMinusOneAndBelow) {
  const float inf = std::numeric_limits<float>::infinity();
  // A base of 0: year 1 counts once, every later year divides by zero.
  EXPECT_EQ(npv(Flow({1.0f, 2.0f}), -1.0f), inf);
  EXPECT_EQ(npv(Flow({1.0f, -2.0f}), -1.0f), -inf);
  EXPECT_TRUE(std::isnan(npv(Flow({1.0f, 0.0f}), -1.0f)));
  EXPECT_TRUE(std::isnan(npv(Flow({1.0f, -2.0f, 2.0f}), -1.0f)));
  // A base of -1 alternates the signs of the discount factors.
  EXPECT_EQ(npv(Flow({1.0f, 1.0f, 1.0f}), -2.0f), 1.0f);
  EXPECT_EQ(npv(Flow({5.0f, 1.0f, 1.0f, 1.0f}), -2.0f), 4.0f);
}

TEST(DiscountPowersTest, MatchesIntPowerForEveryExponent) {
  // The bases include signed zeros, ±1, values one ulp either side of 1, huge and tiny values and
  // the smallest denormal. These are where overflow, underflow or a different order of
  // multiplications would show in the bits.
  std::vector<float> bases = {0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              1.1f,
                              1.26f,
                              0.84f,
                              2.6f,
                              1.0f + 0x1p-23f,
                              1.0f - 0x1p-24f,
                              1e-20f,
                              3.0e38f,
                              -0.5f,
                              -1.6f,
                              std::numeric_limits<float>::denorm_min()};
  // Adds 4000 bases, spread over (1, 2.462] above and [0.066, 1) below.
  for (int k = 1; k <= 2000; ++k) {
    bases.push_back(1.0f + static_cast<float>(k) * 0.000731f);
    bases.push_back(1.0f - static_cast<float>(k) * 0.000467f);
  }
  for (float base : bases) {
    DiscountPowers power(base);
    // Every exponent the class accepts, 0 through 63, must match IntPower to the bit.
    for (int e = 0; e < 64; ++e) {
      ASSERT_TRUE(SameBits(power(e), IntPower(base, e)))
          << "base " << base << " exponent " << e;
    }
    EXPECT_EQ(power(0), 1.0L);
  }
}

TEST(IntPowerTest, RepeatedSquaring) {
  EXPECT_EQ(IntPower(1.5L, 0), 1.0L);
  EXPECT_EQ(IntPower(0.0L, 0), 1.0L);
  // At t = 0 the loop never runs, so even NaN gives exactly 1.
  EXPECT_EQ(IntPower(std::nanl(""), 0), 1.0L);
  EXPECT_EQ(IntPower(1.5L, 1), 1.5L);
  EXPECT_EQ(IntPower(1.5L, 5), 7.59375L);
  // 2^62 fits the 64-bit significand, so it is exact.
  EXPECT_EQ(IntPower(2.0L, 62), 4611686018427387904.0L);
  // A negative exponent inverts x first: (1/2)^2 = 0.25.
  EXPECT_EQ(IntPower(2.0L, -2), 0.25L);
  EXPECT_EQ(IntPower(-2.0L, 3), -8.0L);
}

TEST(IntPowerTest, RoundsInExtendedPrecision) {
  // (1 + 2^-23)^3 = 1 + 3*2^-23 + 3*2^-46 + 2^-69: the last term is below
  // the 64-bit significand and is lost, the others are kept.
  long double x = 1.0L + std::ldexp(1.0L, -23);
  long double expected =
      1.0L + 3.0L * std::ldexp(1.0L, -23) + 3.0L * std::ldexp(1.0L, -46);
  EXPECT_EQ(IntPower(x, 3), expected);
}

}  // namespace
}  // namespace kestrune
