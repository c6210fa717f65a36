#include "analysis/pooled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrune {
namespace {

TEST(ShareOverFieldsTest, StandardErrorBetweenTheFields) {
  // Six fields of 5, counting 2, 3, 2, 3, 2, 3: F = 15 / 30 = 0.5; the
  // residuals c_k - F n_k are -0.5, 0.5, ... (their squares add to 1.5), so
  // s^2 = 6 / 5 * 1.5 / 30^2 = 0.002; t for 5 degrees of freedom is
  // 2.5705818366.
  const std::vector<int64_t> counts = {2, 3, 2, 3, 2, 3};
  const std::vector<std::size_t> sizes(6, 5);
  Proportion p = ShareOverFields(counts, sizes);
  EXPECT_EQ(p.count, 15);
  EXPECT_EQ(p.total, 30);
  EXPECT_EQ(p.share, 0.5);
  const double half = 2.5705818366 * std::sqrt(0.002);
  EXPECT_NEAR(p.lower, 0.5 - half, 1e-9);
  EXPECT_NEAR(p.upper, 0.5 + half, 1e-9);
  // Fields that agree exactly leave no spread between them.
  Proportion alike = ShareOverFields(std::vector<int64_t>{1, 1, 1},
                                     std::vector<std::size_t>{4, 4, 4});
  EXPECT_EQ(alike.lower, 0.25);
  EXPECT_EQ(alike.upper, 0.25);
  // Ends are clipped to 0 and 1.
  Proportion wide = ShareOverFields(std::vector<int64_t>{0, 4},
                                    std::vector<std::size_t>{4, 4});
  EXPECT_EQ(wide.lower, 0.0);
  EXPECT_EQ(wide.upper, 1.0);
}

TEST(ShareOverFieldsTest, OneFieldIsTheExactInterval) {
  Proportion p =
      ShareOverFields(std::vector<int64_t>{0}, std::vector<std::size_t>{10});
  EXPECT_EQ(p, FigureProportion(0, 10));
}

TEST(MeanOverFieldsTest, StandardErrorBetweenTheFields) {
  // Fields {1, 2, 3}, {4, 5, 6}, {7, 8, 9}: totals 6, 15, 24 about a mean
  // of 5 (15 a field): residuals -9, 0, 9, so s^2 = 3 / 2 * 162 / 9^2 = 3;
  // t for 2 degrees of freedom is 4.3026527297.
  const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<std::size_t> sizes = {3, 3, 3};
  std::optional<MeanInterval> m = MeanOverFields(values, sizes);
  ASSERT_TRUE(m.has_value());
  EXPECT_DOUBLE_EQ(m->standard_error, std::sqrt(3.0));
  EXPECT_NEAR(m->lower, 5 - 4.3026527297 * std::sqrt(3.0), 1e-9);
  EXPECT_NEAR(m->upper, 5 + 4.3026527297 * std::sqrt(3.0), 1e-9);
  EXPECT_FALSE(MeanOverFields(values, std::vector<std::size_t>{9}));
}

// Over several fields the quantiles' intervals are the clusters'; over one
// they are the order statistics'.
TEST(QuantilesOverFieldsTest, OneFieldOrSeveral) {
  std::vector<double> values;
  for (int k = 0; k < 400; ++k) values.push_back(k % 97);
  RateFigures one = QuantilesOverFields(values, std::vector<std::size_t>{400});
  EXPECT_EQ(one, FigureQuantiles(values));
  RateFigures four =
      QuantilesOverFields(values, std::vector<std::size_t>{100, 100, 100, 100});
  EXPECT_EQ(four.p50.value, one.p50.value);
  ASSERT_TRUE(four.p50.interval.has_value());
  EXPECT_FALSE(four.p50.interval->ranks.exact);
  EXPECT_EQ(four.p50.interval->ranks.coverage, 0.95);
}

}  // namespace
}  // namespace kestrune
