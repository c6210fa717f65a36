#include "analysis/rank_correlation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace kestrune {
namespace {

TEST(AverageRanksTest, TiesShareTheMeanOfTheirRanks) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> values;
    std::vector<double> ranks;
  };
  const Case cases[] = {
      {{}, {}},
      {{7.0f}, {1}},
      {{3.0f, 1.0f, 2.0f}, {3, 1, 2}},
      {{1.0f, 2.0f, 2.0f, 3.0f}, {1, 2.5, 2.5, 4}},
      {{5.0f, 5.0f, 5.0f}, {2, 2, 2}},
      // Negative values order below positive ones, -0 ties with 0.
      {{-1.0f, -2.0f, 0.5f, -0.0f, 0.0f}, {2, 1, 5, 3.5, 3.5}},
      {{inf, -inf, 1.0f, -inf}, {4, 1.5, 3, 1.5}},
      // Values one unit in the last place apart are not tied.
      {{0x1.000002p+0f, 1.0f, 0x1.000002p+0f}, {2.5, 1, 2.5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AverageRanks(c.values), c.ranks)
        << "first of " << c.values.size();
  }
}

// The radix sort gives the ranks a comparison sort gives, on samples that
// exercise every byte of the key: arbitrary bit patterns (subnormals,
// infinities, both zeros), heavy ties, and values that share their high
// bytes so that passes are skipped.
TEST(AverageRanksTest, RadixSortRanksAsAComparisonSortDoes) {
  std::mt19937_64 generator(11);
  auto any_number = [&] {
    for (;;) {
      const auto bits = static_cast<uint32_t>(generator());
      const float value = std::bit_cast<float>(bits);
      if (!std::isnan(value)) return value;
    }
  };
  std::vector<std::vector<float>> samples;
  for (std::size_t n : {0, 1, 2, 3, 257, 100000}) {
    std::vector<float> arbitrary(n);
    std::vector<float> ties(n);
    std::vector<float> narrow(n);
    std::vector<float> signs(n);
    for (std::size_t k = 0; k < n; ++k) {
      arbitrary[k] = any_number();
      ties[k] = static_cast<float>(generator() % 7) - 3.0f;
      narrow[k] = 0.1f + static_cast<float>(generator() % 4096) * 0x1p-30f;
      const float zeros[] = {0.0f, -0.0f, 0x1p-149f, -0x1p-149f};
      signs[k] = zeros[generator() % 4];
    }
    samples.insert(samples.end(), {arbitrary, ties, narrow, signs});
  }
  samples.push_back(std::vector<float>(1000, 2.5f));
  for (const std::vector<float>& sample : samples) {
    EXPECT_EQ(AverageRanks(sample), AverageRanksBySorting(sample))
        << sample.size() << " values";
  }
}

TEST(SpearmanCorrelationTest, SmallCasesByHand) {
  struct Case {
    std::vector<float> x;
    std::vector<float> y;
    RankCorrelation expected;
  };
  const Case cases[] = {
      // Any increasing relation correlates perfectly, exactly 1.
      {{1, 2, 3, 4, 5}, {1, 8, 27, 64, 125}, {1.0, true}},
      {{0.3f, -2, 7, 0.1f}, {0.09f, -8, 49, 0.01f}, {1.0, true}},
      // A decreasing one gives exactly -1.
      {{1, 2, 3, 4, 5}, {9, 7, 5, 3, -1}, {-1.0, true}},
      // Ranks x 1, 2.5, 2.5, 4, 5 and y 2, 1, 4, 3, 5: centred sums 6.5,
      // 9.5 and 10, so r = 6.5 / sqrt(95).
      {{1, 2, 2, 4, 5}, {2, 1, 4, 3, 5}, {0.66688592885535025, true}},
      // Ties on both sides: ranks x 1.5, 1.5, 3, 4 and y 1, 2.5, 2.5, 4;
      // centred sums 3.75, 4.5, 4.5, so r = 5/6.
      {{1, 1, 2, 3}, {0, 5, 5, 6}, {0.83333333333333337, true}},
      // Uncorrelated ranks: 1 2 3 4 against 2 4 1 3, sum of products 0.
      {{1, 2, 3, 4}, {2, 4, 1, 3}, {0.0, true}},
  };
  for (const Case& c : cases) {
    // The correlation is symmetric in its two samples.
    for (const RankCorrelation& r :
         {SpearmanCorrelation(c.x, c.y), SpearmanCorrelation(c.y, c.x)}) {
      EXPECT_TRUE(r.defined) << c.y[0];
      // Within a unit in the last place; perfect relations exactly.
      EXPECT_NEAR(r.value, c.expected.value, 1.2e-16) << c.y[0];
      if (std::abs(c.expected.value) == 1.0) {
        EXPECT_EQ(r.value, c.expected.value) << c.y[0];
      }
    }
  }
}

