#include "analysis/run_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/field_sizing.h"
#include "run/example_run_testutil.h"
#include "run/outcomes.h"
#include "sampling/deviates.h"
#include "textio/channel.h"
#include "textio/io.h"

namespace kestrune {
namespace {

class Quiet : public RunEvents {
 public:
  void WrongArgument(int32_t) override {}
  void TooManyBisections(int32_t) override {}
  void NotFeasible(int32_t) override { ADD_FAILURE() << "not feasible"; }
};

// A run of the example project (as modified) with every quantity kept.
struct KeptRun {
  std::vector<float> rates;
  RealisationLog log;
};

KeptRun RunProject(Project p, int32_t nreal, int threads = 1,
                   bool keep_quantities = true) {
  p.nreal = nreal;
  DeviateStream stream(-17);
  WellField field = SizeWellField(p, stream);
  Outcomes outcomes(nreal);
  Quiet events;
  KeptRun run;
  run.log.keep_quantities = keep_quantities;
  RunSettings settings;
  settings.threads = threads;
  RunEnd end =
      RunRealisations(p, field, stream, outcomes, events, settings, &run.log);
  EXPECT_EQ(end.completed, nreal);
  run.rates.assign(outcomes.rates().begin(), outcomes.rates().end());
  return run;
}

const SensitivityEntry& EntryOf(const Sensitivity& s, int quantity) {
  for (const SensitivityEntry& entry : s) {
    if (entry.quantity == quantity) return entry;
  }
  static const SensitivityEntry none;
  ADD_FAILURE() << "no entry for quantity " << quantity;
  return none;
}

TEST(SensitivityTest, KeepingTheDrawsChangesNoRateAndNoThreadCountDoes) {
  Project p = ExampleProject();
  KeptRun plain = RunProject(p, 1500, 1, /*keep_quantities=*/false);
  KeptRun kept = RunProject(p, 1500, 1);
  EXPECT_EQ(plain.rates, kept.rates);
  for (int threads : {2, 3}) {
    KeptRun threaded = RunProject(p, 1500, threads);
    EXPECT_EQ(threaded.rates, kept.rates);
    for (int q = 0; q < kQuantityCount; ++q) {
      EXPECT_EQ(threaded.log.quantities[q], kept.log.quantities[q]) << q;
    }
  }
  // Every quantity holds one value per realisation; the mean price of a
  // realisation lies within its triple's plausible range.
  for (int q = 0; q < kQuantityCount; ++q) {
    EXPECT_EQ(kept.log.quantities[q].size(), 1500u);
  }
  EXPECT_GT(kept.log.quantities[kPrice][0], 0.04f);
  EXPECT_LT(kept.log.quantities[kPrice][0], 0.06f);
}

TEST(SensitivityTest, NoSpreadNoCorrelationAndWideSpreadOnTop) {
  Project p = ExampleProject();
  KeptRun base = RunProject(p, 2000);
  Sensitivity s = AnalyseSensitivity(base.log, base.rates);
  ASSERT_EQ(s.size(), static_cast<size_t>(kQuantityCount));
  const SensitivityEntry& price = EntryOf(s, kPrice);
  EXPECT_TRUE(price.correlation.defined);
  EXPECT_GT(price.correlation.value, 0.1);  // a dearer price pays better
  EXPECT_TRUE(price.tornado.has_value());

  // The price drawn with no spread: no correlation, no bar, last.
  Project fixed = p;
  fixed.price = {0.05f, 0.05f, 0.05f};
  KeptRun flat = RunProject(fixed, 2000);
  Sensitivity without = AnalyseSensitivity(flat.log, flat.rates);
  const SensitivityEntry& none = EntryOf(without, kPrice);
  EXPECT_FALSE(none.correlation.defined);
  EXPECT_EQ(none.correlation.value, 0.0);
  EXPECT_FALSE(none.tornado.has_value());
  EXPECT_EQ(without.back().quantity, kPrice);

  // A price escalation far more uncertain on its upper side drives the
  // rate of return most (the lower side stays as it was: rates of return
  // far below the interval end the run as not feasible).
  Project wide = p;
  wide.priceesc = {0.0f, 0.01f, 0.06f};
  KeptRun widened = RunProject(wide, 2000);
  Sensitivity top = AnalyseSensitivity(widened.log, widened.rates);
  EXPECT_NE(s[0].quantity, kPriceEscalation);
  EXPECT_EQ(top[0].quantity, kPriceEscalation);
  EXPECT_GT(top[0].correlation.value, 0.6);
  ASSERT_TRUE(top[0].tornado.has_value());
  // Its highest tenth earns more than its lowest.
  EXPECT_GT(top[0].tornado->high.p90, top[0].tornado->low.p10);
}

// The stream does not depend on the number of realisations, so the trace
// at checkpoint k is what a run of k realisations gives.
TEST(PrecisionTest, TraceEqualsShorterRuns) {
  Project p = ExampleProject();
  KeptRun whole = RunProject(p, 2500, 2);
  ReportFigures figures;  // no years: only the rates matter here
  Precision precision =
      AnalysePrecision(whole.rates, figures, p.deduct, kDefaultPrecision);
  std::vector<std::size_t> checkpoints = TraceCheckpoints(2500);
  ASSERT_EQ(precision.trace.size(), checkpoints.size());
  EXPECT_EQ(checkpoints.back(), 2500u);
  for (size_t i = 0; i < checkpoints.size(); ++i) {
    auto k = static_cast<int32_t>(checkpoints[i]);
    SCOPED_TRACE(k);
    KeptRun shorter = RunProject(p, k, 1, false);
    EXPECT_EQ(precision.trace[i], FigureRates(shorter.rates));
  }
  EXPECT_EQ(precision.rates, precision.trace.back());
  ASSERT_TRUE(precision.realisations_needed.has_value());
  EXPECT_GT(*precision.realisations_needed, 2500.0);
}

TEST(PrecisionTest, MeansOfReducedYearsUseTheReducedSpread) {
  ReportFigures figures;
  figures.years = {{-5.0f, 2.0f, -5.0f}, {7.0f, 4.0f, 10.0f}};
  std::vector<float> rates(100, 0.1f);
  Precision precision = AnalysePrecision(rates, figures, 0.3f, 0.001);
  ASSERT_EQ(precision.years.size(), 2u);
  ASSERT_TRUE(precision.years[0].has_value());
  EXPECT_DOUBLE_EQ(precision.years[0]->standard_error, 0.2);
  // The reported 7.0 is 0.7 times the flows' mean: its spread too.
  EXPECT_NEAR(precision.years[1]->standard_error, 0.28, 1e-7);
  EXPECT_NEAR(precision.years[1]->upper - 7.0, 7.0 - precision.years[1]->lower,
              1e-12);
  // All rates equal: zero-width intervals.
  ASSERT_TRUE(precision.rates.p50.interval.has_value());
  EXPECT_EQ(precision.rates.p50.interval->lower, 0.1f);
  EXPECT_EQ(precision.rates.p50.interval->upper, 0.1f);
}

}  // namespace
}  // namespace kestrune
