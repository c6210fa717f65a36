#include "analysis/yearly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(ExactSumTest, KeepsTheDigitsThatAPlainSumLoses) {
  ExactSum sum;
  for (double x : {1e16, 1.0, -1e16}) sum.Add(x);
  EXPECT_EQ(sum.value(), 1.0);
  // A large flow, then a million small ones (as singles): each addition
  // to the plain double sum rounds away the small flow's last bits, so it
  // drifts; the compensated sum is the exact sum rounded once (the exact
  // sum formed here in long double, where it fits).
  ExactSum sum_of_flows;
  double plain = 1e8;
  sum_of_flows.Add(1e8);
  for (int k = 0; k < 1000000; ++k) {
    sum_of_flows.Add(0.001f);
    plain += 0.001f;
  }
  const auto exact =
      static_cast<double>(1e8L + 1000000.0L * static_cast<long double>(0.001f));
  EXPECT_EQ(sum_of_flows.value(), exact);
  EXPECT_NE(plain, exact);
}

TEST(YearlyTest, FiguresOfASmallSetByHand) {
  // Flows 1, 2, 3, 10: mean 4; squared deviations 9 + 4 + 1 + 36 = 50, so
  // the spread is sqrt(50 / 3); cubed deviations -27 - 8 - 1 + 216 = 180,
  // so the skewness is (180 / 4) / (50 / 4)^1.5.
  const std::vector<float> flows = {1, 2, 3, 10};
  YearStatistics year = FigureYearExactly(flows, 0.25);
  EXPECT_EQ(year.mean, 4.0);
  EXPECT_EQ(year.reported_mean, 3.0);
  EXPECT_DOUBLE_EQ(year.spread, std::sqrt(50.0 / 3));
  EXPECT_DOUBLE_EQ(year.skewness, 45.0 / std::pow(12.5, 1.5));
  ASSERT_TRUE(year.interval.has_value());
  // The interval of the reduced mean is the flows' one times 0.75.
  std::optional<MeanInterval> flows_interval =
      FigureSkewedMean(4.0, std::sqrt(50.0 / 3), year.skewness, 4);
  EXPECT_DOUBLE_EQ(year.interval->lower, 0.75 * flows_interval->lower);
  EXPECT_DOUBLE_EQ(year.interval->upper, 0.75 * flows_interval->upper);

  // A negative mean is not reduced.
  const std::vector<float> costs = {-1, -2, -3, -10};
  EXPECT_EQ(FigureYearExactly(costs, 0.25).reported_mean, -4.0);
}

TEST(YearlyTest, WithoutSkewnessTheIntervalIsStudents) {
  std::optional<MeanInterval> m = FigureSkewedMean(10.0, 2.0, 0.0, 10);
  ASSERT_TRUE(m.has_value());
  // Student's 97.5 % factor for 9 degrees of freedom: 2.2621571628.
  EXPECT_NEAR(m->factor, 2.2621571628, 1e-9);
  EXPECT_DOUBLE_EQ(m->standard_error, 2.0 / std::sqrt(10.0));
  EXPECT_DOUBLE_EQ(m->lower, 10.0 - m->factor * m->standard_error);
  EXPECT_DOUBLE_EQ(m->upper, 10.0 + m->factor * m->standard_error);
  // A skew to the right moves the interval to the right of the symmetric
  // one (a long right tail hides the mean's upward errors), and to the
  // left for a skew to the left.
  std::optional<MeanInterval> right = FigureSkewedMean(10.0, 2.0, 2.0, 10);
  EXPECT_GT(right->lower, m->lower);
  EXPECT_GT(right->upper, m->upper);
  std::optional<MeanInterval> left = FigureSkewedMean(10.0, 2.0, -2.0, 10);
  EXPECT_NEAR(left->lower - 10.0, 10.0 - right->upper, 1e-12);
}

TEST(YearlyTest, NoIntervalWithoutTwoRealisationsOrFiniteFigures) {
  EXPECT_FALSE(FigureSkewedMean(1.0, 0.0, 0.0, 1).has_value());
  EXPECT_FALSE(FigureSkewedMean(1.0, NAN, 0.0, 5).has_value());
  const std::vector<float> one = {3.5f};
  YearStatistics year = FigureYearExactly(one, 0);
  EXPECT_EQ(year.mean, 3.5);
  EXPECT_TRUE(std::isnan(year.spread));
  EXPECT_FALSE(year.interval.has_value());
  std::optional<MeanInterval> flat = FigureSkewedMean(2.0, 0.0, 0.0, 50);
  EXPECT_EQ(flat->lower, 2.0);
  EXPECT_EQ(flat->upper, 2.0);
}

