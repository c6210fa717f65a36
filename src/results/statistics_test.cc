#include "results/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace kestrune {
namespace {

// Rates of return of twenty realisations and their extremes: counted into
// five classes they give 1, 3, 8, 5 and 3 realisations.
const std::vector<float> kTwentyRates = {0.05f,  0.10f,  0.115f, 0.125f, 0.135f,
                                         0.14f,  0.145f, 0.15f,  0.155f, 0.16f,
                                         0.162f, 0.168f, 0.175f, 0.18f,  0.19f,
                                         0.2f,   0.205f, 0.22f,  0.235f, 0.25f};

TEST(FigureYearTest, MeanAndSampleSpread) {
  struct Case {
    std::vector<float> flows;
    float deduct;
    float mean;
    float spread;
  };
  const Case cases[] = {
      // Equal flows: a negative mean stays, the spread is 0.
      {{-5.0f, -5.0f, -5.0f, -5.0f}, 0.25f, -5.0f, 0.0f},
      // A positive mean of 8 loses a quarter; its spread is that of the
      // flows themselves, sqrt(8).
      {{6.0f, 10.0f}, 0.25f, 6.0f, 0x1.6a09e6p+1f},
      // A negative mean of -2 is not reduced.
      {{-1.0f, -3.0f}, 0.25f, -2.0f, 0x1.6a09e6p+0f},
      // A mean of exactly 0 is not reduced either.
      {{-1.0f, 1.0f}, 0.5f, 0.0f, 0x1.6a09e6p+0f},
      // The sum is kept in single precision in realisation order:
      // 2^24 + 1 + 1 stays 2^24, so the mean is 0 rather than 0.5, and the
      // squared deviations 2^48 + 1 + 1 + 2^48 sum to 2^49.
      {{16777216.0f, 1.0f, 1.0f, -16777216.0f}, 0.0f, 0.0f, 0x1.a20bd8p+23f},
      // The reduction is formed in long double: mean * (1 - 0.1f) rounded
      // once, one unit in the last place above the single-precision
      // product with 1 - 0.1f rounded first.
      {{0x1.000006p+0f, 0x1.000006p+0f}, 0.1f, 0x1.ccccd8p-1f, 0.0f},
  };
  for (const Case& c : cases) {
    YearFigures year = FigureYear(c.flows, c.deduct);
    EXPECT_EQ(year.mean, c.mean) << "flows[0] " << c.flows[0];
    EXPECT_EQ(year.spread, c.spread) << "flows[0] " << c.flows[0];
  }
}

TEST(FigureYearTest, OneRealisationHasNoSpread) {
  const float flow[] = {4.0f};
  YearFigures year = FigureYear(flow, 0.25f);
  EXPECT_EQ(year.mean, 3.0f);
  EXPECT_TRUE(std::isnan(year.spread));
}

TEST(SummariseTest, YearsTruncateTowardZero) {
  struct Case {
    float tcom;
    int32_t commissioning, first, second;
  };
  const Case cases[] = {
      {1.5f, 3, 10, 18},
      {0.999f, 2, 9, 17},
      {7.0f, 9, 16, 24},
      // Toward zero, not downward: INT(-10.5) is -10.
      {-10.5f, -8, -1, 7},
      {-0.5f, 2, 9, 17},
  };
  for (const Case& c : cases) {
    Summary s = Summarise(c.tcom);
    EXPECT_EQ(s.commissioning_year, c.commissioning) << c.tcom;
    EXPECT_EQ(s.first_makeup_year, c.first) << c.tcom;
    EXPECT_EQ(s.second_makeup_year, c.second) << c.tcom;
  }
}

TEST(HistogramTest, TwentyRatesInFiveClasses) {
  EXPECT_EQ(ClassWidth(0.05f, 0.25f, 5), 0x1.47ae14p-5f);  // 0.0399999991
  EXPECT_EQ(UpperBounds(0.05f, 0x1.47ae14p-5f, 5),
            (std::vector<float>{0x1.70a3d8p-4f, 0x1.0a3d7p-3f, 0x1.5c28f6p-3f,
                                0x1.ae147ap-3f, 0.25f}));

  Histogram h = BuildHistogram(kTwentyRates, 0.05f, 0.25f, 5);
  EXPECT_EQ(h.width, 0x1.47ae14p-5f);
  // 0.0700000077, 0.109999999, 0.150000006, 0.189999998, 0.230000004
  EXPECT_EQ(h.mid,
            (std::vector<float>{0x1.1eb854p-4f, 0x1.c28f5cp-4f, 0x1.333334p-3f,
                                0x1.851eb8p-3f, 0x1.d70a3ep-3f}));
  EXPECT_EQ(h.freq, (std::vector<int32_t>{1, 3, 8, 5, 3}));
  EXPECT_EQ(h.fmax, 8);
  EXPECT_EQ(h.cum, (std::vector<float>{1, 4, 12, 17, 20}));

  std::vector<float> exceedance;
  std::vector<int32_t> bars;
  for (size_t j = 0; j < 5; ++j) {
    exceedance.push_back(Exceedance(h.cum[j], 20));
    bars.push_back(BarLength(h.freq[j], h.fmax));
  }
  // 0.949999988, 0.800000012, 0.400000006, 0.150000006, 0
  EXPECT_EQ(exceedance,
            (std::vector<float>{0x1.e66666p-1f, 0x1.99999ap-1f, 0x1.99999ap-2f,
                                0x1.333334p-3f, 0.0f}));
  EXPECT_EQ(bars, (std::vector<int32_t>{7, 21, 58, 36, 21}));

  // P90 between classes 1 and 2, P50 between 2 and 3, P10 between 4 and 5.
  EXPECT_EQ(ThresholdRate(h.mid, exceedance, 0.9f), 0x1.555558p-4f);  // 0.0833
  EXPECT_EQ(ThresholdRate(h.mid, exceedance, 0.5f), 0x1.1eb852p-3f);  // 0.1400
  EXPECT_EQ(ThresholdRate(h.mid, exceedance, 0.1f), 0x1.a06d3ap-3f);  // 0.2033
}

TEST(HistogramTest, RateOnABoundBelongsToTheLowerClass) {
  // Width 0.25 and bounds 0.25, 0.5, 0.75, 1 are exact.
  const std::vector<float> bounds = UpperBounds(0.0f, 0.25f, 4);
  EXPECT_EQ(bounds, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(ClassOf(0.0f, bounds), 1);
  EXPECT_EQ(ClassOf(0.25f, bounds), 1);
  EXPECT_EQ(ClassOf(0x1.000002p-2f, bounds), 2);  // just above 0.25
  EXPECT_EQ(ClassOf(0.5f, bounds), 2);
  EXPECT_EQ(ClassOf(1.0f, bounds), 4);

  Histogram h = BuildHistogram(std::vector<float>{0.0f, 0.25f, 0.5f, 1.0f},
                               0.0f, 1.0f, 4);
  EXPECT_EQ(h.freq, (std::vector<int32_t>{2, 1, 0, 1}));
  EXPECT_EQ(h.fmax, 2);
}

TEST(HistogramTest, LargestRateAboveTheLastBoundIsCountedInTheLastClass) {
  // (0.12 - 0.05) / 2 is 0.0349999964 and 2 * width + 0.05 is 0.11999999,
  // just below the largest rate 0.12.
  const float width = ClassWidth(0.05f, 0.12f, 2);
  const std::vector<float> bounds = UpperBounds(0.05f, width, 2);
  ASSERT_LT(bounds[1], 0.12f);
  EXPECT_EQ(ClassOf(0.12f, bounds), 2);

  Histogram h =
      BuildHistogram(std::vector<float>{0.05f, 0.12f, 0.06f}, 0.05f, 0.12f, 2);
  EXPECT_EQ(h.freq, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(h.cum, (std::vector<float>{2, 3}));
  EXPECT_EQ(Exceedance(h.cum[1], 3), 0.0f);
}

TEST(HistogramTest, EqualRatesFallInTheFirstClass) {
  // Four equal rates, and a single realisation: the width is 0, every
  // bound and midpoint is the rate, and every threshold is met by class 1.
  for (const std::vector<float>& rates :
       {std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f}, std::vector<float>{0.1f}}) {
    const auto nreal = static_cast<int32_t>(rates.size());
    Histogram h = BuildHistogram(rates, 0.1f, 0.1f, 3);
    EXPECT_EQ(h.width, 0.0f);
    EXPECT_EQ(h.mid, (std::vector<float>{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(h.freq, (std::vector<int32_t>{nreal, 0, 0}));
    EXPECT_EQ(h.fmax, nreal);
    std::vector<float> exceedance;
    for (float cum : h.cum) exceedance.push_back(Exceedance(cum, nreal));
    EXPECT_EQ(exceedance, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    for (float threshold : {0.9f, 0.5f, 0.1f}) {
      EXPECT_EQ(ThresholdRate(h.mid, exceedance, threshold), 0.1f);
    }
  }
}

TEST(BarTest, LengthIsTruncatedShareOfFiftyEight) {
  struct Case {
    int32_t freq, fmax, nbar;
  };
  const Case cases[] = {
      {8, 8, 58},
      {1, 8, 7},
      {3, 8, 21},
      {5, 8, 36},
      {0, 8, 0},
      // Exact multiples: the long-double quotient decides (a double
      // quotient would give 30 for 15 of 29 and 30 for 31 of 58).
      {15, 29, 29},
      {31, 58, 31},
      {29, 58, 29},
      {1, 1, 58},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BarLength(c.freq, c.fmax), c.nbar) << c.freq << " of " << c.fmax;
  }
}

TEST(BarTest, AsterisksThenBlanksToFiftyEight) {
  EXPECT_EQ(Bar(0), std::string(58, ' '));
  EXPECT_EQ(Bar(7), "*******" + std::string(51, ' '));
  EXPECT_EQ(Bar(58), std::string(58, '*'));
}

TEST(ThresholdRateTest, InterpolationEnds) {
  const std::vector<float> mid = {0.1f, 0.2f, 0.3f};
  // A threshold equal to a class's exceedance gives its midpoint exactly.
  EXPECT_EQ(ThresholdRate(mid, std::vector<float>{0.75f, 0.5f, 0.0f}, 0.5f),
            0.2f);
  // ... also when the class after it is empty and shares its exceedance:
  // the first class at the threshold is taken, not the last.
  EXPECT_EQ(ThresholdRate(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f},
                          std::vector<float>{0.75f, 0.5f, 0.5f, 0.0f}, 0.5f),
            0.2f);
  // Halfway between 0.75 and 0.25: 0.2 - 0.1 * 0.25 / 0.5.
  EXPECT_EQ(ThresholdRate(mid, std::vector<float>{0.75f, 0.25f, 0.0f}, 0.5f),
            0.15f);
  // 0.15 - (0.15 - 0.11) * (0.9 - 0.4) / (1 - 0.4) formed in long double
  // and rounded once: 0.116666667, one unit in the last place below the
  // value rounded at every step.
  EXPECT_EQ(ThresholdRate(std::vector<float>{0.11f, 0.15f},
                          std::vector<float>{1.0f, 0.4f}, 0.9f),
            0x1.dddddep-4f);
  // Met by the first class: its midpoint.
  EXPECT_EQ(ThresholdRate(mid, std::vector<float>{0.4f, 0.1f, 0.0f}, 0.5f),
            0.1f);
  EXPECT_EQ(ThresholdRate(mid, std::vector<float>{0.9f, 0.1f, 0.0f}, 0.9f),
            0.1f);
  // Met by no class.
  EXPECT_TRUE(std::isnan(
      ThresholdRate(mid, std::vector<float>{0.99f, 0.95f, 0.92f}, 0.9f)));
}

}  // namespace
}  // namespace kestrune
