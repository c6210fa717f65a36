#include "economics/decision_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "economics/solver.h"

namespace kestrune {
namespace {

CashFlow Flow(std::initializer_list<float> flows) {
  CashFlow block1;
  int y = 0;
  for (float f : flows) block1.cf[y++] = f;
  block1.nyear = y;
  return block1;
}

// Metrics of a flow without revenue or energy records (all zero).
RealisationMetrics Plain(const CashFlow& block1, double rate) {
  const std::vector<double> none(kCashFlowYears, 0.0);
  return FigureRealisation(block1, none, none, rate);
}

TEST(DecisionMetricsTest, OneSignChange) {
  // Invest 10, earn 3 a year for five years. At 10 %: 3 times the sum of
  // 1.1^-1 .. 1.1^-5 (3.7907867694) less 10.
  const CashFlow block1 = Flow({-10, 3, 3, 3, 3, 3});
  RealisationMetrics m = Plain(block1, 0.1);
  EXPECT_NEAR(m.npv, 1.3723603081, 1e-9);
  EXPECT_EQ(NetPresentValue(block1, 0.1), m.npv);
  // Cumulative -10, -7, -4, -1, 2, 5: the last year end below 0 is year 4,
  // and year 5's 3 lifts the 1 missing a third of the way in.
  EXPECT_DOUBLE_EQ(m.payback, 4.0 + 1.0 / 3.0);
  // Discounted: cumulative -0.490460... at the end of year 5, whose
  // discounted flow is 3 / 1.1^5 = 1.862763...
  const double d5 = 3 / std::pow(1.1, 5);
  const double c5 = -10 + 3 / 1.1 + 3 / 1.21 + 3 / 1.331 + 3 / 1.4641;
  EXPECT_NEAR(m.discounted_payback, 5 + -c5 / d5, 1e-12);
  EXPECT_NEAR(m.discounted_payback, 5.2633, 1e-4);
}

// NPV at the realisation's own rate of return is 0 to the solver's
// accuracy, and NPV(d) < 0 exactly when the rate is below d.
TEST(DecisionMetricsTest, NpvIsZeroAtTheRateOfReturn) {
  const CashFlow block1 = Flow({-10, 3, 3, 3, 3, 3});
  float r1 = 0.0f, r2 = 0.3f;
  SolveResult solved = SolveRateOfReturn(block1, r1, r2, 1e-6f);
  ASSERT_FALSE(solved.not_feasible);
  EXPECT_NEAR(NetPresentValue(block1, solved.irr), 0.0, 1e-4);
  EXPECT_GT(NetPresentValue(block1, solved.irr - 0.001), 0.0);
  EXPECT_LT(NetPresentValue(block1, solved.irr + 0.001), 0.0);
}

TEST(DecisionMetricsTest, PaybackOfFlowsThatChangeSignSeveralTimes) {
  struct Case {
    std::vector<double> flows;
    double payback;
  };
  const Case cases[] = {
      // Cumulative -5, -1, 3, -3, 2: below 0 again at year 4, up in year 5.
      {{-5, 4, 4, -6, 5}, 4.0 + 3.0 / 5.0},
      // ... and ending below 0: never.
      {{-5, 4, 4, -6, 2}, kNever},
      // Never enough to pay back.
      {{-10, 1, 1}, kNever},
      // Never below 0: paid back from the start.
      {{2, -1, 3}, 0.0},
      // A year count of 1.
      {{5}, 0.0},
      {{-5}, kNever},
      // No years at all.
      {{}, 0.0},
      // Reaching exactly 0 at the end of year 2 pays back there.
      {{-3, 3}, 2.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaybackTime(c.flows), c.payback) << c.flows.size();
  }
}

TEST(DecisionMetricsTest, WithoutDiscountingBothPaybacksAgree) {
  const CashFlow block1 = Flow({-10, 3, 3, 3, 3, 3});
  RealisationMetrics m = Plain(block1, 0.0);
  EXPECT_EQ(m.npv, 5.0);
  EXPECT_EQ(m.payback, m.discounted_payback);
}

// Year 1 builds for 100; years 2 and 3 sell 600,000 MWh for 30 and pay 5
// of O&M. At 10 %: costs 100 + 5 / 1.1 + 5 / 1.21, energy
// 600000 / 1.1 + 600000 / 1.21 MWh, so the electricity costs
// 108.677686 million USD / 1,041,322.31 MWh = 0.1043651 USD per kWh.
TEST(DecisionMetricsTest, LevelisedCostByHand) {
  const CashFlow block1 = Flow({-100, 25, 25});
  std::vector<double> revenue(kCashFlowYears, 0.0);
  std::vector<double> energy(kCashFlowYears, 0.0);
  revenue[1] = revenue[2] = 30;
  energy[1] = energy[2] = 600000;
  RealisationMetrics m = FigureRealisation(block1, revenue, energy, 0.1);
  const double cost = 100 + 5 / 1.1 + 5 / 1.21;
  const double mwh = 600000 / 1.1 + 600000 / 1.21;
  EXPECT_NEAR(m.levelised_cost, cost * 1000 / mwh, 1e-15);
  EXPECT_NEAR(m.levelised_cost, 0.1043651, 1e-7);
  EXPECT_EQ(m.energy_mwh, 1200000.0);
  // Selling at the levelised cost pays exactly the costs: NPV 0.
  const double price = m.levelised_cost;  // USD per kWh
  revenue[1] = revenue[2] = price * 600000 / 1000;
  CashFlow at_cost = Flow({-100, static_cast<float>(revenue[1] - 5),
                           static_cast<float>(revenue[2] - 5)});
  EXPECT_NEAR(NetPresentValue(at_cost, 0.1), 0.0, 1e-5);
  // No energy sold: no levelised cost.
  const std::vector<double> none(kCashFlowYears, 0.0);
  EXPECT_TRUE(
      std::isnan(FigureRealisation(block1, none, none, 0.1).levelised_cost));
}

}  // namespace
}  // namespace kestrune
