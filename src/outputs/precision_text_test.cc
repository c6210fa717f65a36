#include "outputs/precision_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(PrecisionSentenceTest, SaysHowWellP50IsKnown) {
  struct Case {
    int32_t realisations;
    std::optional<double> half_width;
    std::optional<int64_t> needed;
    double target;
    std::string sentence;
  };
  const Case cases[] = {
      {1000, 0.0008, 2560, 0.0005,
       "P50 is known to \u00b10.00080 (95 %); about 2,600 realisations "
       "would reach \u00b10.0005."},
      // The estimate is rounded up to two significant digits.
      {10000, 0.000834, 39713, 0.0005,
       "P50 is known to \u00b10.00083 (95 %); about 40,000 realisations "
       "would reach \u00b10.0005."},
      {1000, 0.0011, 1210, 0.001,
       "P50 is known to \u00b10.0011 (95 %); about 1,300 realisations would "
       "reach \u00b10.001."},
      {1000, 0.0004, 160, 0.001,
       "P50 is known to \u00b10.00040 (95 %); the 1,000 realisations of this "
       "run already reach \u00b10.001."},
      {1000, 0.0004, std::nullopt, 0.001,
       "P50 is known to \u00b10.00040 (95 %)."},
      {1, std::nullopt, std::nullopt, 0.001,
       "With 1 realisation P50 has no 95 % interval: there are too few "
       "realisations to bound it."},
      {2, std::nan(""), 5, 0.001,
       "With 2 realisations P50 has no 95 % interval: there are too few "
       "realisations to bound it."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        PrecisionSentence({c.realisations, c.half_width, c.target, c.needed}),
        c.sentence);
  }
}

// The rates are found to the solver's accuracy: no half-width is stated
// below it, and no number of realisations reaches a target below it.
TEST(PrecisionSentenceTest, TheSolversAccuracyIsAFloor) {
  P50Precision at_floor{1000000, 0.0001, 0.001, 4000, 0.0001, false};
  EXPECT_EQ(PrecisionSentence(at_floor),
            "P50 is known to \u00b10.00010 (95 %), the rates' own "
            "resolution: the solver finds each rate of return to that "
            "accuracy; the 1,000,000 realisations of this run already reach "
            "\u00b10.001.");
  P50Precision beyond{1000, 0.0018, 0.00001, std::nullopt, 0.0001, true};
  EXPECT_EQ(PrecisionSentence(beyond),
            "P50 is known to \u00b10.0018 (95 %); no number of realisations "
            "reaches \u00b10.00001, finer than the solver's accuracy of "
            "0.0001 (the project file's last record).");
}

// The analysis of a run of 1000 realisations with the headline rates
// given.
RunAnalysis Analysis(double p90, double p50, double p10,
                     std::optional<QuantileInterval> interval) {
  RunAnalysis a;
  a.realisations = 1000;
  a.no_rate = FigureProportion(0, 1000);
  a.rates.p90.value = p90;
  a.rates.p50.value = p50;
  a.rates.p50.interval = interval;
  a.rates.p10.value = p10;
  a.precision.wanted_half_width = 0.001;
  a.precision.p50_half_width = 0.0018;
  a.precision.realisations_needed = 3180.6;
  a.precision.resolution = 0.0001;
  return a;
}

TEST(SummaryLinesTest, HeadlineRatesAndPrecisionInAscii) {
  const QuantileInterval interval{0.1113, 0.1149, {}};
  RunAnalysis a = Analysis(0.0962, 0.1130, 0.1352, interval);
  ReportFigures report;
  report.width = 0.008f;
  report.p90 = 0.083f;
  report.p50 = 0.109f;
  report.p10 = 0.138f;
  EXPECT_EQ(
      SummaryLines(a, &report),
      (std::vector<std::string>{
          "Rate of return, sample quantiles of 1,000 realisations with 95 % "
          "intervals: P90 0.0962, P50 0.1130 (0.1113 to 0.1149), P10 0.1352. "
          "The report's 0.083 0.109 0.138 are interpolated in its classes, "
          "about half a class lower.",
          "P50 is known to +/-0.0018 (95 %); about 3,200 realisations would "
          "reach +/-0.001. The intervals hold for the one well field this run "
          "drew; --fields includes the variation between well fields."}));
}

TEST(SummaryLinesTest, RealisationsWithoutARate) {
  RunAnalysis a = Analysis(-std::numeric_limits<double>::infinity(), 0.11, 0.13,
                           std::nullopt);
  a.no_rate = FigureProportion(120, 1000);
  std::vector<std::string> lines = SummaryLines(a, nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "Rate of return, sample quantiles of 1,000 realisations: P90 "
            "below any rate, P50 0.1100, P10 0.1300.");
  // The exact interval of 120 in 1000: 0.1005 to 0.1417.
  EXPECT_EQ(lines[1],
            "120 of 1,000 realisations (12 %, 95 % 10 to 14 %) have no rate "
            "of return in the interval: counted as below any rate.");
}

TEST(SummaryLinesTest, NothingWithoutAnOrderOfRates) {
  RunAnalysis a;
  a.ranked = false;
  EXPECT_EQ(SummaryLines(a, nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrune
