/*
 * Pins the time-axis helpers case by case: truncation and its out-of-range value, the signed year
 * fraction, wrapping year arithmetic, single-precision bookings, and the report for a year outside
 * the record.
 */
#include "model/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "textio/program_end.h"

namespace kestrune {
namespace {

// -2147483648.0f fits an int32_t, yet the magnitude test rejects it before conversion, so its
// INT32_MIN comes from the saturation branch.
TEST(IntTest, TruncatesTowardZeroAndSaturatesToIndefinite) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float t;
    int32_t expected;
  };
  const Case cases[] = {
      {0.0f, 0},
      {-0.0f, 0},
      {2.0f, 2},
      {2.99f, 2},
      {-0.5f, 0},
      {-1.5f, -1},
      {2147483520.0f, 2147483520},  // largest float below 2^31
      {-2147483520.0f, -2147483520},
      {2147483648.0f, INT32_MIN},
      {-2147483648.0f, INT32_MIN},
      {1e20f, INT32_MIN},
      {kInf, INT32_MIN},
      {-kInf, INT32_MIN},
      {kNaN, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Int(c.t), c.expected) << c.t;
}

TEST(YearFractionTest, PartOfTheYearPassedWithTheSignOfTheTime) {
  EXPECT_EQ(YearFraction(5.25f), 0.25f);
  EXPECT_EQ(YearFraction(3.0f), 0.0f);
  EXPECT_EQ(YearFraction(0.4f), 0.4f);
  // Int(-1.5f) is -1, so the fraction is -1.5 - (-1) = -0.5.
  EXPECT_EQ(YearFraction(-1.5f), -0.5f);
}

TEST(YearArithmeticTest, WrapsInsteadOfOverflowing) {
  EXPECT_EQ(AddYears(5, 20), 25);
  // INT32_MAX + 1 is formed in 64 bits as 2^31, which converts to INT32_MIN.
  EXPECT_EQ(AddYears(INT32_MAX, 1), INT32_MIN);
  // -2^31 - 3 plus 2^32 gives 2147483645.
  EXPECT_EQ(SubYears(INT32_MIN, 3), 2147483645);
  EXPECT_EQ(SubYears(INT32_MIN, -1), -2147483647);
}

TEST(BookAmountTest, AddsAndRoundsToSinglePrecision) {
  CashFlow block1;
  BookAmount(block1, 1, -2.5f, 1);
  BookAmount(block1, 1, 1.0f, 1);
  // Year 60 is the last one BookAmount accepts.
  BookAmount(block1, 60, 7.0f, 1);
  EXPECT_EQ(block1.cf[0], -1.5f);
  EXPECT_EQ(block1.cf[59], 7.0f);
  // 1 + 2^-24 lies halfway between two floats and rounds to the even one.
  block1.cf[1] = 1.0f;
  BookAmount(block1, 2, std::ldexp(1.0f, -24), 1);
  EXPECT_EQ(block1.cf[1], 1.0f);
  // 1 + 3*2^-25 is three quarters of the way to the next float.
  BookAmount(block1, 2, 3.0f * std::ldexp(1.0f, -25), 1);
  EXPECT_EQ(block1.cf[1], 1.0f + std::ldexp(1.0f, -23));
}

TEST(BookAmountTest, YearOutsideTheRecordEndsTheRun) {
  struct Case {
    int32_t year;
    int32_t ireal;
    const char* message;
  };
  // Both edges of the record and a large negative year, whose sign must appear in the message.
  const Case cases[] = {
      {0, 1, "Cash flow year 0 is outside 1 to 60 in realisation 1"},
      {61, 12, "Cash flow year 61 is outside 1 to 60 in realisation 12"},
      {-2147483647, 3,
       "Cash flow year -2147483647 is outside 1 to 60 in realisation 3"},
  };
  for (const Case& c : cases) {
    CashFlow block1;
    try {
      BookAmount(block1, c.year, 1.0f, c.ireal);
      ADD_FAILURE() << "year " << c.year << " was booked";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
      EXPECT_EQ(end.locus().form, Locus::Form::kNone);
      EXPECT_EQ(end.message(), c.message);
      // A run-time error report carries exit status 2.
      EXPECT_EQ(end.ExitStatus(), 2);
    }
    // The range check comes before the write, so a rejected booking leaves every entry at zero.
    for (float v : block1.cf) EXPECT_EQ(v, 0.0f);
  }
}

}  // namespace
}  // namespace kestrune
