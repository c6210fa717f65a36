/*
 * Checks SummaryLines on analyses built by hand. The cases are the headline line with intervals
 * and the report's interpolated rates, the line on realisations without a rate, and the empty
 * result for an analysis whose rates are not ranked. Every check expects plain ASCII, with "+/-"
 * for the plus-minus sign.
 */
#include "outputs/summary_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {
namespace {

// The analysis of a run of 1000 realisations with the headline rates
// given.
RunAnalysis Analysis(double p90, double p50, double p10,
                     std::optional<QuantileInterval> interval) {
  RunAnalysis a;
  a.realisations = 1000;
  // No realisation lacks a rate here, so these analyses give no such line unless a test replaces
  // this figure.
  a.no_rate = FigureProportion(0, 1000);
  a.rates.p90.value = p90;
  a.rates.p50.value = p50;
  a.rates.p50.interval = interval;
  a.rates.p10.value = p10;
  a.precision.wanted_half_width = 0.001;
  a.precision.p50_half_width = 0.0018;
  // Truncated to 3,180 and rounded up, this gives the "about 3,200" expected in the first test.
  a.precision.realisations_needed = 3180.6;
  a.precision.resolution = 0.0001;
  return a;
}

TEST(SummaryLinesTest, HeadlineRatesAndPrecisionInAscii) {
  const QuantileInterval interval{0.1113, 0.1149, {}};
  RunAnalysis a = Analysis(0.0962, 0.1130, 0.1352, interval);
  ReportFigures report;
  // A positive width lets the report's rates into the first line.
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
  // A P90 of negative infinity is written "below any rate", and having no P50 interval drops "with
  // 95 % intervals" from the heading.
  RunAnalysis a = Analysis(-std::numeric_limits<double>::infinity(), 0.11, 0.13,
                           std::nullopt);
  a.no_rate = FigureProportion(120, 1000);
  std::vector<std::string> lines = SummaryLines(a, nullptr);
  // Three lines are expected: the rates, the realisations without a rate, and the precision
  // sentence.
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
  // Setting ranked to false is enough to empty the result, whatever else the analysis holds.
  a.ranked = false;
  EXPECT_EQ(SummaryLines(a, nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrune
