#include "analysis/clustered.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/binomial_testutil.h"
#include "analysis/precision.h"
#include "analysis/proportion.h"
#include "sampling/deviates.h"

namespace kestrune {
namespace {

// Student's 97.5 % factors from the published tables.
constexpr double kT2 = 4.302652729749464;
constexpr double kT3 = 3.182446305284263;
constexpr double kT4 = 2.7764451051977987;
constexpr double kT39 = 2.0226909200367604;

// Values and cluster sizes, cluster by cluster.
struct Clustered {
  std::vector<double> values;
  std::vector<std::size_t> sizes;
};

Clustered Gather(const std::vector<std::vector<double>>& clusters) {
  Clustered c;
  for (const std::vector<double>& cluster : clusters) {
    c.values.insert(c.values.end(), cluster.begin(), cluster.end());
    c.sizes.push_back(cluster.size());
  }
  return c;
}

// Five clusters of four: the values 1..20, the ten smallest split 3, 2, 2,
// 2, 1 among the clusters.
Clustered FiveOfFour() {
  return Gather({{1, 6, 9, 13},
                 {2, 7, 14, 17},
                 {3, 10, 15, 18},
                 {4, 8, 16, 19},
                 {5, 11, 12, 20}});
}

// Clusters of 2, 3, 5 and 6 values: the values 1..16.
Clustered Unequal() {
  return Gather(
      {{3, 12}, {1, 7, 14}, {5, 8, 10, 13, 16}, {2, 4, 6, 9, 11, 15}});
}

struct Expected {
  int percent;
  double value;
  double share;
  double standard_error;
  double factor;
  std::size_t lower_rank;
  std::size_t upper_rank;
  double design_effect;
};

// The pooled sample is 1..n in each fixture, so a rank is its own value.
void ExpectFigure(const Clustered& c, const Expected& e) {
  SCOPED_TRACE(e.percent);
  const ClusteredQuantile q =
      QuantileOverClusters(c.values, c.sizes, e.percent);
  EXPECT_EQ(q.value, e.value);
  ASSERT_TRUE(q.interval.has_value());
  EXPECT_DOUBLE_EQ(q.interval->share, e.share);
  EXPECT_NEAR(q.interval->standard_error, e.standard_error, 1e-15);
  EXPECT_NEAR(q.interval->factor, e.factor, 1e-12);
  EXPECT_EQ(q.interval->lower_rank, e.lower_rank);
  EXPECT_EQ(q.interval->upper_rank, e.upper_rank);
  EXPECT_EQ(q.interval->lower, static_cast<double>(e.lower_rank));
  EXPECT_EQ(q.interval->upper, static_cast<double>(e.upper_rank));
  ASSERT_TRUE(q.interval->design_effect.has_value());
  EXPECT_NEAR(*q.interval->design_effect, e.design_effect, 1e-14);
}

TEST(ClusteredQuantileTest, FiveClustersOfFourByHand) {
  // N = 20, K = 5, t = 2.776445 for 4 degrees of freedom.
  // Median: rank 10, value 10; counts at or below it c = 3, 2, 2, 2, 1, so
  // F = 1/2, e = 1, 0, 0, 0, -1, s^2 = 5/4 * 2 / 400 = 1/160,
  // s = 0.0790569; N t s = 4.389945 ranks about N p = 10: ranks
  // ceil(5.61) = 6 and ceil(14.39) = 15. Design effect s^2 N / (F (1 - F))
  // = 0.5 (the clusters split the lower half more evenly than chance).
  // P90: rank 2, value 2; c = 1, 1, 0, 0, 0, F = 1/10, e = 0.6, 0.6, -0.4,
  // -0.4, -0.4, sum e^2 = 1.2, s^2 = 5/4 * 1.2 / 400 = 0.00375; N t s =
  // 3.400437: ranks ceil(-1.40) -> 1 and ceil(5.40) = 6; design effect
  // 0.00375 * 20 / 0.09 = 5/6.
  // P10: rank 18, value 18; c = 4, 4, 4, 3, 3, F = 9/10, e = 0.4, 0.4, 0.4,
  // -0.6, -0.6, the same s: ranks ceil(14.60) = 15 and ceil(21.4) -> 20.
  const Clustered c = FiveOfFour();
  const double s50 = std::sqrt(1.0 / 160);
  const double s10 = std::sqrt(0.00375);
  ExpectFigure(c, {50, 10, 0.5, s50, kT4, 6, 15, 0.5});
  ExpectFigure(c, {10, 2, 0.1, s10, kT4, 1, 6, 5.0 / 6});
  ExpectFigure(c, {90, 18, 0.9, s10, kT4, 15, 20, 5.0 / 6});

  // The three at once give the same.
  const ClusteredFigures all = FigureClusteredQuantiles(c.values, c.sizes);
  EXPECT_EQ(all.count, 20u);
  EXPECT_EQ(all.clusters, 5u);
  EXPECT_EQ(all.p90, QuantileOverClusters(c.values, c.sizes, 10));
  EXPECT_EQ(all.p50, QuantileOverClusters(c.values, c.sizes, 50));
  EXPECT_EQ(all.p10, QuantileOverClusters(c.values, c.sizes, 90));
}

TEST(ClusteredQuantileTest, UnequalClustersByHand) {
  // Sizes 2, 3, 5, 6: N = 16, K = 4, t = 3.182446. With C values at or
  // below the quantile, e_k N = c_k N - C n_k and s^2 = 4/3 * sum (e_k N)^2
  // / N^4.
  // Median: rank 8; c = 1, 2, 2, 3, C = 8: e N = 0, 8, -8, 0, sum 128,
  // s = sqrt(4/3 * 128) / 256 = 0.0510310; N t s = 2.598457: ranks
  // ceil(5.40) = 6, ceil(10.60) = 11; design effect 4/3 * 128 / (16 * 8 *
  // 8) = 1/6.
  // P90: rank 2; c = 0, 1, 0, 1, C = 2: e N = -4, 10, -10, 4, sum 232,
  // s = 0.0687026; N t s = 3.498279 about 1.6: ranks 1 and ceil(5.10) = 6;
  // design effect 4/3 * 232 / (16 * 2 * 14) = 0.690476.
  // P10: rank 15; c = 2, 3, 4, 6, C = 15: e N = 2, 3, -11, 6, sum 170,
  // s = 0.0588104; N t s = 2.994573 about 14.4: ranks ceil(11.41) = 12 and
  // 16; design effect 4/3 * 170 / (16 * 15 * 1) = 0.944444.
  const Clustered c = Unequal();
  ExpectFigure(
      c, {50, 8, 0.5, std::sqrt(4.0 / 3 * 128) / 256, kT3, 6, 11, 1.0 / 6});
  ExpectFigure(c, {10, 2, 0.125, std::sqrt(4.0 / 3 * 232) / 256, kT3, 1, 6,
                   4.0 / 3 * 232 / 448});
  ExpectFigure(c, {90, 15, 0.9375, std::sqrt(4.0 / 3 * 170) / 256, kT3, 12, 16,
                   4.0 / 3 * 170 / 240});
}

TEST(ClusteredQuantileTest, FewClustersThatDifferSpanTheWholeSample) {
  // Three clusters of four, 1..4, 5..8, 9..12. Median 6: c = 4, 2, 0, F =
  // 1/2, e = 2, 0, -2, s^2 = 3/2 * 8 / 144 = 1/12; t = 4.302653 for 2
  // degrees of freedom makes t s = 1.24, beyond both ends.
  const Clustered c = Gather({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  ExpectFigure(c, {50, 6, 0.5, std::sqrt(1.0 / 12), kT2, 1, 12, 4});
}

TEST(ClusteredQuantileTest, ConstantClustersCountOnlyAsClusters) {
  // 40 clusters of 25 equal values, the constants 0..39 in shuffled order.
  // Median: rank 500, the 20th constant, 19; F = 1/2 exactly and s^2 =
  // F (1 - F) / (K - 1) = 0.25 / 39: the binomial spread of 40 values, not
  // of 1000. N t s = 161.94 ranks with t = 2.022691 for 39 degrees: ranks
  // ceil(338.06) = 339 and ceil(661.94) = 662, the constants 13 and 26.
  // Design effect N / (K - 1) = 1000 / 39.
  std::vector<std::vector<double>> clusters;
  for (int k = 0; k < 40; ++k) clusters.emplace_back(25, (k * 17) % 40);
  const Clustered c = Gather(clusters);
  const ClusteredQuantile q = QuantileOverClusters(c.values, c.sizes, 50);
  EXPECT_EQ(q.value, 19);
  ASSERT_TRUE(q.interval.has_value());
  EXPECT_NEAR(q.interval->standard_error, std::sqrt(0.25 / 39), 1e-15);
  EXPECT_NEAR(q.interval->factor, kT39, 1e-12);
  EXPECT_EQ(q.interval->lower_rank, 339u);
  EXPECT_EQ(q.interval->upper_rank, 662u);
  EXPECT_EQ(q.interval->lower, 13);
  EXPECT_EQ(q.interval->upper, 26);
  EXPECT_NEAR(*q.interval->design_effect, 1000.0 / 39, 1e-12);

  // All the variance lies between the clusters.
  const std::optional<VarianceSplit> split = SplitVariance(c.values, c.sizes);
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->share, 1);
  EXPECT_EQ(split->ratio, 1);
  EXPECT_EQ(split->design_effect, 25);  // sum n^2 / N = n
}

TEST(ClusteredQuantileTest, AlikeClustersGiveTheBinomialSpread) {
  // 2000 clusters of 20 independent normal values: no cluster differs but
  // by chance, so s^2 should be F (1 - F) / N of 40000 independent values.
  // Its ratio to that, the design effect, is then a chi-square with K - 1 =
  // 1999 degrees of freedom over 1999, between 0.8992 and 1.1074 with
  // probability 0.999; the bounds below are a little wider for the
  // hypergeometric counts and the sample quantile. The interval's width in
  // ranks, 2 N t s, then matches the order-statistic interval of 40000
  // independent values to the square root of that, within 7 %.
  DeviateStream normals(-4242);
  Clustered c;
  for (int k = 0; k < 2000; ++k) {
    for (int i = 0; i < 20; ++i) c.values.push_back(normals.gasdev());
    c.sizes.push_back(20);
  }
  const ClusteredFigures figures = FigureClusteredQuantiles(c.values, c.sizes);
  const ClusteredQuantile* levels[] = {&figures.p90, &figures.p50,
                                       &figures.p10};
  const int percents[] = {10, 50, 90};
  for (int l = 0; l < 3; ++l) {
    SCOPED_TRACE(percents[l]);
    const ClusteredInterval& interval = *levels[l]->interval;
    const double binomial =
        std::sqrt(interval.share * (1 - interval.share) / 40000);
    EXPECT_GT(*interval.design_effect, 0.89);
    EXPECT_LT(*interval.design_effect, 1.11);
    EXPECT_NEAR(interval.standard_error / binomial,
                std::sqrt(*interval.design_effect), 1e-12);
    const RankInterval independent = *QuantileRankInterval(40000, percents[l]);
    const double width =
        static_cast<double>(interval.upper_rank - interval.lower_rank);
    const double independent_width =
        static_cast<double>(independent.upper - independent.lower);
    EXPECT_NEAR(width / independent_width, 1, 0.07);
  }
}

TEST(ClusteredQuantileTest, OneClusterHasNoIntervalAndEmptyClustersDoNotCount) {
  const Clustered one = Gather({{5, 1, 4, 2, 3}});
  const ClusteredQuantile q = QuantileOverClusters(one.values, one.sizes, 50);
  EXPECT_EQ(q.rank, 3u);
  EXPECT_EQ(q.value, 3);
  EXPECT_FALSE(q.interval.has_value());
  EXPECT_FALSE(SplitVariance(one.values, one.sizes).has_value());
  const ClusteredQuantile q_empty =
      QuantileOverClusters(one.values, std::vector<std::size_t>{0, 5, 0}, 50);
  EXPECT_EQ(q_empty, q);

  // Empty clusters around and between the five of FiveOfFour: the same K =
  // 5 and the same figures.
  const Clustered five = FiveOfFour();
  const std::vector<std::size_t> padded = {0, 4, 4, 0, 0, 4, 4, 4, 0};
  const ClusteredFigures figures =
      FigureClusteredQuantiles(five.values, padded);
  EXPECT_EQ(figures.clusters, 5u);
  EXPECT_EQ(figures, FigureClusteredQuantiles(five.values, five.sizes));
}

TEST(ClusteredQuantileTest, AllValuesEqualGiveAPointInterval) {
  const Clustered c = Gather({{7, 7}, {7, 7, 7}, {7}});
  const ClusteredQuantile q = QuantileOverClusters(c.values, c.sizes, 90);
  ASSERT_TRUE(q.interval.has_value());
  EXPECT_EQ(q.interval->share, 1);
  EXPECT_EQ(q.interval->standard_error, 0);
  EXPECT_EQ(q.interval->lower, 7);
  EXPECT_EQ(q.interval->upper, 7);
  EXPECT_FALSE(q.interval->design_effect.has_value());
  EXPECT_FALSE(SplitVariance(c.values, c.sizes).has_value());
}

TEST(ClusteredQuantileTest, SizesThatDoNotMatchTheValuesAreRefused) {
  const std::vector<double> values = {1, 2, 3, 4};
  struct Case {
    std::vector<std::size_t> sizes;
    const char* named;
  };
  const Case cases[] = {{{2, 1}, "add up to 3, but there are 4 values"},
                        {{2, 3}, "more than the 4 values"},
                        {{}, "add up to 0, but there are 4 values"}};
  for (const Case& c : cases) {
    try {
      QuantileOverClusters(values, c.sizes, 50);
      ADD_FAILURE() << c.named;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
          << error.what();
    }
    EXPECT_THROW(SplitVariance(values, c.sizes), std::invalid_argument);
  }
  EXPECT_THROW(FigureClusteredQuantiles({}, std::vector<std::size_t>{0}),
               std::invalid_argument);
}

TEST(SplitVarianceTest, OneWayAnalysisByHand) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> clusters;
    double share;
    double ratio;
    double design_effect;
  };
  const Case cases[] = {
      // Means 2, 5, 6.5, grand mean 5. SSB = 2 * 9 + 0 + 4 * 2.25 = 27,
      // SSW = 2 + 2 + 45 = 49. MSB = 13.5, MSW = 49/6, n0 = (9 - 29/9) / 2
      // = 26/9, between = (13.5 - 49/6) / (26/9) = 24/13, share = (24/13) /
      // (24/13 + 49/6) = 144/781; ratio 27/76; design effect 1 + (29/9 -
      // 1) * 144/781 = 1101/781.
      {"unequal",
       {{1, 3}, {4, 5, 6}, {2, 5, 8, 11}},
       144.0 / 781,
       27.0 / 76,
       1101.0 / 781},
      // Means 2 and 2.5: SSB = 0.25, SSW = 8 + 4.5; MSB = 0.25 is far below
      // MSW = 6.25, so the estimate between (0.25 - 6.25) / 2 = -3 is taken
      // as 0.
      {"less than chance", {{0, 4}, {1, 4}}, 0, 0.25 / 12.75, 1},
      // Equal means: nothing between.
      {"equal means", {{1, 3}, {1, 3}, {3, 1}}, 0, 0, 1},
      // Constants 2, 5, 7 in clusters of 2, 3, 1: SSW = 0; design effect
      // sum n^2 / N = 14/6.
      {"constants", {{2, 2}, {5, 5, 5}, {7}}, 1, 1, 14.0 / 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Clustered data = Gather(c.clusters);
    const std::optional<VarianceSplit> split =
        SplitVariance(data.values, data.sizes);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->count, data.values.size());
    EXPECT_EQ(split->clusters, c.clusters.size());
    EXPECT_NEAR(split->share, c.share, 1e-15);
    EXPECT_NEAR(split->ratio, c.ratio, 1e-15);
    EXPECT_NEAR(split->design_effect, c.design_effect, 1e-15);
  }
}

TEST(SplitVarianceTest, ACommonOffsetChangesNothingButRounding) {
  const Clustered c = Gather({{1, 3}, {4, 5, 6}, {2, 5, 8, 11}});
  Clustered shifted = c;
  for (double& y : shifted.values) y += 1e6;
  const std::optional<VarianceSplit> split =
      SplitVariance(shifted.values, shifted.sizes);
  ASSERT_TRUE(split.has_value());
  EXPECT_NEAR(split->share, 144.0 / 781, 1e-12);
  EXPECT_NEAR(split->ratio, 27.0 / 76, 1e-12);
}

TEST(SplitVarianceTest, UndefinedSplitsAreNone) {
  // One value per cluster leaves no spread within; an infinite value.
  const Clustered singles = Gather({{1}, {2}, {3}});
  EXPECT_FALSE(SplitVariance(singles.values, singles.sizes).has_value());
  const Clustered infinite = Gather({{1, 2}, {3, INFINITY}});
  EXPECT_FALSE(SplitVariance(infinite.values, infinite.sizes).has_value());
}

TEST(EstimateClustersTest, ScalesWithTheSquareOfTheHalfWidth) {
  // FiveOfFour's median interval runs from 6 to 15: h = 4.5 from K = 5.
  const Clustered c = FiveOfFour();
  const ClusteredQuantile p50 = QuantileOverClusters(c.values, c.sizes, 50);
  struct Case {
    double wanted;
    std::optional<double> clusters;
  };
  const Case cases[] = {
      {4.5, 5},    // as now
      {1.5, 45},   // a third of it: nine times the clusters
      {1.0, 102},  // 5 * 20.25 = 101.25, rounded up
      {100, 2},    // 5 * 0.002 rounds up to 1; at least 2
      {0, std::nullopt},
      {-1, std::nullopt},
      {INFINITY, std::nullopt},
      {NAN, std::nullopt},
  };
  for (const Case& e : cases) {
    EXPECT_EQ(EstimateClustersForPrecision(p50, 5, e.wanted), e.clusters)
        << e.wanted;
  }
  const Clustered one = Gather({{1, 2, 3, 4, 5, 6, 7}});
  EXPECT_FALSE(EstimateClustersForPrecision(
                   QuantileOverClusters(one.values, one.sizes, 50), 1, 1.0)
                   .has_value());
}

TEST(ClusteredQuantileTest, IntervalsCoverTheTrueQuantilesOfClusteredData) {
  // 4000 repetitions of K = 20 clusters of 200: a cluster effect normal with
  // standard deviation 1 and within it noise normal with standard deviation
  // 1, so a realisation is normal with variance 2 and the true 10 %, 50 %
  // and 90 % quantiles are -z, 0 and z with z = 1.2815516 * sqrt(2). Each
  // level fails when fewer than 3664 intervals (91.6 %) hold its quantile;
  // a method that covers 93 % gets fewer with probability 0.00033, so the
  // three together raise a false alarm less than once in a thousand.
  // Observed (these deviates): P90 3742 (93.55 %, exact 95 % interval 92.74
  // to 94.29 %), P50 3840 (96.00 %, 95.35 to 96.59 %), P10 3742 (93.55 %,
  // 92.74 to 94.29 %).
  constexpr int kRepetitions = 4000;
  constexpr int kClusters = 20;
  constexpr int kSize = 200;
  const double z = 1.2815515655446004 * std::sqrt(2.0);
  const double truth[] = {-z, 0, z};
  DeviateStream normals(-20240612);
  Clustered c;
  c.values.resize(kClusters * kSize);
  c.sizes.assign(kClusters, kSize);
  int held[3] = {0, 0, 0};
  for (int r = 0; r < kRepetitions; ++r) {
    for (int k = 0; k < kClusters; ++k) {
      const double effect = normals.gasdev();
      for (int i = 0; i < kSize; ++i) {
        c.values[k * kSize + i] = effect + normals.gasdev();
      }
    }
    const ClusteredFigures f = FigureClusteredQuantiles(c.values, c.sizes);
    const ClusteredQuantile* levels[] = {&f.p90, &f.p50, &f.p10};
    for (int l = 0; l < 3; ++l) {
      held[l] += levels[l]->interval->lower <= truth[l] &&
                 truth[l] <= levels[l]->interval->upper;
    }
  }
  // The threshold from exact binomial sums: P(held < threshold) <= 1/3000.
  std::size_t threshold = 0;
  long double below = 0;
  for (;; ++threshold) {
    const long double p = BinomialProbability(kRepetitions, 93, threshold);
    if (below + p > 1.0L / 3000) break;
    below += p;
  }
  EXPECT_EQ(threshold, 3664u);
  for (int l = 0; l < 3; ++l) {
    const Proportion rate = FigureProportion(held[l], kRepetitions);
    std::printf("level %d: %d of %d (%.4f, %.4f to %.4f)\n", l, held[l],
                kRepetitions, rate.share, rate.lower, rate.upper);
    EXPECT_GE(static_cast<std::size_t>(held[l]), threshold) << l;
  }
}

}  // namespace
}  // namespace kestrune
