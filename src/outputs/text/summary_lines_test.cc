/*
 * Checks SummaryLines and FieldLines against their whole expected text. Analysis builds a
 * 1000-realisation run with no realisation lacking a rate and with fixed precision figures, and
 * each test changes only what it is about. The runs carry no decision figures, so no value or
 * hurdle lines appear.
 */
#include "outputs/text/summary_lines.h"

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
  a.no_rate = FigureProportion(0, 1000);
  a.rates.p90.value = p90;
  a.rates.p50.value = p50;
  a.rates.p50.interval = interval;
  a.rates.p10.value = p10;
  a.precision.wanted_half_width = 0.001;
  a.precision.p50_half_width = 0.0018;
  // 3180.6 realisations needed shows as "about 3,200", rounded up to two significant digits.
  a.precision.realisations_needed = 3180.6;
  a.precision.resolution = 0.0001;
  return a;
}

// Two lines are expected. The first is the rates line with the report's figures, shown because the
// width 0.008 is positive. The second is the precision sentence in ASCII followed by the one-field
// sentence, as the analysis sets no field count.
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
  // A P90 of minus infinity is spoken as below any rate. With no P50 interval, the header drops
  // "with 95 % intervals".
  RunAnalysis a = Analysis(-std::numeric_limits<double>::infinity(), 0.11, 0.13,
                           std::nullopt);
  a.no_rate = FigureProportion(120, 1000);
  std::vector<std::string> lines = SummaryLines(a, nullptr);
  // Three lines are expected: the rates, the 120 realisations without a rate, and the precision.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "Rate of return, sample quantiles of 1,000 realisations: P90 "
            "below any rate, P50 0.1100, P10 0.1300.");
  // The exact interval of 120 in 1000: 0.1005 to 0.1417.
  EXPECT_EQ(lines[1],
            "120 of 1,000 realisations (12 %, 95 % 10 to 14 %) have no rate "
            "of return in the interval: counted as below any rate.");
}

// A study over fields: the rates line counts the fields, the fields' lines
// give their wells, their own P50s and the variance between them.
TEST(SummaryLinesTest, StudyOverFields) {
  RunAnalysis a = Analysis(0.0871, 0.1130, 0.1417, std::nullopt);
  a.realisations = 6000;
  a.precision.fields = 3;
  EXPECT_EQ(SummaryLines(a, nullptr)[0],
            "Rate of return, sample quantiles of 6,000 realisations in 3 well "
            "fields: P90 0.0871, P50 0.1130, P10 0.1417.");
  FieldsAnalysis f;
  // Wells 14, 12 and 15 give "12 to 15", and the P50s span 0.1102 to 0.1199 whatever the row
  // order.
  for (auto [wells, p50] :
       {std::pair{14, 0.1181}, {12, 0.1102}, {15, 0.1199}}) {
    FieldRow row;
    row.production_wells = wells;
    row.realisations = 2000;
    row.p50.value = p50;
    f.rows.push_back(row);
  }
  VarianceSplit rate;
  // 0.384 reads "38 %" while 0.05 reads "5.0 %", as the expected texts show.
  rate.share = 0.384;
  f.rate_split = rate;
  EXPECT_EQ(FieldLines(f),
            (std::vector<std::string>{
                "Well fields: 3, each followed by 2,000 realisations; 12 to 15 "
                "production wells; the fields' own P50s of the rate of return "
                "from 0.1102 to 0.1199.",
                "38 % of the variance of the rate of return lies between the "
                "fields."}));
  VarianceSplit npv;
  npv.share = 0.05;
  f.npv_split = npv;
  // With the rate split removed, the line starts with the capitalised cannot-be-told text and
  // still adds the NPV split.
  f.rate_split.reset();
  EXPECT_EQ(FieldLines(f)[1],
            "The share of the rate of return's variance between the fields "
            "cannot be told; 5.0 % of the variance of NPV lies between the "
            "fields.");
}

TEST(SummaryLinesTest, NothingWithoutAnOrderOfRates) {
  RunAnalysis a;
  a.ranked = false;
  EXPECT_EQ(SummaryLines(a, nullptr), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrune
