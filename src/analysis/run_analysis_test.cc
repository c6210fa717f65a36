#include "analysis/run_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "run/example_run_testutil.h"
#include "run/outcomes.h"
#include "run/run_project.h"

namespace kestrune {
namespace {

class Quiet : public RunEvents {
 public:
  void WrongArgument(int32_t) override {}
  void TooManyBisections(int32_t) override {}
  void NotFeasible(int32_t) override { ADD_FAILURE() << "not feasible"; }
};

// A run of the example project (as modified) from seed 17, keeping what
// the data outputs keep.
ProjectRun KeptRun(Project p, int32_t nreal, int threads = 1,
                   bool keep_going = false) {
  p.nreal = nreal;
  DiscardedRecords records;
  Quiet events;
  RunSettings settings;
  settings.threads = threads;
  settings.keep_going = keep_going;
  Keep keep;
  keep.schedule = keep.quantities = keep.drivers = keep.impossible = true;
  keep.metrics_at = 0.1;
  return RunProject(p, 17, Outcomes(nreal), records, events, settings, keep);
}

std::vector<float> Rates(const ProjectRun& run) {
  return {run.outcomes.rates().begin(), run.outcomes.rates().end()};
}

const SensitivityEntry& EntryOf(const Sensitivity& s, const char* key) {
  for (const SensitivityEntry& entry : s) {
    if (entry.key == key) return entry;
  }
  static const SensitivityEntry none;
  ADD_FAILURE() << "no entry for " << key;
  return none;
}

TEST(SensitivityTest, KeepingTheDrawsChangesNoRateAndNoThreadCountDoes) {
  Project p = ExampleProject();
  p.nreal = 1500;
  DiscardedRecords records;
  IgnoredEvents events;
  RunSettings one;
  ProjectRun plain = RunProject(p, 17, Outcomes(p.nreal), records, events, one);
  ProjectRun kept = KeptRun(p, 1500);
  EXPECT_EQ(Rates(plain), Rates(kept));
  for (int threads : {2, 3}) {
    ProjectRun threaded = KeptRun(p, 1500, threads);
    EXPECT_EQ(Rates(threaded), Rates(kept));
    for (int q = 0; q < kQuantityCount; ++q) {
      EXPECT_EQ(threaded.log.quantities[q], kept.log.quantities[q]) << q;
    }
    for (int d = 0; d < kDriverCount; ++d) {
      EXPECT_EQ(threaded.log.drivers[d], kept.log.drivers[d]) << d;
    }
    EXPECT_EQ(threaded.log.nyear, kept.log.nyear);
  }
  // Every quantity and driver holds one value per realisation; the mean
  // price of a realisation lies within its triple's plausible range.
  for (int q = 0; q < kQuantityCount; ++q) {
    EXPECT_EQ(kept.log.quantities[q].size(), 1500u);
  }
  for (int d = 0; d < kDriverCount; ++d) {
    EXPECT_EQ(kept.log.drivers[d].size(), 1500u);
  }
  EXPECT_GT(kept.log.quantities[kPrice][0], 0.04f);
  EXPECT_LT(kept.log.quantities[kPrice][0], 0.06f);
}

// A stage's duration and cost come from one deviate: one entry, named for
// both, whose high draws are longer and dearer in the example project (its
// plant takes 20, 24 or 30 months and costs 60, 70 or 85 million USD), so
// its correlation with the rate of return is negative.
TEST(SensitivityTest, OneEntryPerDriverNamedWithWhatAHighDrawMeans) {
  Project p = ExampleProject();
  ProjectRun run = KeptRun(p, 2000);
  RunAnalysis a = AnalyseRun(p, run, {});
  ASSERT_EQ(a.sensitivity.size(), static_cast<size_t>(kDriverCount));
  const SensitivityEntry& plant = EntryOf(a.sensitivity, "plant");
  EXPECT_EQ(plant.name, "Power plant (construction time and cost)");
  EXPECT_EQ(plant.high, "longer and dearer");
  EXPECT_LT(plant.correlation.value, -0.3);
  ASSERT_TRUE(plant.tornado.has_value());
  EXPECT_LT(plant.tornado->swing(), 0);
  EXPECT_EQ(EntryOf(a.sensitivity, "price").high, "higher");
  EXPECT_EQ(EntryOf(a.sensitivity, "om_cost").high, "dearer");
  // In order of the size of the swing.
  for (size_t i = 1; i < a.sensitivity.size(); ++i) {
    if (!a.sensitivity[i].tornado) continue;
    EXPECT_GE(std::fabs(a.sensitivity[i - 1].tornado->swing()),
              std::fabs(a.sensitivity[i].tornado->swing()));
  }
}

TEST(SensitivityTest, NoSpreadNoCorrelationAndWideSpreadOnTop) {
  Project p = ExampleProject();
  RunAnalysis base = AnalyseRun(p, KeptRun(p, 2000), {});
  const SensitivityEntry& price = EntryOf(base.sensitivity, "price");
  EXPECT_GT(price.correlation.value, 0.1);  // a dearer price pays better
  EXPECT_GT(price.tornado->swing(), 0);

  // The price drawn with no spread: no correlation, no bar, last.
  Project fixed = p;
  fixed.price = {0.05f, 0.05f, 0.05f};
  RunAnalysis flat = AnalyseRun(fixed, KeptRun(fixed, 2000), {});
  const SensitivityEntry& none = EntryOf(flat.sensitivity, "price");
  EXPECT_FALSE(none.correlation.defined);
  EXPECT_FALSE(none.tornado.has_value());
  EXPECT_EQ(none.high, "");
  EXPECT_EQ(flat.sensitivity.back().key, "price");

  // A price escalation far more uncertain on its upper side moves the
  // rate of return most.
  Project wide = p;
  wide.priceesc = {0.0f, 0.01f, 0.06f};
  RunAnalysis top = AnalyseRun(wide, KeptRun(wide, 2000), {});
  EXPECT_NE(base.sensitivity[0].key, "price_escalation");
  EXPECT_EQ(top.sensitivity[0].key, "price_escalation");
  EXPECT_GT(top.sensitivity[0].correlation.value, 0.6);
  EXPECT_GT(top.sensitivity[0].tornado->swing(), 0.02);
}

// A triple with one flat side draws its mean for every deviate on that
// side; the tenths are tenths of the deviate, so each still holds a tenth
// of the realisations, and its count says so.
TEST(SensitivityTest, OneSidedTripleStillGivesTenths) {
  Project p = ExampleProject();
  p.capfac = {0.9f, 0.9f, 0.95f};
  RunAnalysis a = AnalyseRun(p, KeptRun(p, 2000), {});
  const SensitivityEntry& capfac = EntryOf(a.sensitivity, "capacity_factor");
  EXPECT_EQ(capfac.high, "higher");
  ASSERT_TRUE(capfac.tornado.has_value());
  EXPECT_EQ(capfac.tornado->low.count, 200u);
  EXPECT_EQ(capfac.tornado->high.count, 200u);
  EXPECT_GT(capfac.tornado->swing(), 0);
}

// The stream does not depend on the number of realisations, so the trace
// at checkpoint k is what a run of k realisations gives.
TEST(PrecisionTest, TraceEqualsShorterRuns) {
  Project p = ExampleProject();
  RunAnalysis whole = AnalyseRun(p, KeptRun(p, 2500, 2), {});
  std::vector<std::size_t> checkpoints = TraceCheckpoints(2500);
  ASSERT_EQ(whole.precision.trace.size(), checkpoints.size());
  EXPECT_EQ(checkpoints.back(), 2500u);
  for (size_t i = 0; i < checkpoints.size(); ++i) {
    auto k = static_cast<int32_t>(checkpoints[i]);
    SCOPED_TRACE(k);
    EXPECT_EQ(whole.precision.trace[i], FigureRates(Rates(KeptRun(p, k))));
  }
  EXPECT_EQ(whole.rates, whole.precision.trace.back());
  ASSERT_TRUE(whole.precision.realisations_needed.has_value());
  EXPECT_GT(*whole.precision.realisations_needed, 2500.0);
  // The example's accuracy, 0.0001, is the rates' resolution.
  EXPECT_EQ(whole.precision.resolution, static_cast<double>(0.0001f));
  EXPECT_GE(*whole.precision.p50_half_width, whole.precision.resolution);
}

TEST(PrecisionTest, TheSolversAccuracyIsAFloor) {
  Project p = ExampleProject();
  p.acc = 0.01f;  // a coarse accuracy: the rates lie on a coarse grid
  RunAnalysis coarse =
      AnalyseRun(p, KeptRun(p, 2000), {.wanted_half_width = 0.001});
  EXPECT_EQ(*coarse.precision.p50_half_width, static_cast<double>(0.01f));
  EXPECT_TRUE(coarse.precision.beyond_resolution);
  EXPECT_FALSE(coarse.precision.realisations_needed.has_value());
}

// The yearly figures agree with a long double sum of the kept columns, and
// the data outputs' years run to the longest realisation's.
TEST(YearlyFiguresTest, ExactMeansOfTheKeptColumns) {
  Project p = ExampleProject();
  ProjectRun run = KeptRun(p, 3000);
  RunAnalysis a = AnalyseRun(p, run, {});
  int32_t longest = 0;
  for (uint8_t n : run.log.nyear) longest = std::max<int32_t>(longest, n);
  EXPECT_EQ(a.longest_year, longest);
  ASSERT_EQ(a.years.size(), static_cast<size_t>(longest));
  for (int32_t i = 1; i <= longest; ++i) {
    long double sum = 0;
    for (int32_t k = 1; k <= 3000; ++k) sum += run.outcomes.cfs(i, k);
    const double mean = static_cast<double>(sum / 3000);
    EXPECT_NEAR(a.years[i - 1].mean, mean, 1e-12 * std::fabs(mean)) << i;
  }
}

// Two realisations out of three hundred draw a capacity factor above 1 on
// average for this triple; each is counted.
TEST(ImpossibleDrawsTest, CountedForEachQuantity) {
  Project p = ExampleProject();
  p.capfac = {0.8f, 0.95f, 1.05f};
  ProjectRun run = KeptRun(p, 1000);
  RunAnalysis a = AnalyseRun(p, run, {});
  int64_t above_one = 0;
  for (float capfac : run.log.quantities[kCapacityFactor]) {
    above_one += capfac > 1.0f;
  }
  EXPECT_GT(above_one, 200);
  EXPECT_EQ(a.impossible[kCapacityFactor], above_one);
  EXPECT_EQ(a.impossible[kPrice], 0);
}

// A wide price: a few realisations have no rate of return in the
// interval. Kept going, they count as below any rate.
TEST(KeepGoingTest, RealisationsWithoutARateAreCounted) {
  Project p = ExampleProject();
  p.price = {0.02f, 0.05f, 0.08f};
  p.nreal = 10000;
  ProjectRun run = KeptRun(p, 10000, 2, /*keep_going=*/true);
  EXPECT_TRUE(run.end.feasible);
  EXPECT_EQ(run.end.completed, 10000);
  EXPECT_GT(run.end.no_rate, 0);
  EXPECT_FALSE(run.figures.has_value());
  RunAnalysis a = AnalyseRun(p, run, {});
  EXPECT_EQ(a.no_rate.count, run.end.no_rate);
  EXPECT_LT(a.no_rate.lower, a.no_rate.share);
  int64_t below_any = 0;
  for (float rate : Rates(run)) below_any += rate == kNoRate;
  EXPECT_EQ(below_any, run.end.no_rate);
  // The same realisations on one thread.
  EXPECT_EQ(Rates(KeptRun(p, 10000, 1, true)), Rates(run));
}

// Keeping the decision figures reads what the model forms anyway: no
// rate, cash flow or year count changes, on one thread or three.
TEST(DecisionFiguresTest, KeepingThemChangesNothingElse) {
  Project p = ExampleProject();
  p.nreal = 1200;
  DiscardedRecords records;
  IgnoredEvents events;
  for (int threads : {1, 3}) {
    RunSettings settings;
    settings.threads = threads;
    ProjectRun plain =
        RunProject(p, 9, Outcomes(p.nreal), records, events, settings);
    Keep keep;
    keep.schedule = true;
    keep.metrics_at = 0.08;
    ProjectRun kept =
        RunProject(p, 9, Outcomes(p.nreal), records, events, settings, keep);
    EXPECT_EQ(Rates(plain), Rates(kept));
    EXPECT_TRUE(std::equal(plain.outcomes.column(1),
                           plain.outcomes.column(1) + 60 * 1200,
                           kept.outcomes.column(1)));
    EXPECT_EQ(plain.figures->p50, kept.figures->p50);
    ASSERT_EQ(kept.log.npv.size(), 1200u);
    EXPECT_EQ(kept.log.discount_rate, 0.08);
  }
}

// P(NPV(d) < 0) is the share of rates of return below d, but for
// realisations whose rate lies within the solver's accuracy of d: there the
// bisection's point and the sign of NPV may disagree.
TEST(DecisionFiguresTest, LossesAreTheRatesBelowTheDiscountRate) {
  Project p = ExampleProject();
  const double d = 0.11;
  p.nreal = 4000;
  DiscardedRecords records;
  IgnoredEvents events;
  Keep keep;
  keep.schedule = true;
  keep.metrics_at = d;
  ProjectRun run = RunProject(p, 23, Outcomes(p.nreal), records, events,
                              RunSettings{}, keep);
  int64_t below = 0, losses = 0, near = 0, disagree = 0;
  for (int32_t k = 1; k <= p.nreal; ++k) {
    const bool rate_below = run.outcomes.irr(k) < d;
    const bool loss = run.log.npv[k - 1] < 0;
    below += rate_below;
    losses += loss;
    if (std::fabs(run.outcomes.irr(k) - d) <= p.acc) {
      ++near;
    } else {
      disagree += rate_below != loss;
    }
  }
  EXPECT_EQ(disagree, 0);
  EXPECT_LE(std::abs(below - losses), near);
  EXPECT_GT(below, 400);  // the test shows something
  AnalysisSettings settings;
  settings.hurdle = d;
  RunAnalysis a = AnalyseRun(p, run, settings);
  ASSERT_TRUE(a.decision.has_value());
  EXPECT_EQ(a.decision->npv_below_zero.count, losses);
  EXPECT_EQ(a.decision->below_hurdle.count, below);
}

// Every triple flat: one realisation's worth, the same in every
// realisation. The project: 14 production wells of 4.8 MW (67.2 MW for a
// target of 66) bring up 14 * 108 = 1512 t/h of brine, which 7 reinjection
// wells of 300 * 0.8 = 240 t/h take; 21 wells, sequences of 10 and 11
// drilled in 1/6 year each from the end of the preparation stage (2
// years); the plant takes 2 years, so commissioning is at 4.0, the
// deadline, without a penalty. Costs: preparation 10 over years 1 and 2;
// the wells 3 each, 12 in year 3 and 9 in year 4; the plant 70 over years
// 3 and 4; the make-up batches of
// 3 wells (11 MW needed, 4.8 MW each) 9 each in years 13 and 21; O&M 2.5 a
// year in years 5..34, escalating at 3 %. Energy: 0.9 * 8766 * 55 =
// 433,917 MWh in each of years 5..34 (the last year, 35, runs for none of
// its share).
TEST(DecisionFiguresTest, LevelisedCostOfADeterministicProjectByHand) {
  Project p = ExampleProject();
  for (Triple* t : {&p.prepdur, &p.prepcost, &p.wellmw, &p.dryness, &p.reinjcap,
                    &p.welldur, &p.wellcost, &p.plantdur, &p.plantcost,
                    &p.capfac, &p.priceesc, &p.omesc, &p.price, &p.omcost}) {
    *t = {(*t)[1], (*t)[1], (*t)[1]};
  }
  p.nreal = 3;
  const double d = 0.1;
  auto run_at = [&](const Project& project) {
    DiscardedRecords records;
    IgnoredEvents events;
    Keep keep;
    keep.schedule = true;
    keep.metrics_at = d;
    return RunProject(project, 1, Outcomes(project.nreal), records, events,
                      RunSettings{}, keep);
  };
  ProjectRun run = run_at(p);
  EXPECT_EQ(run.field.nprod, 14);
  EXPECT_EQ(run.field.ninj, 7);
  EXPECT_EQ(run.log.tcom[0], 4.0f);
  auto pv = [d](int year, double amount) {
    return amount / std::pow(1 + d, year - 1);
  };
  double cost = pv(1, 5) + pv(2, 5) + pv(3, 12 * 3 + 35) + pv(4, 9 * 3 + 35) +
                pv(13, 9) + pv(21, 9);
  double energy = 0;
  for (int year = 5; year <= 34; ++year) {
    cost += pv(year, 2.5 * std::pow(1.03, year - 5));
    energy += pv(year, 0.9 * 8766.0 * 55.0);
  }
  const double by_hand = cost * 1000 / energy;
  // The flows are single-precision sums: agreement to about 1e-6.
  EXPECT_NEAR(run.log.levelised_cost[0], by_hand, 1e-6 * by_hand);
  EXPECT_EQ(run.log.levelised_cost[1], run.log.levelised_cost[0]);

  // Sold at that cost, without escalations and without the penalty, the
  // electricity pays every cost: NPV 0, within the rounding of the
  // single-precision flows (a few units of 1e-7 of flows of 10 to 100).
  Project at_cost = p;
  at_cost.priceesc = {0, 0, 0};
  at_cost.omesc = {0, 0, 0};
  at_cost.penalty = 0;
  ProjectRun first = run_at(at_cost);
  const auto price = static_cast<float>(first.log.levelised_cost[0]);
  at_cost.price = {price, price, price};
  ProjectRun sold = run_at(at_cost);
  EXPECT_NEAR(sold.log.npv[0], 0.0, 2e-4);
  EXPECT_NEAR(sold.log.levelised_cost[0], price, 1e-7);
}

}  // namespace
}  // namespace kestrune