TEST(YearlyTest, ColumnsGiveTheFiguresOfEachYear) {
  // Three realisations of 60 years; year 2 is 1, 2, 3 and year 3 is 0
  // except in the last realisation.
  std::vector<float> columns(3 * 60, 0.0f);
  for (int k = 0; k < 3; ++k) columns[k * 60 + 1] = static_cast<float>(k + 1);
  columns[2 * 60 + 2] = -6.0f;
  const std::vector<float> rates = {0.1f, 0.2f, 0.3f};
  RealisationTable table{rates, columns.data(), 0.1f, 0.3f};
  std::vector<YearStatistics> years = FigureYearsExactly(table, 3, 3, 0.5);
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(years[0].mean, 0.0);
  EXPECT_EQ(years[0].spread, 0.0);
  EXPECT_EQ(years[1].mean, 2.0);
  EXPECT_EQ(years[1].reported_mean, 1.0);
  EXPECT_EQ(years[1].spread, 1.0);
  EXPECT_EQ(years[2].mean, -2.0);
  EXPECT_DOUBLE_EQ(years[2].spread, std::sqrt(12.0));
}

// The number of successes in `trials` that a binomial count with success
// probability p falls below with probability at most `alarm`: the largest
// k with P(B < k) <= alarm, by summing the probabilities from 0.
int64_t SmallestCount(int64_t trials, double p, double alarm) {
  long double below = 0;
  for (int64_t k = 0; k <= trials; ++k) {
    long double log_term =
        std::lgamma(static_cast<long double>(trials + 1)) -
        std::lgamma(static_cast<long double>(k + 1)) -
        std::lgamma(static_cast<long double>(trials - k + 1)) +
        k * std::log(static_cast<long double>(p)) +
        (trials - k) * std::log1p(-static_cast<long double>(p));
    if (below + std::exp(log_term) > alarm) return k;
    below += std::exp(log_term);
  }
  return trials;
}

// Coverage of the interval of a mean over 200 realisations, on samples
// drawn from four laws: a normal one, two skewed to the right and one built
// like year 1 of the example project (most realisations a small cost, one
// in about seventy a cost ten times larger: skewness about -9). Each law's
// interval must hold its true mean in at least 93 % of the repetitions: a
// count of 4,000 repetitions below the threshold below happens with
// probability at most 1 in 4,000 for a coverage of 93 % or more, so the
// test fails by chance at most once in a thousand runs (four laws). For the
// record, Student's interval holds the year-1 law's mean in about 89 % of
// repetitions and fails this test by far.
TEST(YearlyTest, IntervalHoldsSkewedMeansAtTwoHundredRealisations) {
  constexpr int kRepetitions = 4000;
  constexpr int kRealisations = 200;
  const int64_t threshold = SmallestCount(kRepetitions, 0.93, 1.0 / 4000);
  EXPECT_GT(threshold, 3650);  // about 91.6 %
  std::mt19937_64 engine(20261217);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::exponential_distribution<double> exponential(1.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  struct Law {
    const char* name;
    double mean;
    std::function<double()> draw;
  };
  const Law laws[] = {
      {"normal", 3.0, [&] { return 3.0 + 2.0 * normal(engine); }},
      {"exponential", 1.0, [&] { return exponential(engine); }},
      {"lognormal", std::exp(0.5), [&] { return std::exp(normal(engine)); }},
      {"rare large cost", -5.0 * 69.0 / 70.0 - 50.0 / 70.0,
       [&] {
         return uniform(engine) < 1.0 / 70.0 ? -50.0 + 5.0 * normal(engine)
                                             : -5.0 + normal(engine);
       }},
  };
  for (const Law& law : laws) {
    SCOPED_TRACE(law.name);
    int64_t covered = 0;
    std::vector<float> flows(kRealisations);
    for (int r = 0; r < kRepetitions; ++r) {
      for (float& flow : flows) flow = static_cast<float>(law.draw());
      YearStatistics year = FigureYearExactly(flows, 0);
      ASSERT_TRUE(year.interval.has_value());
      covered +=
          year.interval->lower <= law.mean && law.mean <= year.interval->upper;
    }
    EXPECT_GE(covered, threshold) << covered << " of " << kRepetitions;
  }
}

}  // namespace
}  // namespace kestrune
