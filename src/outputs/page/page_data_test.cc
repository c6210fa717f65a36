/*
 * Checks PageDataOf against fixture studies of the example project run with nreal=200 and seed 7.
 * The first study spans three fields. Its test checks that field rows match the fields analysis,
 * that the pooled rate curve has the expected shape, and that the NPV curve equals one built from
 * StudyNpv. It also checks that no text report figures appear and that the precision trace and
 * sentence speak in fields. The second study is a single field; its test checks that the text
 * report's figures are kept and that the sentence says its intervals hold for that field.
 */
#include "outputs/page/page_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "analysis/exceedance.h"
#include "outputs/text/precision_text.h"
#include "study/comparison.h"
#include "study/study_fixtures_testutil.h"

namespace kestrune {
namespace {

std::string Example() {
  return std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat";
}

// The size check comes first, so the compare offset never goes below zero.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(PageDataTest, AStudyOverFieldsCarriesItsFieldsAndNoReport) {
  const StudyResults results =
      FixtureStudy(Example(), FixtureInputs(Example(), {"nreal=200"}), 7, 3);
  const PageData page = PageDataOf(results, "test");
  EXPECT_EQ(page.realisations, 600);
  ASSERT_TRUE(page.fields.has_value());
  const FieldsData& f = *page.fields;
  EXPECT_EQ(f.realisations_per_field, 200);
  ASSERT_EQ(f.rows.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const FieldRow& row = results.fields_analysis->rows[k];
    const FieldData& field = f.rows[k];
    EXPECT_EQ(field.field, static_cast<int32_t>(k + 1));
    EXPECT_EQ(field.seed, results.study.fields[k].seed);
    EXPECT_EQ(field.production_wells, results.study.fields[k].run.field.nprod);
    EXPECT_EQ(field.reinjection_wells, row.reinjection_wells);
    EXPECT_EQ(field.output_mw, row.output_mw);
    EXPECT_EQ(field.realisations, 200);
    EXPECT_EQ(field.p50.value, row.p50.value);
    EXPECT_EQ(field.percentiles, row.percentiles);
  }
  // The pooled curve of all 600 rates: from every realisation at or above
  // the lowest to none above the highest, each share a whole count of 600.
  ASSERT_GE(f.pooled_rates.size(), 2u);
  EXPECT_EQ(f.pooled_rates.front().at_or_above, 1.0);
  EXPECT_EQ(f.pooled_rates.back().above, 0.0);
  for (size_t i = 0; i < f.pooled_rates.size(); ++i) {
    const ExceedancePoint& p = f.pooled_rates[i];
    // Each share is a whole count of the 600 realisations, so share × 600 must be an integer, e.g.
    // 0.25 × 600 = 150.
    const double count = p.above * 600;
    EXPECT_NEAR(count, std::round(count), 1e-9) << i;
    if (i > 0) {
      // The curve's values rise strictly from one point to the next.
      EXPECT_GT(p.value, f.pooled_rates[i - 1].value) << i;
    }
  }
  // The pooled P50 is where the curve crosses one half.
  const double p50 = page.rates[1].value;
  EXPECT_EQ(p50, results.analysis().rates.p50.value);
  for (const ExceedancePoint& p : f.pooled_rates) {
    // Below the P50 more than half lie strictly above it; past the P50 at most half lie at or
    // above it.
    if (p.value < p50) {
      EXPECT_GT(p.above, 0.5);
    } else if (p.value > p50) {
      EXPECT_LE(p.at_or_above, 0.5);
    }
  }
  // The NPV's curve is of every field's realisations too.
  ASSERT_TRUE(page.decision.has_value());
  const std::vector<ExceedanceStep> npv =
      ExceedanceCurve(StudyNpv(results.study), kExceedancePoints);
  ASSERT_EQ(page.decision->npv_exceedance.size(), npv.size());
  for (size_t i = 0; i < npv.size(); ++i) {
    EXPECT_EQ(page.decision->npv_exceedance[i].value, npv[i].value) << i;
    EXPECT_EQ(page.decision->npv_exceedance[i].above, npv[i].above) << i;
  }
  ASSERT_TRUE(f.rate_split.has_value());
  EXPECT_EQ(f.rate_split->share, results.fields_analysis->rate_split->share);
  ASSERT_TRUE(f.npv_split.has_value());
  // The text report's figures belong to one field: none of them.
  EXPECT_TRUE(page.rate_classes.empty());
  EXPECT_FALSE(page.report_rates.has_value());
  EXPECT_FALSE(page.last_realisation.has_value());
  for (const YearData& y : page.years) EXPECT_FALSE(y.report_mean.has_value());
  // The trace runs over fields; P50's precision is told in fields.
  ASSERT_TRUE(page.precision.has_value());
  // Two checkpoints, after two fields and after three; the first holds 2 × 200 = 400 realisations.
  ASSERT_EQ(page.precision->trace.size(), 2u);
  EXPECT_EQ(page.precision->trace[0].fields, 2);
  EXPECT_EQ(page.precision->trace[0].realisations, 400);
  EXPECT_EQ(page.precision->trace[1].fields, 3);
  const std::string& sentence = page.precision->sentence;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      sentence, m,
      std::regex("^P50 is known to \u00b1[0-9.]+ \\(95 %\\); about ([0-9,]+) "
                 "well fields of 200 realisations would reach \u00b10.001\\. "
                 "The intervals are pooled over the 3 well fields of this "
                 "study and treat the fields as independent clusters of "
                 "realisations\\.$")))
      << sentence;
  // An estimate, rounded up to two significant digits.
  const std::string digits =
      std::regex_replace(std::string(m[1]), std::regex(","), "");
  // Every digit after the first two must be 0: "5300" passes and "5310" fails.
  EXPECT_EQ(digits.find_first_not_of('0', 2), std::string::npos) << digits;
  // Rounding up to two significant digits never lowers the estimate and raises it by less than
  // about 10 %.
  EXPECT_GE(std::stod(digits), *results.analysis().precision.fields_needed);
  EXPECT_LT(std::stod(digits),
            *results.analysis().precision.fields_needed * 1.1 + 1);
  ASSERT_TRUE(page.inputs.has_value());
  // The nreal=200 override shows as the value of the last group's first row.
  EXPECT_EQ(page.inputs->groups.back().rows.front().value, "200");
}

TEST(PageDataTest, ARunOfOneFieldKeepsTheReportAndSaysItsIntervalsHoldForIt) {
  const StudyResults results =
      FixtureStudy(Example(), FixtureInputs(Example(), {"nreal=200"}), 7, 1);
  const PageData page = PageDataOf(results, "test");
  EXPECT_FALSE(page.fields.has_value());
  EXPECT_EQ(page.realisations, 200);
  // Twenty classes, from the text report, which a single field keeps.
  EXPECT_EQ(page.rate_classes.size(), 20u);
  EXPECT_TRUE(page.report_rates.has_value());
  ASSERT_TRUE(page.precision.has_value());
  EXPECT_TRUE(EndsWith(page.precision->sentence, kOneFieldSentence))
      << page.precision->sentence;
  // With one field there are no trace_fields entries, so fields keeps its default of 0; the first
  // checkpoint is at 100 realisations.
  EXPECT_EQ(page.precision->trace.front().fields, 0);
  EXPECT_EQ(page.precision->trace.front().realisations, 100);
}

}  // namespace
}  // namespace kestrune