TEST(SpearmanCorrelationTest, NoCorrelationIsSaidSoAndNeverNaN) {
  const std::vector<float> rates = {0.1f, 0.2f, 0.15f, 0.05f};
  const std::vector<float> constant = {3.0f, 3.0f, 3.0f, 3.0f};
  const std::vector<float> signed_zeros = {0.0f, -0.0f, 0.0f, -0.0f};
  const std::vector<float> one = {0.1f};
  const std::vector<float> three = {1, 2, 3};
  const RankCorrelation none{0.0, false};
  EXPECT_EQ(SpearmanCorrelation(constant, rates), none);
  EXPECT_EQ(SpearmanCorrelation(rates, constant), none);
  EXPECT_EQ(SpearmanCorrelation(signed_zeros, rates), none);
  EXPECT_EQ(SpearmanCorrelation(one, one), none);
  EXPECT_EQ(SpearmanCorrelation({}, {}), none);
  // Samples of different lengths are not paired at all.
  EXPECT_EQ(SpearmanCorrelation(three, rates), none);
  EXPECT_EQ(CorrelateRanks(AverageRanks(three), AverageRanks(rates)), none);
}

// Without ties, Spearman's correlation is also 1 - 6 sum(d^2) / (n (n^2 -
// 1)), d being the difference of a pair's ranks: an independent formula
// for the same number.
TEST(SpearmanCorrelationTest, AgreesWithTheRankDifferenceFormula) {
  std::mt19937_64 generator(20240611);
  for (int n : {2, 3, 10, 1000}) {
    // Distinct values: a shuffled ladder, and a noisy copy of it.
    std::vector<float> x(n);
    std::vector<float> y(n);
    std::vector<int64_t> x_rank(n);
    std::vector<int64_t> y_rank(n);
    for (int k = 0; k < n; ++k) x_rank[k] = y_rank[k] = k + 1;
    std::shuffle(x_rank.begin(), x_rank.end(), generator);
    // y ranks as x's, with ranks 1 and 2, 4 and 5, 7 and 8, ... swapped:
    // the correlation is high but not perfect.
    for (int k = 0; k < n; ++k) {
      const int64_t r = x_rank[k];
      const int64_t place = (r - 1) % 3;
      y_rank[k] = place == 0 && r < n ? r + 1 : place == 1 ? r - 1 : r;
    }
    int64_t sum_d2 = 0;
    for (int k = 0; k < n; ++k) {
      x[k] = static_cast<float>(x_rank[k]) * 0.25f - 3.0f;
      y[k] = std::exp(static_cast<float>(y_rank[k]) / n);
      const int64_t d = x_rank[k] - y_rank[k];
      sum_d2 += d * d;
    }
    const double nd = n;
    const double expected = 1.0 - 6.0 * sum_d2 / (nd * (nd * nd - 1.0));
    const RankCorrelation r = SpearmanCorrelation(x, y);
    EXPECT_TRUE(r.defined) << n;
    EXPECT_NEAR(r.value, expected, 1e-12) << n;
    EXPECT_LT(r.value, 1.0) << n;
  }
}

// The sums stay whole numbers however many realisations there are, so a
// million realisations in perfect (and reversed) order still give exactly
// 1 (and -1).
TEST(SpearmanCorrelationTest, PerfectOrderIsExactForAMillionValues) {
  constexpr int kCount = 1000000;
  std::vector<float> up(kCount);
  std::vector<float> down(kCount);
  for (int k = 0; k < kCount; ++k) {
    up[k] = static_cast<float>(k % 1000) + static_cast<float>(k / 1000) * 1e3f;
    down[k] = -up[k];
  }
  const std::vector<double> up_ranks = AverageRanks(up);
  EXPECT_EQ(CorrelateRanks(up_ranks, up_ranks), (RankCorrelation{1.0, true}));
  EXPECT_EQ(CorrelateRanks(up_ranks, AverageRanks(down)),
            (RankCorrelation{-1.0, true}));
}

}  // namespace
}  // namespace kestrune
