/*
 * Checks ComparisonPageDataOf against a real comparison of three alternatives of the example
 * project, with 200 realisations each, seed 42 and one well field. The comparison is built once
 * and shared by every test. The tests check that each alternative's figures match its own
 * analysis, that the paired comparison gets histograms holding every difference while the unpaired
 * one gets none, and that rendering the results gives the same page as rendering their data.
 */
#include "outputs/page/comparison_page_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "outputs/page/comparison_page.h"
#include "outputs/page/page_data.h"
#include "study/study_fixtures_testutil.h"

namespace kestrune {
namespace {

std::string Example() {
  return std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat";
}

// The example's base; a higher price, which changes no count of draws and
// so is paired; stronger wells, fewer of them, which cannot be.
const ComparisonResults& ThreeAlternatives() {
  // Built on the first call and never freed, so each test reuses the same costly comparison rather
  // than running it again.
  static const ComparisonResults* results = new ComparisonResults(
      FixtureComparison(Example(),
                        {{"base", {"nreal=200"}},
                         {"high-price", {"nreal=200", "price=0.05,0.06,0.07"}},
                         {"stronger-wells", {"nreal=200", "wellmw=5,7,9"}}},
                        42, 1));
  return *results;
}

TEST(ComparisonPageDataTest, EachAlternativeFromItsOwnRun) {
  const ComparisonResults& r = ThreeAlternatives();
  const ComparisonPageData d = ComparisonPageDataOf(r, "test");
  EXPECT_EQ(d.version, "test");
  EXPECT_EQ(d.seed, 42);
  EXPECT_EQ(d.fields, 1);
  EXPECT_EQ(d.discount_rate, 0.1);
  ASSERT_EQ(d.alternatives.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const AlternativeData& a = d.alternatives[i];
    const StudyResults& run = r.alternatives[i].results;
    EXPECT_EQ(a.name, r.alternatives[i].name);
    EXPECT_EQ(a.project_file, Example());
    EXPECT_EQ(a.realisations, 200);
    EXPECT_EQ(a.fewest_wells, run.run().field.nprod);
    // With one well field, the fewest and the most wells are both the one run's count.
    EXPECT_EQ(a.most_wells, run.run().field.nprod);
    EXPECT_EQ(a.least_mw, run.run().field.totmw);
    EXPECT_EQ(a.rates[1].value, run.analysis().rates.p50.value);
    EXPECT_EQ(a.rates[0].interval->lower,
              run.analysis().rates.p90.interval->lower);
    ASSERT_TRUE(a.decision.has_value());
    EXPECT_EQ(a.decision->npv_p50.value,
              run.analysis().decision->npv.quantiles.p50.value);
    EXPECT_EQ(a.decision->below_hurdle.count,
              run.analysis().decision->below_hurdle.count);
    EXPECT_EQ(a.rate_exceedance.size(), RateExceedance(run).size());
  }
  // Stronger wells need fewer of them.
  EXPECT_LT(d.alternatives[2].most_wells, d.alternatives[0].fewest_wells);
  // Two rows, one for each changed quantity; nreal=200 is the same in all three alternatives, so
  // it is not a difference.
  ASSERT_EQ(d.inputs.size(), 2u);
  EXPECT_EQ(d.inputs[0].alternative, "high-price");
  EXPECT_EQ(d.inputs[0].quantity, "price");
  EXPECT_EQ(d.inputs[0].unit, "USD per kWh");
  // The first value is the base alternative's and the second is high-price's, written as a file
  // holds them (space separated).
  EXPECT_EQ(d.inputs[0].first, "0.04 0.05 0.06");
  EXPECT_EQ(d.inputs[0].value, "0.05 0.06 0.07");
  EXPECT_EQ(d.inputs[1].alternative, "stronger-wells");
  EXPECT_EQ(d.inputs[1].quantity, "wellmw");
  EXPECT_EQ(d.inputs[1].value, "5 7 9");
}

TEST(ComparisonPageDataTest, PairedDifferencesInClassesUnpairedWithout) {
  const ComparisonResults& r = ThreeAlternatives();
  const ComparisonPageData d = ComparisonPageDataOf(r, "test");
  ASSERT_EQ(d.comparisons.size(), 2u);
  const ComparisonData& paired = d.comparisons[0];
  EXPECT_EQ(paired.name, "high-price");
  EXPECT_TRUE(paired.paired);
  EXPECT_EQ(paired.pairing, "paired (common random numbers)");
  EXPECT_EQ(paired.rate.counted, 200);
  EXPECT_EQ(paired.rate.mean, r.comparisons[0].rate.mean);
  ASSERT_TRUE(paired.rate.better.has_value());
  // The histogram holds every difference, from the least.
  const std::vector<double>& differences = r.comparisons[0].rate_differences;
  // The counts add up to 200, so every realisation's difference falls into some class.
  int64_t held = 0;
  for (int64_t n : paired.rate_histogram.counts) held += n;
  EXPECT_EQ(held, 200);
  EXPECT_EQ(paired.rate_histogram.counts.size(),
            static_cast<size_t>(kDifferenceClasses));
  // The histogram starts at the smallest difference.
  EXPECT_EQ(paired.rate_histogram.lower,
            *std::min_element(differences.begin(), differences.end()));
  ASSERT_TRUE(paired.npv_histogram.has_value());
  held = 0;
  for (int64_t n : paired.npv_histogram->counts) held += n;
  EXPECT_EQ(held, 200);

  const ComparisonData& unpaired = d.comparisons[1];
  EXPECT_FALSE(unpaired.paired);
  EXPECT_EQ(
      unpaired.pairing.rfind("not paired, because the well field takes ", 0),
      0u)
      << unpaired.pairing;
  EXPECT_TRUE(unpaired.rate_histogram.counts.empty());
  EXPECT_FALSE(unpaired.npv_histogram.has_value());
  // Not paired, so the difference is stronger-wells' P50 minus base's, each taken from its own
  // analysis.
  EXPECT_EQ(*unpaired.rate.p50_difference,
            r.alternatives[2].results.analysis().rates.p50.value -
                r.alternatives[0].results.analysis().rates.p50.value);
  EXPECT_TRUE(unpaired.rate.mean_interval.has_value());
}

TEST(ComparisonPageDataTest, ThePageOfTheResultsIsThePageOfTheirData) {
  const ComparisonResults& r = ThreeAlternatives();
  const std::string page = ComparisonPage(r, "test");
  EXPECT_EQ(page, ComparisonPage(ComparisonPageDataOf(r, "test")));
  std::ostringstream out;
  WriteComparisonPage(r, "test", out);
  EXPECT_EQ(out.str(), page);
  // The chart ids end in 1 for the first comparison and the table id in 2 for the second, so each
  // comparison's section has its own ids.
  for (const char* id :
       {"id=\"chart-alternatives\"", "id=\"chart-differences-rate-1\"",
        "id=\"chart-differences-npv-1\"", "id=\"table-differences-2\""}) {
    EXPECT_NE(page.find(id), std::string::npos) << id;
  }
}

}  // namespace
}  // namespace kestrune
