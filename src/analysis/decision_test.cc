#include "analysis/decision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "economics/decision_metrics.h"
#include "run/engine.h"

namespace kestrune {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

TEST(FigureHistogramTest, EqualClassesOverTheFiniteValues) {
  // 0 .. 10 in 5 classes of 2; 10 falls in the last; never is left out.
  const std::vector<double> values = {0, 1.9, 2, 3, 9.99, 10, kNever};
  FigureHistogram h = BuildFigureHistogram(values, 5);
  EXPECT_EQ(h.lower, 0.0);
  EXPECT_EQ(h.width, 2.0);
  EXPECT_EQ(h.counts, (std::vector<int64_t>{2, 2, 0, 0, 2}));
  EXPECT_EQ(h.not_finite, 1);
  // All alike: one class of width 0.
  FigureHistogram alike = BuildFigureHistogram(std::vector<double>{4, 4}, 5);
  EXPECT_EQ(alike.width, 0.0);
  EXPECT_EQ(alike.counts, std::vector<int64_t>{2});
  // Nothing finite.
  EXPECT_TRUE(
      BuildFigureHistogram(std::vector<double>{kInf}, 5).counts.empty());
}

TEST(WorstTenthMeanTest, MeanOfTheLowestTenth) {
  // Of 20, the 2 lowest: -3 and -1.
  std::vector<double> values;
  for (int k = 0; k < 18; ++k) values.push_back(k);
  values.push_back(-1);
  values.push_back(-3);
  EXPECT_EQ(WorstTenthMean(values), -2.0);
  // Of 11, ceil(1.1) = 2 lowest.
  EXPECT_EQ(
      WorstTenthMean(std::vector<double>{5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}),
      1.5);
  // One value without a rate among them: below any.
  EXPECT_EQ(WorstTenthMean(std::vector<double>{-kInf, 1, 2}), -kInf);
}

// Five realisations of three years, their figures given by hand.
TEST(AnalyseDecisionTest, FiguresOfFiveRealisations) {
  RealisationLog log;
  log.keep_metrics = true;
  log.npv = {-2, 1, 3, -0.5, 4};
  log.levelised_cost = {0.05, 0.04, 0.03, 0.045, 0.02};
  log.payback = {kNever, 2.5, 2.0, kNever, 1.5};
  log.discounted_payback = {kNever, 2.9, 2.4, kNever, 1.8};
  log.energy_mwh = {100, 200, 300, 400, 500};
  const std::vector<float> rates = {
      0.05f, 0.12f, 0.2f, -std::numeric_limits<float>::infinity(), 0.3f};
  // Columns of 60 years; three count.
  std::vector<float> columns(5 * 60, 0.0f);
  const float flows[5][3] = {
      {-10, 4, 4}, {-10, 6, 6}, {-10, 8, 8}, {-10, 3, 3}, {-10, 9, 9}};
  for (int k = 0; k < 5; ++k) {
    for (int y = 0; y < 3; ++y) columns[k * 60 + y] = flows[k][y];
  }
  RealisationTable table{rates, columns.data(), 0.05f, 0.3f};
  DecisionSettings settings;
  settings.hurdle = 0.1;
  settings.classes = 4;
  const std::vector<RealisationTable> tables = {table};
  const std::vector<std::size_t> sizes = {5};
  DecisionFigures d =
      AnalyseDecision(log, rates, tables, sizes, 3, {}, settings);

  EXPECT_EQ(d.npv_below_zero.count, 2);
  // Below 0.1: 0.05 and the realisation without a rate.
  EXPECT_EQ(d.below_hurdle.count, 2);
  EXPECT_EQ(d.never_paid_back.count, 2);
  EXPECT_DOUBLE_EQ(d.npv.mean, 5.5 / 5);
  // P50 of five: the 3rd smallest.
  EXPECT_EQ(d.npv.quantiles.p50.value, 1.0);
  EXPECT_EQ(d.levelised_cost.quantiles.p50.value, 0.04);
  // Paybacks: 1.5, 2.0, 2.5, never, never: the P50 is 2.5, the P10 (the
  // 90 % quantile, the 5th) never; the mean is of the three that come.
  EXPECT_EQ(d.payback.quantiles.p50.value, 2.5);
  EXPECT_EQ(d.payback.quantiles.p10.value, kNever);
  EXPECT_EQ(d.payback.finite, 3);
  EXPECT_DOUBLE_EQ(d.payback.mean, 2.0);
  // The worst tenth of five is one realisation: NPV -2; the rate without
  // a value leaves no rate shortfall.
  EXPECT_EQ(d.npv_shortfall, -2.0);
  EXPECT_FALSE(d.rate_shortfall.has_value());
  EXPECT_EQ(d.mean_energy_mwh, 300.0);
  // Cumulative flows: year 1 all -10; year 2: -6, -4, -2, -7, -1; year 3:
  // -2, 2, 6, -4, 8. The 10 % quantile of five is the 1st, the median the
  // 3rd, the 90 % quantile the 5th.
  ASSERT_EQ(d.cumulative.size(), 3u);
  EXPECT_EQ(d.cumulative[0].p50, -10.0);
  EXPECT_EQ(d.cumulative[1].p10, -7.0);
  EXPECT_EQ(d.cumulative[1].p50, -4.0);
  EXPECT_EQ(d.cumulative[1].p90, -1.0);
  EXPECT_EQ(d.cumulative[2].p10, -4.0);
  EXPECT_EQ(d.cumulative[2].p50, 2.0);
  EXPECT_EQ(d.cumulative[2].p90, 8.0);
  // The NPV's histogram: -2 .. 4 in 4 classes of 1.5, each class holding
  // its lower bound: -2 | -0.5 | 1 | 3 and 4.
  EXPECT_EQ(d.npv.histogram.counts, (std::vector<int64_t>{1, 1, 1, 2}));
}

}  // namespace
}  // namespace kestrune
