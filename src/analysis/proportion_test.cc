#include "analysis/proportion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune {
namespace {

// P(B <= k) for B binomial (n, p), summed term by term in long double from
// logarithms of the binomial coefficients: a computation of its own, not
// the continued fraction the code uses.
long double LowerTail(int64_t k, int64_t n, long double p) {
  long double sum = 0;
  for (int64_t j = 0; j <= k; ++j) {
    long double log_term = std::lgamma(static_cast<long double>(n + 1)) -
                           std::lgamma(static_cast<long double>(j + 1)) -
                           std::lgamma(static_cast<long double>(n - j + 1)) +
                           j * std::log(p) + (n - j) * std::log1p(-p);
    sum += std::exp(log_term);
  }
  return sum;
}

TEST(ProportionTest, EndsWhereTheBinomialTailsAreTwoAndAHalfPercent) {
  struct Case {
    int64_t k, n;
  };
  const Case cases[] = {{1, 10},   {5, 10},    {9, 10},       {3, 200},
                        {50, 100}, {27, 1000}, {2700, 100000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " of " + std::to_string(c.n));
    Proportion p = FigureProportion(c.k, c.n);
    EXPECT_EQ(p.share, static_cast<double>(c.k) / c.n);
    // At the lower end, P(B >= k) = 2.5 %; at the upper, P(B <= k) = 2.5 %.
    EXPECT_NEAR(1 - LowerTail(c.k - 1, c.n, p.lower), 0.025, 1e-9);
    EXPECT_NEAR(LowerTail(c.k, c.n, p.upper), 0.025, 1e-9);
    EXPECT_LT(p.lower, p.share);
    EXPECT_GT(p.upper, p.share);
  }
}

TEST(ProportionTest, NoneAndAllHaveClosedForms) {
  for (int64_t n : {1, 2, 10, 1000, 1000000}) {
    SCOPED_TRACE(n);
    // P(B = 0) = (1 - p)^n = 2.5 % at the upper end, and symmetrically.
    Proportion none = FigureProportion(0, n);
    EXPECT_EQ(none.lower, 0.0);
    EXPECT_NEAR(none.upper, 1 - std::pow(0.025, 1.0 / n), 1e-14);
    Proportion all = FigureProportion(n, n);
    EXPECT_EQ(all.upper, 1.0);
    EXPECT_NEAR(all.lower, std::pow(0.025, 1.0 / n), 1e-14);
  }
}

TEST(ProportionTest, PublishedValuesForSmallCounts) {
  // One success in ten trials: 0.0025 to 0.4450, to four decimals, as in
  // the usual tables of the exact interval.
  Proportion p = FigureProportion(1, 10);
  EXPECT_NEAR(p.lower, 0.0025, 5e-5);
  EXPECT_NEAR(p.upper, 0.4450, 5e-5);
  // Half of a hundred: 0.3983 to 0.6017, symmetric about one half.
  Proportion half = FigureProportion(50, 100);
  EXPECT_NEAR(half.lower, 0.3983, 5e-5);
  EXPECT_NEAR(half.lower + half.upper, 1.0, 1e-12);
}

TEST(ProportionTest, NoRealisationsGiveTheWholeRange) {
  Proportion p = FigureProportion(0, 0);
  EXPECT_EQ(p.share, 0.0);
  EXPECT_EQ(p.lower, 0.0);
  EXPECT_EQ(p.upper, 1.0);
}

}  // namespace
}  // namespace kestrune
