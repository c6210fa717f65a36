#include "analysis/tornado.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "analysis/rank_correlation.h"

namespace kestrune {

void PrintTo(const TornadoGroup& group, std::ostream* os) {
  *os << "{count " << group.count << ", bound " << group.bound << ", P50 "
      << group.p50.value << " (rank " << group.p50.rank << ")}";
}

namespace {

// A group as its count, edge, and its P50's rank and value.
testing::AssertionResult IsGroup(const TornadoGroup& group, std::size_t count,
                                 float bound, std::size_t rank, double p50) {
  if (group.count == count && group.bound == bound && group.p50.rank == rank &&
      group.p50.value == p50) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "count " << group.count << ", bound " << group.bound << ", rank "
         << group.p50.rank << ", P50 " << group.p50.value;
}

// Twenty realisations: the input is 1..20 in a scrambled order and the
// result is the value over 100 with the realisation's own noise.
// m = ceil(20 / 10) = 2, so the lowest tenth holds values 1 and 2, the
// highest values 19 and 20; the P50 of two is the smaller (rank
// ceil(2 / 2) = 1), and two have no interval.
TEST(FigureTornadoTest, MediansOfTheEndTenths) {
  std::vector<float> values;
  std::vector<double> results;
  for (int k = 1; k <= 20; ++k) {
    const int value = k * 2 % 21;  // a permutation of 1..20
    values.push_back(static_cast<float>(value));
    results.push_back(value / 100.0 + (k % 2 == 0 ? 0.5 : -0.5));
  }
  // Value 1 comes from k = 11 and 2 from k = 1 (odd: result lowered), 19
  // from k = 20 and 20 from k = 10 (even: result raised).
  const std::optional<TornadoBars> bars = FigureTornado(values, results);
  ASSERT_TRUE(bars.has_value());
  EXPECT_TRUE(IsGroup(bars->low, 2, 2.0f, 1, 0.01 - 0.5));
  EXPECT_TRUE(IsGroup(bars->high, 2, 19.0f, 1, 0.19 + 0.5));
  EXPECT_FALSE(bars->low.p50.interval.has_value());
  EXPECT_DOUBLE_EQ(bars->swing(), 0.69 - -0.49);
}

// Realisations that drew the edge value all belong to the tenth, whatever
// their order: here 10 values of 30, the lowest tenth's edge being the
// 3rd smallest (m = 3) value.
TEST(FigureTornadoTest, TiesAtTheEdgeJoinTheTenth) {
  std::vector<float> values = {5, 7, 7, 7, 7, 7, 7,  7,  9,  9,  //
                               9, 9, 9, 9, 9, 9, 9,  9,  9,  9,  //
                               9, 9, 9, 9, 9, 9, 11, 12, 13, 14};
  std::vector<double> results;
  for (int k = 0; k < 30; ++k) results.push_back(k / 100.0);
  const std::optional<TornadoBars> bars = FigureTornado(values, results);
  ASSERT_TRUE(bars.has_value());
  // Low: value 5 and the seven 7s, results 0.00..0.07: 8 of them, whose
  // P50 is the 4th.
  EXPECT_TRUE(IsGroup(bars->low, 8, 7.0f, 4, 0.03));
  // High: the 3rd largest value is 12, so 12, 13, 14: results 0.27..0.29,
  // whose P50 is the 2nd.
  EXPECT_TRUE(IsGroup(bars->high, 3, 12.0f, 2, 0.28));
}

TEST(FigureTornadoTest, NoBarsWhenTheTenthsCannotBeToldApart) {
  struct Case {
    const char* what;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"constant", std::vector<float>(10, 4.0f)},
      {"0 and -0", {0, -0.0f, 0, 0, -0.0f, 0, 0, 0, 0, -0.0f}},
      {"one realisation", {1.0f}},
      // Of twenty (m = 2), eighteen share the value 5: the 2nd smallest and
      // the 2nd largest value are both 5.
      {"eighteen of twenty alike",
       {1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9}},
  };
  for (const Case& c : cases) {
    const std::vector<double> results(c.values.size(), 0.1);
    EXPECT_EQ(FigureTornado(c.values, results), std::nullopt) << c.what;
  }
  EXPECT_EQ(FigureTornado({}, {}), std::nullopt);
  const std::vector<float> nine(9, 1.0f);
  const std::vector<double> ten_results(10, 0.1);
  EXPECT_EQ(FigureTornado(nine, ten_results), std::nullopt) << "lengths differ";
}

// One realisation apart at each end is enough for bars, however many share
// the middle value; a tenth then takes in every realisation tied at its
// edge.
TEST(FigureTornadoTest, ExtremesDrawnOnceStillGiveBars) {
  const std::vector<double> results = {0.1, 0.2, 0.3, 0.4, 0.5,
                                       0.6, 0.7, 0.8, 0.9, 1.0};
  const std::vector<float> values = {2, 2, 2, 2, 1, 2, 2, 2, 2, 3};
  const std::optional<TornadoBars> bars = FigureTornado(values, results);
  ASSERT_TRUE(bars.has_value());
  EXPECT_TRUE(IsGroup(bars->low, 1, 1.0f, 1, 0.5));
  EXPECT_TRUE(IsGroup(bars->high, 1, 3.0f, 1, 1.0));

  // Twenty with m = 2: the 2nd largest value is one of the seventeen 5s,
  // so the highest tenth holds those and the 9: 18 of 20 realisations,
  // which its count shows.
  std::vector<float> twenty = {1, 1, 9};
  twenty.resize(20, 5.0f);
  std::vector<double> twenty_results;
  for (int k = 0; k < 20; ++k) twenty_results.push_back(k / 100.0);
  const std::optional<TornadoBars> lopsided =
      FigureTornado(twenty, twenty_results);
  ASSERT_TRUE(lopsided.has_value());
  EXPECT_TRUE(IsGroup(lopsided->low, 2, 1.0f, 1, 0.00));
  // Results 0.02..0.19: the P50 of 18 is the 9th, 0.10.
  EXPECT_TRUE(IsGroup(lopsided->high, 18, 5.0f, 9, 0.10));
}

// An input that drives the result shows in its swing: the result rises
// with it, so the low tenth's median lies below the high tenth's; one that
// does not (independent noise) leaves both about the same.
TEST(FigureTornadoTest, SwingFollowsTheRelation) {
  std::mt19937_64 generator(5);
  constexpr int kCount = 5000;
  std::vector<float> driver(kCount);
  std::vector<float> noise(kCount);
  std::vector<double> results(kCount);
  auto uniform = [&] {
    return static_cast<float>(generator() >> 40) * 0x1p-24f;
  };
  for (int k = 0; k < kCount; ++k) {
    driver[k] = uniform();
    noise[k] = uniform();
    results[k] = 0.1 * driver[k] + 0.02 * uniform();
  }
  const TornadoBars strong = FigureTornado(driver, results).value();
  EXPECT_EQ(strong.low.count, 500u);
  EXPECT_EQ(strong.high.count, 500u);
  // Low tenth: driver below 0.1, results in [0, 0.03); high: above 0.9,
  // results in [0.09, 0.12).
  EXPECT_LT(strong.low.p50.value, 0.03);
  EXPECT_GT(strong.high.p50.value, 0.09);
  EXPECT_GT(strong.swing(), 0.06);
  // Each median has its interval, which holds it.
  ASSERT_TRUE(strong.low.p50.interval.has_value());
  EXPECT_LE(strong.low.p50.interval->lower, strong.low.p50.value);
  EXPECT_GE(strong.low.p50.interval->upper, strong.low.p50.value);
  const TornadoBars weak = FigureTornado(noise, results).value();
  EXPECT_LT(std::fabs(weak.swing()), 0.01);
}

TEST(BySwingTest, LargestSwingFirstThenThoseWithoutBars) {
  auto bars = [](double low, double high) {
    TornadoBars b;
    b.low.p50.value = low;
    b.high.p50.value = high;
    return std::optional<TornadoBars>(b);
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::optional<TornadoBars>> all = {
      bars(0.25, 0.5),    // 0: swing 0.25
      std::nullopt,       // 1: constant
      bars(0.75, 0.125),  // 2: swing -0.625
      bars(-inf, 0.5),    // 3: a tenth whose median has no rate
      bars(0.5, 0.75),    // 4: swing 0.25, after 0 in their given order
      bars(-inf, -inf),   // 5: no swing to speak of
  };
  EXPECT_EQ(BySwing(all), (std::vector<std::size_t>{3, 2, 0, 4, 5, 1}));
}

TEST(StrongestQuantitiesTest, ByMagnitudeThenOrder) {
  const std::vector<RankCorrelation> correlations = {
      {0.2, true},    // 0
      {0.0, false},   // 1: drawn with no spread
      {-0.7, true},   // 2
      {0.0, true},    // 3
      {0.7, true},    // 4: ties with 2 in magnitude, comes after it
      {-0.05, true},  // 5
      {0.0, false},   // 6
  };
  using Indices = std::vector<std::size_t>;
  EXPECT_EQ(StrongestQuantities(correlations, 3), (Indices{2, 4, 0}));
  EXPECT_EQ(StrongestQuantities(correlations, 7),
            (Indices{2, 4, 0, 5, 3, 1, 6}));
  EXPECT_EQ(StrongestQuantities(correlations, 100),
            (Indices{2, 4, 0, 5, 3, 1, 6}));
  EXPECT_EQ(StrongestQuantities(correlations, 0), Indices{});
  EXPECT_EQ(StrongestQuantities({}, 5), Indices{});
}

}  // namespace
}  // namespace kestrune
