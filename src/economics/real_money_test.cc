#include "economics/real_money.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "economics/decision_metrics.h"

namespace kestrune {
namespace {

// Relations that hold exactly in real numbers are checked to this relative
// tolerance in double: a few roundings per year over at most 60 years.
constexpr double kRelative = 1e-13;

void ExpectRelated(double got, double expected) {
  EXPECT_NEAR(got, expected, kRelative * std::max(1.0, std::fabs(expected)));
}

TEST(RealMoneyTest, RealAndNominalRatesByHand) {
  struct Case {
    double nominal, inflation, real;
  };
  const Case cases[] = {
      {0.10, 0.0, 0.10},            // no inflation: the same rate
      {0.21, 0.10, 0.10},           // 1.21 / 1.1 = 1.1
      {0.10, 0.10, 0.0},            // inflation takes all of it
      {0.05, 0.025, 0.1 / 4.1},     // 1.05 / 1.025 - 1 = 0.025 / 1.025
      {0.02, 0.05, -0.03 / 1.05},   // below inflation: negative
      {-0.05, 0.02, -0.07 / 1.02},  // a loss grows in real terms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nominal << " at " << c.inflation);
    ExpectRelated(RealRate(c.nominal, c.inflation), c.real);
    ExpectRelated(NominalRate(c.real, c.inflation), c.nominal);
    // (1 + real)(1 + i) = 1 + nominal.
    ExpectRelated((1 + RealRate(c.nominal, c.inflation)) * (1 + c.inflation),
                  1 + c.nominal);
  }
  EXPECT_EQ(RealRate(0.1, 0.0), 0.1);
}

TEST(RealMoneyTest,
     DeflatingAndDiscountingAtTheRealRateIsDiscountingAtTheNominal) {
  // -100 now, 30, 40 and 50 in money of the day.
  const std::vector<double> flows = {-100, 30, 40, 50};
  const double d = 0.08, i = 0.025;
  const double nominal_pv =
      -100 + 30 / 1.08 + 40 / (1.08 * 1.08) + 50 / (1.08 * 1.08 * 1.08);
  ExpectRelated(PresentValue(flows, d), nominal_pv);
  const std::vector<double> real = Deflated(flows, i);
  ExpectRelated(real[0], -100);
  ExpectRelated(real[3], 50 / (1.025 * 1.025 * 1.025));
  ExpectRelated(PresentValue(real, RealRate(d, i)), nominal_pv);
}

TEST(RealMoneyTest, RealRateOfReturnByHand) {
  // -100, 0, 121 returns 10 % a year in money of the day (121 = 100 *
  // 1.1^2); at 10 % inflation the real flows are -100, 0, 100: nothing.
  const std::vector<double> flows = {-100, 0, 121};
  ExpectRelated(PresentValue(flows, 0.10), 0);
  const std::vector<double> real = Deflated(flows, 0.10);
  ExpectRelated(real[2], 100);
  EXPECT_EQ(RealRate(0.10, 0.10), 0.0);
  ExpectRelated(PresentValue(real, RealRate(0.10, 0.10)), 0);
  // At 4 % inflation the real rate of return is 1.1 / 1.04 - 1, where the
  // real flows' present value vanishes.
  const std::vector<double> real4 = Deflated(flows, 0.04);
  ExpectRelated(PresentValue(real4, RealRate(0.10, 0.04)), 0);
  ExpectRelated(RealRate(0.10, 0.04), 0.06 / 1.04);
}

TEST(RealMoneyTest, LevelisedCostsByHand) {
  // 100 million USD to build in year 1, then 10 million a year of O&M and
  // 1000 MWh sold in each of years 2 and 3. At 21 % nominal and 10 %
  // inflation the real rate is 10 %.
  const std::vector<double> costs = {100, 10, 10};
  const std::vector<double> energy = {0, 1000, 1000};
  const LevelisedCosts lc = LevelisedCostsOf(costs, energy, 0.21, 0.10);
  const double pv_costs = 100 + 10 / 1.21 + 10 / (1.21 * 1.21);
  ExpectRelated(lc.nominal,
                pv_costs * 1e6 / (1000 / 1.21 + 1000 / (1.21 * 1.21)));
  // The same costs in money of year 1 discounted at 10 %: the same
  // present value, over the energy discounted at 10 %.
  const double real_costs =
      100 + 10 / 1.1 / 1.1 + 10 / (1.1 * 1.1) / (1.1 * 1.1);
  ExpectRelated(real_costs, pv_costs);
  ExpectRelated(lc.real, pv_costs * 1e6 / (1000 / 1.1 + 1000 / (1.1 * 1.1)));
  EXPECT_LT(lc.real, lc.nominal);
  // Without inflation the two are one figure.
  const LevelisedCosts flat = LevelisedCostsOf(costs, energy, 0.07, 0.0);
  EXPECT_EQ(flat.real, flat.nominal);
  // No energy sold: no levelised cost.
  const std::vector<double> none = {0, 0, 0};
  EXPECT_TRUE(std::isnan(LevelisedCostsOf(costs, none, 0.07, 0.02).nominal));
  EXPECT_TRUE(std::isnan(LevelisedCostsOf(costs, none, 0.07, 0.02).real));
}

TEST(RealMoneyTest, RealLevelisedCostDividesByTheEnergyAtTheRealRate) {
  // For any flows: real = PV(costs at d) / PV(energy at the real rate).
  std::vector<double> costs, energy;
  for (int y = 1; y <= 40; ++y) {
    costs.push_back(y <= 3 ? 60.0 / y : 2.5 * std::pow(1.03, y));
    energy.push_back(y <= 3 ? 0.0 : 4.2e5 * (y % 7 == 0 ? 0.5 : 1.0));
  }
  for (double i : {0.0, 0.02, 0.025, 0.08}) {
    const double d = 0.09;
    const LevelisedCosts lc = LevelisedCostsOf(costs, energy, d, i);
    ExpectRelated(lc.real, PresentValue(costs, d) * 1e6 /
                               PresentValue(energy, RealRate(d, i)));
    ExpectRelated(lc.nominal,
                  PresentValue(costs, d) * 1e6 / PresentValue(energy, d));
  }
}

TEST(RealMoneyTest, RealisationFiguresKeepTheDecisionFiguresConvention) {
  // A small realisation: its nominal levelised cost is the decision
  // figures' own (there in USD per kWh), now in USD per MWh.
  CashFlow block1;
  block1.nyear = 5;
  const float flows[] = {-30.5f, -42.25f, 9.75f, 10.5f, 11.0f};
  std::copy(std::begin(flows), std::end(flows), block1.cf.begin());
  block1.cf[6] = -99;  // beyond nyear: not counted
  std::array<double, kCashFlowYears> revenue{}, energy{};
  for (int y = 3; y <= 5; ++y) {
    revenue[y - 1] = 12.0 + y;
    energy[y - 1] = 2.4e5 + 1000 * y;
  }
  const double d = 0.1;
  const RealisationMetrics m = FigureRealisation(block1, revenue, energy, d);
  const LevelisedCosts lc =
      RealisationLevelisedCosts(block1, revenue, energy, d, 0.025);
  ExpectRelated(lc.nominal, UsdPerMwhOfUsdPerKwh(m.levelised_cost));
  EXPECT_LT(lc.real, lc.nominal);
  EXPECT_EQ(UsdPerMwhOfUsdPerKwh(0.0625), 62.5);
}

}  // namespace
}  // namespace kestrune
