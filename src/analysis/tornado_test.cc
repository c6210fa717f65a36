#include "analysis/tornado.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <vector>

#include "analysis/rank_correlation.h"

namespace kestrune {

void PrintTo(const TornadoBar& bar, std::ostream* os) {
  *os << "{count " << bar.count << ", bound " << bar.bound << ", P90 "
      << bar.p90 << ", P10 " << bar.p10 << "}";
}

namespace {

// Twenty realisations: the quantity is 1..20 in a scrambled order and the
// rate of return is the value over 100 with the realisation's own noise.
// m = ceil(20 / 10) = 2, so the lowest tenth holds values 1 and 2, the
// highest values 19 and 20; of two rates the 10 % quantile is the smaller
// and the 90 % quantile the larger.
TEST(FigureTornadoTest, BarsOfTheEndTenths) {
  std::vector<float> values;
  std::vector<float> rates;
  for (int k = 1; k <= 20; ++k) {
    const int value = k * 2 % 21;  // a permutation of 1..20
    values.push_back(static_cast<float>(value));
    rates.push_back(value / 100.0f + (k % 2 == 0 ? 0.5f : -0.5f));
  }
  // Value 1 comes from k = 11 and 2 from k = 1 (odd: rate lowered), 19
  // from k = 20 and 20 from k = 10 (even: rate raised).
  const std::optional<TornadoBars> bars = FigureTornado(values, rates);
  ASSERT_TRUE(bars.has_value());
  EXPECT_EQ(bars->low, (TornadoBar{2, 2.0f, 0.01f - 0.5f, 0.02f - 0.5f}));
  EXPECT_EQ(bars->high, (TornadoBar{2, 19.0f, 0.19f + 0.5f, 0.20f + 0.5f}));
}

// Realisations that drew the edge value all belong to the tenth, whatever
// their order: here 10 values of 30, the lowest tenth's edge being the
// 3rd smallest (m = 3) value.
TEST(FigureTornadoTest, TiesAtTheEdgeJoinTheTenth) {
  std::vector<float> values = {5, 7, 7, 7, 7, 7, 7,  7,  9,  9,  //
                               9, 9, 9, 9, 9, 9, 9,  9,  9,  9,  //
                               9, 9, 9, 9, 9, 9, 11, 12, 13, 14};
  std::vector<float> rates;
  for (int k = 0; k < 30; ++k) rates.push_back(static_cast<float>(k) / 100);
  const std::optional<TornadoBars> bars = FigureTornado(values, rates);
  ASSERT_TRUE(bars.has_value());
  // Low: value 5 and the seven 7s, rates 0.00..0.07: 8 of them, the 10 %
  // quantile is the 1st, the 90 % the 8th (ceil(7.2)).
  EXPECT_EQ(bars->low, (TornadoBar{8, 7.0f, 0.00f, 0.07f}));
  // High: the 3rd largest value is 12, so 12, 13, 14: rates 0.27..0.29.
  EXPECT_EQ(bars->high, (TornadoBar{3, 12.0f, 0.27f, 0.29f}));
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
    const std::vector<float> rates(c.values.size(), 0.1f);
    EXPECT_EQ(FigureTornado(c.values, rates), std::nullopt) << c.what;
  }
  EXPECT_EQ(FigureTornado({}, {}), std::nullopt);
  const std::vector<float> nine(9, 1.0f);
  const std::vector<float> ten_rates(10, 0.1f);
  EXPECT_EQ(FigureTornado(nine, ten_rates), std::nullopt) << "lengths differ";
}

// One realisation apart at each end is enough for bars, however many share
// the middle value; a tenth then takes in every realisation tied at its
// edge.
TEST(FigureTornadoTest, ExtremesDrawnOnceStillGiveBars) {
  const std::vector<float> rates = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f,
                                    0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
  const std::vector<float> values = {2, 2, 2, 2, 1, 2, 2, 2, 2, 3};
  const std::optional<TornadoBars> bars = FigureTornado(values, rates);
  ASSERT_TRUE(bars.has_value());
  EXPECT_EQ(bars->low, (TornadoBar{1, 1.0f, 0.5f, 0.5f}));
  EXPECT_EQ(bars->high, (TornadoBar{1, 3.0f, 1.0f, 1.0f}));

  // Twenty with m = 2: the 2nd largest value is one of the seventeen 5s,
  // so the highest tenth holds those and the 9.
  std::vector<float> twenty = {1, 1, 9};
  twenty.resize(20, 5.0f);
  std::vector<float> twenty_rates;
  for (int k = 0; k < 20; ++k) twenty_rates.push_back(k / 100.0f);
  const std::optional<TornadoBars> lopsided =
      FigureTornado(twenty, twenty_rates);
  ASSERT_TRUE(lopsided.has_value());
  EXPECT_EQ(lopsided->low, (TornadoBar{2, 1.0f, 0.00f, 0.01f}));
  // Rates 0.02..0.19: the 10 % quantile is the 2nd of 18, the 90 % the
  // 17th (ceil(16.2)).
  EXPECT_EQ(lopsided->high, (TornadoBar{18, 5.0f, 0.03f, 0.18f}));
}

// A quantity that drives the rate of return shows in its bars: the rate
// rises with it, so the low tenth's rates lie below the high tenth's; one
// that does not (independent noise) leaves both bars about the same.
TEST(FigureTornadoTest, BarsFollowTheRelation) {
  std::mt19937_64 generator(5);
  constexpr int kCount = 5000;
  std::vector<float> driver(kCount);
  std::vector<float> noise(kCount);
  std::vector<float> rates(kCount);
  auto uniform = [&] {
    return static_cast<float>(generator() >> 40) * 0x1p-24f;
  };
  for (int k = 0; k < kCount; ++k) {
    driver[k] = uniform();
    noise[k] = uniform();
    rates[k] = 0.1f * driver[k] + 0.02f * uniform();
  }
  const TornadoBars strong = FigureTornado(driver, rates).value();
  EXPECT_EQ(strong.low.count, 500u);
  EXPECT_EQ(strong.high.count, 500u);
  // Low tenth: driver below 0.1, rates in [0, 0.03); high: above 0.9,
  // rates in [0.09, 0.12).
  EXPECT_LT(strong.low.p10, 0.03f);
  EXPECT_GT(strong.high.p90, 0.09f);
  const TornadoBars weak = FigureTornado(noise, rates).value();
  EXPECT_NEAR(weak.low.p90, weak.high.p90, 0.01f);
  EXPECT_NEAR(weak.low.p10, weak.high.p10, 0.01f);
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
