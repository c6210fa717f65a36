/*
 * Checks the figure wording against fixed cases: report rounding, including ties, negative zero
 * and NaN, then signs, plural counts, rates as percentages and shares just short of one. The
 * table-driven loops stream the input value, so a failure shows which case broke.
 */
#include "outputs/text/figure_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kestrune {
namespace {

TEST(FigureTextTest, ReportNumbersRoundAsTheReport) {
  struct Case {
    float value;
    int decimals;
    std::string text;
  };
  const Case cases[] = {
      {0.0833f, 3, "0.083"},
      // An exact tie goes to the even digit.
      {150.25f, 1, "150.2"},
      {-12.345f, 2, "-12.35"},
      {-0.0f, 2, "-0.00"},
      {std::nanf(""), 2, "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportNumber(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(FigureTextTest, SignedNumbersAndRealisations) {
  EXPECT_EQ(SignedNumber(0.6, 2), "+0.60");
  EXPECT_EQ(SignedNumber(-0.9, 2), "-0.90");
  EXPECT_EQ(SignedNumber(0.0, 2), "0.00");
  // 0.004 rounds to "0.00", so it gets no "+"; -0.004 keeps its "-".
  EXPECT_EQ(SignedNumber(0.004, 2), "0.00");
  EXPECT_EQ(SignedNumber(-0.004, 2), "-0.00");
  EXPECT_EQ(RealisationsText(1), "1 realisation");
  // Zero takes the plural, like every count but one.
  EXPECT_EQ(RealisationsText(0), "0 realisations");
  EXPECT_EQ(RealisationsText(1000), "1,000 realisations");
}

TEST(FigureTextTest, RatesAsPercentages) {
  // 100 * 0.1 is 10.000000000000002 in double.
  EXPECT_EQ(RatePercent(0.1), "10 %");
  EXPECT_EQ(RatePercent(0.075), "7.5 %");
  EXPECT_EQ(RatePercent(0.0825), "8.25 %");
  EXPECT_EQ(RatePercent(0), "0 %");
  EXPECT_EQ(RatePercent(-0.02), "-2 %");
  EXPECT_EQ(RatePercent(1.5), "150 %");
}

// Two significant digits, but a share just short of all never shows as
// 100 %: the interval of 1000 in 1000 starts at 99.63 %, not at 100 %.
TEST(FigureTextTest, PercentDigits) {
  // 0.006 keeps its trailing zero as "0.60" to show two digits. 1.0 is exactly 100, outside the
  // open range below 100, so it stays "100". 0.996 gives 2 decimals, "99.60".
  const std::pair<double, const char*> cases[] = {
      {0.27, "27"},     {0.017, "1.7"},        {0.006, "0.60"},
      {0.0, "0"},       {1.0, "100"},          {0.99632, "99.63"},
      {0.996, "99.60"}, {0.999963, "99.9963"}, {0.5, "50"},
  };
  for (const auto& [share, text] : cases) {
    EXPECT_EQ(PercentDigits(share), text) << share;
  }
  EXPECT_EQ(PercentText(0.99632), "99.63 %");
}

}  // namespace
}  // namespace kestrune
