#include "analysis/precision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "analysis/binomial_testutil.h"

namespace kestrune {
namespace {

constexpr int kPercents[] = {kP90Percent, kP50Percent, kP10Percent};

TEST(QuantileRankTest, SmallestRankReachingTheShare) {
  struct Case {
    std::size_t n;
    int percent;
    std::size_t rank;
  };
  const Case cases[] = {
      {1, 10, 1},
      {1, 50, 1},
      {1, 90, 1},
      {2, 50, 1},
      {2, 90, 2},
      {9, 10, 1},
      {10, 10, 1},
      {10, 50, 5},
      {10, 90, 9},
      {11, 10, 2},
      {11, 50, 6},
      {11, 90, 10},
      {100, 90, 90},
      {101, 90, 91},
      {999999, 10, 100000},
      {1000000, 10, 100000},
      {1000001, 50, 500001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuantileRank(c.n, c.percent), c.rank)
        << c.n << " values, " << c.percent << " %";
  }
}

// Selection puts at each wanted position what a full sort puts there.
TEST(SelectOrderStatisticsTest, MatchesASortedCopy) {
  std::mt19937_64 generator(7);
  for (std::size_t n : {1, 2, 3, 17, 1000}) {
    std::vector<float> values(n);
    // Few distinct values, so many ties.
    for (float& v : values) v = static_cast<float>(generator() % 13) - 6.0f;
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<std::vector<std::size_t>> rank_sets = {
        {1},
        {n},
        {n, 1, (n + 1) / 2, 1, n},  // any order, repeats
        {QuantileRank(n, 10), QuantileRank(n, 50), QuantileRank(n, 90),
         std::max<std::size_t>(1, n / 3), n - n / 4},
    };
    for (const std::vector<std::size_t>& ranks : rank_sets) {
      std::vector<float> work = values;
      SelectOrderStatistics(work, ranks);
      for (std::size_t r : ranks) {
        EXPECT_EQ(work[r - 1], sorted[r - 1]) << n << " values, rank " << r;
      }
      std::sort(work.begin(), work.end());
      EXPECT_EQ(work, sorted) << "values are only reordered";
    }
  }
}

// Worked by hand from the binomial distribution.
TEST(QuantileRankIntervalTest, SmallCountsByHand) {
  struct Case {
    std::size_t n;
    int percent;
    std::optional<RankInterval> interval;
  };
  const std::optional<RankInterval> none;
  const Case cases[] = {
      // One or two values never bracket a quantile with 95 %.
      {1, 10, none},
      {1, 50, none},
      {1, 90, none},
      {2, 10, none},
      {2, 50, none},
      {2, 90, none},
      // Median: the extremes of 5 values cover 1 - 2/32 = 0.9375 only; of
      // 6 values 1 - 2/64 = 0.96875.
      {5, 50, none},
      {6, 50, RankInterval{1, 6, 0.96875, true}},
      // Ten values: P(B <= 1) = 11/1024 and P(B <= 2) = 56/1024, so ranks
      // 2 and 9 with coverage 1 - 22/1024.
      {10, 50, RankInterval{2, 9, 0.978515625, true}},
      // 10 % quantile: P(B = 0) = 0.9^n stays above 2.5 % up to n = 34, so
      // the smallest value is the lower end and the upper end the lowest
      // rank that still reaches 95 %; below 29 values nothing does
      // (1 - 0.9^28 - 0.1^28 = 0.9477).
      {28, 10, none},
      {29, 10, RankInterval{1, 9, 0.95134852618938513, true}},
      {35, 10, RankInterval{1, 8, 0.95497821132290414, true}},
      // From 36 values on both tails can be held to 2.5 %.
      {40, 10, RankInterval{1, 9, 0.96972381164412091, true}},
      {60, 10, RankInterval{2, 12, 0.97163823583655233, true}},
      {40, 50, RankInterval{14, 27, 0.96152269171579967, true}},
      // The 90 % quantile mirrors the 10 % one.
      {28, 90, none},
      {29, 90, RankInterval{21, 29, 0.95134852618938513, true}},
      {40, 90, RankInterval{32, 40, 0.96972381164412091, true}},
  };
  for (const Case& c : cases) {
    const std::optional<RankInterval> got =
        QuantileRankInterval(c.n, c.percent);
    ASSERT_EQ(got.has_value(), c.interval.has_value())
        << c.n << " values, " << c.percent << " %";
    if (!got) continue;
    EXPECT_EQ(got->lower, c.interval->lower) << c.n << ", " << c.percent;
    EXPECT_EQ(got->upper, c.interval->upper) << c.n << ", " << c.percent;
    EXPECT_NEAR(got->coverage, c.interval->coverage, 1e-14)
        << c.n << ", " << c.percent;
    EXPECT_TRUE(got->exact);
  }
}

// For every count with exact sums, checked against binomial probabilities
// summed one by one: the coverage is what the ranks give; it reaches 95 %;
// each end is as tight as its rule allows; and there is no interval only
// when no pair of order statistics at all reaches 95 %.
TEST(QuantileRankIntervalTest, ExactRanksFollowTheirRules) {
  constexpr long double kTail = 0.025L;
  for (int percent : {1, 10, 25, 50, 75, 90}) {
    for (std::size_t n = 1; n < 400; ++n) {
      const std::optional<RankInterval> got = QuantileRankInterval(n, percent);
      const std::string where =
          std::to_string(n) + " values, " + std::to_string(percent) + " %";
      auto tail_below = [&](std::size_t k) {  // P(B <= k)
        return BinomialMass(n, percent, 0, k);
      };
      auto tail_above = [&](std::size_t k) {  // P(B >= k)
        return BinomialMass(n, percent, k, n);
      };
      if (!got) {
        // The widest pair, smallest and largest value, falls short.
        EXPECT_LT(ExactCoverage(n, percent, 1, n), 0.95) << where;
        continue;
      }
      // Below 400 values every level here has n p (1 - p) < 100.
      EXPECT_TRUE(got->exact) << where;
      ASSERT_GE(got->lower, 1u) << where;
      ASSERT_LT(got->lower, got->upper) << where;
      ASSERT_LE(got->upper, n) << where;
      const double coverage = ExactCoverage(n, percent, got->lower, got->upper);
      EXPECT_NEAR(got->coverage, coverage, 1e-12) << where;
      EXPECT_GE(coverage, 0.95 - 1e-12) << where;
      // The point estimate lies within its interval.
      EXPECT_LE(got->lower, QuantileRank(n, percent)) << where;
      EXPECT_GE(got->upper, QuantileRank(n, percent)) << where;

      const bool lower_tail_holds = tail_below(0) <= kTail;
      const bool upper_tail_holds = tail_above(n) <= kTail;
      if (lower_tail_holds && upper_tail_holds) {
        // Largest l with P(B <= l - 1) <= 2.5 %.
        EXPECT_LE(tail_below(got->lower - 1), kTail) << where;
        EXPECT_GT(tail_below(got->lower), kTail) << where;
        // Smallest u with P(B >= u) <= 2.5 %.
        EXPECT_LE(tail_above(got->upper), kTail) << where;
        EXPECT_GT(tail_above(got->upper - 1), kTail) << where;
      } else if (!lower_tail_holds) {
        // The smallest value, and the upper end as low as 95 % allows.
        EXPECT_EQ(got->lower, 1u) << where;
        EXPECT_LT(ExactCoverage(n, percent, 1, got->upper - 1), 0.95) << where;
      } else {
        // The largest value, and the lower end as high as 95 % allows.
        EXPECT_EQ(got->upper, n) << where;
        EXPECT_LT(ExactCoverage(n, percent, got->lower + 1, n), 0.95) << where;
      }
    }
  }
}

// Far from the switch the approximate ranks are where the normal
// distribution puts them: n p + 1/2 -/+ z sqrt(n p (1 - p)) with
// z = 1.959964, moved by (1 - 2p)(z^2 - 1)/6 = 0.3789 ranks for the
// 10 % quantile. A million values:
//   median: 500000.5 -/+ 979.98 gives ranks 499020 and 500981;
//   10 %:   100000.5 -/+ 587.99 + 0.38 gives 99412 and 100589;
//   90 %:   the mirror image, 1000001 - 100589 and 1000001 - 99412.
TEST(QuantileRankIntervalTest, LargeCountsFollowTheNormalDistribution) {
  struct Case {
    std::size_t n;
    int percent;
    std::size_t lower, upper;
  };
  const Case cases[] = {
      {1000000, 50, 499020, 500981},
      {1000000, 10, 99412, 100589},
      {1000000, 90, 899412, 900589},
      // 10^4 median: 5000.5 -/+ 98.0 gives 4902 and 5099.
      {10000, 50, 4902, 5099},
  };
  for (const Case& c : cases) {
    const std::optional<RankInterval> got =
        QuantileRankInterval(c.n, c.percent);
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->exact);
    EXPECT_EQ(got->lower, c.lower) << c.n << ", " << c.percent;
    EXPECT_EQ(got->upper, c.upper) << c.n << ", " << c.percent;
    const double exact = ExactCoverage(c.n, c.percent, c.lower, c.upper);
    EXPECT_GE(exact, 0.95) << c.n << ", " << c.percent;
    EXPECT_NEAR(got->coverage, exact, 1e-5) << c.n << ", " << c.percent;
  }
}

// Where the approximation takes over (n p (1 - p) reaching 100: n = 400
// for the median, 1112 for the 10 % and 90 % quantiles) the intervals on
// either side of the switch agree: the approximate ranks are the exact ones
// or one rank wider, so the interval never narrows and its coverage never
// drops below 95 % as the count grows past the switch.
TEST(QuantileRankIntervalTest, TheSwitchToTheApproximationIsSeamless) {
  for (int percent : kPercents) {
    const std::size_t first_approximate = percent == kP50Percent ? 400 : 1112;
    ASSERT_TRUE(QuantileRankInterval(first_approximate - 1, percent)->exact);
    ASSERT_FALSE(QuantileRankInterval(first_approximate, percent)->exact);
    for (std::size_t n = first_approximate - 30; n < first_approximate + 30;
         ++n) {
      const RankInterval exact = *ExactRankInterval(n, percent);
      const RankInterval approximate = ApproximateRankInterval(n, percent);
      const std::string where =
          std::to_string(n) + " values, " + std::to_string(percent) + " %";
      EXPECT_LE(approximate.lower, exact.lower) << where;
      EXPECT_GE(approximate.lower + 1, exact.lower) << where;
      EXPECT_GE(approximate.upper, exact.upper) << where;
      EXPECT_LE(approximate.upper, exact.upper + 1) << where;
      const double coverage =
          ExactCoverage(n, percent, approximate.lower, approximate.upper);
      EXPECT_GE(coverage, 0.95) << where;
      EXPECT_NEAR(approximate.coverage, coverage, 3e-4) << where;
    }
  }
}

TEST(FigureRatesTest, OneAndTwoRealisationsHaveNoIntervals) {
  const float one[] = {0.12f};
  const RateFigures single = FigureRates(one);
  EXPECT_EQ(single.count, 1u);
  for (const QuantileFigure* f : {&single.p90, &single.p50, &single.p10}) {
    EXPECT_EQ(f->rank, 1u);
    EXPECT_EQ(f->value, 0.12f);
    EXPECT_FALSE(f->interval.has_value());
  }
  const float two[] = {0.2f, 0.1f};
  const RateFigures pair = FigureRates(two);
  EXPECT_EQ(pair.p90.value, 0.1f);
  EXPECT_EQ(pair.p50.value, 0.1f);
  EXPECT_EQ(pair.p10.value, 0.2f);
  EXPECT_FALSE(pair.p90.interval || pair.p50.interval || pair.p10.interval);
}

TEST(FigureRatesTest, EqualRatesGiveZeroWidthIntervals) {
  const std::vector<float> rates(5000, 0.0875f);
  const RateFigures figures = FigureRates(rates);
  for (const QuantileFigure* f : {&figures.p90, &figures.p50, &figures.p10}) {
    EXPECT_EQ(f->value, 0.0875f);
    ASSERT_TRUE(f->interval.has_value());
    EXPECT_EQ(f->interval->lower, 0.0875f);
    EXPECT_EQ(f->interval->upper, 0.0875f);
  }
}

// Forty rates 0.01, 0.02, ..., 0.40 in a scrambled order: the k-th
// smallest is k / 100, so each figure is its rank over 100.
TEST(FigureRatesTest, ValuesAtTheRanks) {
  std::vector<float> rates;
  for (int k = 1; k <= 40; ++k) rates.push_back((k * 17 % 41) / 100.0f);
  const RateFigures f = FigureRates(rates);
  EXPECT_EQ(f.count, 40u);
  const QuantileFigure p90{
      4, 0.04f,
      QuantileInterval{0.01f, 0.09f, {1, 9, 0.96972381164412091, true}}};
  const QuantileFigure p50{
      20, 0.20f,
      QuantileInterval{0.14f, 0.27f, {14, 27, 0.96152269171579967, true}}};
  const QuantileFigure p10{
      36, 0.36f,
      QuantileInterval{0.32f, 0.40f, {32, 40, 0.96972381164412091, true}}};
  for (const auto& [got, want] :
       {std::pair{f.p90, p90}, {f.p50, p50}, {f.p10, p10}}) {
    EXPECT_EQ(got.rank, want.rank);
    EXPECT_EQ(got.value, want.value) << want.rank;
    ASSERT_TRUE(got.interval.has_value());
    EXPECT_EQ(got.interval->lower, want.interval->lower) << want.rank;
    EXPECT_EQ(got.interval->upper, want.interval->upper) << want.rank;
    EXPECT_EQ(got.interval->ranks.lower, want.interval->ranks.lower);
    EXPECT_EQ(got.interval->ranks.upper, want.interval->ranks.upper);
    EXPECT_NEAR(got.interval->ranks.coverage, want.interval->ranks.coverage,
                1e-14);
  }
}

// The 95 % interval holds the true quantile about 95 % of the time.
//
// Rates drawn uniformly from [0, 1) (24 random bits from a fixed-seed
// generator, so the grid of 2^-24 shifts P(rate <= p) by less than 1e-7),
// whose p-quantile is p itself. Each of R repetitions holds the quantile
// with the probability c, the exact coverage of the chosen ranks, so the
// number of hits H is binomial with R trials and probability c. Bernstein's
// inequality bounds P(|H - R c| >= t) by 2 exp(-t^2 / (2 (R c (1 - c) +
// t / 3))); with t solving 2 exp(...) = 1/6000, each of the six checks
// below fails by chance at most once in 6000 runs, all six together at most
// once in 1000 (for R = 2000 and c near 0.96, t is about 41 hits, 2 % of
// R). A 90 % or a 99 % interval (some 1800 or 1980 hits against 1920)
// fails it.
TEST(FigureRatesTest, IntervalsHoldTheTrueQuantileAsOftenAsTheyClaim) {
  constexpr int kRepetitions = 2000;
  constexpr double kLogTwoOverFailure = 9.392661928770137;  // ln(2 * 6000)
  std::mt19937_64 generator(20240612);
  for (std::size_t n : {200, 2000}) {
    int hits[3] = {0, 0, 0};
    std::vector<float> rates(n);
    for (int rep = 0; rep < kRepetitions; ++rep) {
      for (float& r : rates) {
        r = static_cast<float>(generator() >> 40) * 0x1p-24f;
      }
      const RateFigures f = FigureRates(rates);
      const QuantileFigure* levels[] = {&f.p90, &f.p50, &f.p10};
      for (int i = 0; i < 3; ++i) {
        const double quantile = kPercents[i] / 100.0;
        const QuantileInterval& interval = levels[i]->interval.value();
        if (interval.lower <= quantile && quantile <= interval.upper) ++hits[i];
      }
    }
    for (int i = 0; i < 3; ++i) {
      const RankInterval ranks = *QuantileRankInterval(n, kPercents[i]);
      const double c = ExactCoverage(n, kPercents[i], ranks.lower, ranks.upper);
      EXPECT_GE(c, 0.95);
      EXPECT_NEAR(ranks.coverage, c, 3e-4);
      const double variance = kRepetitions * c * (1 - c);
      const double a = 2 * kLogTwoOverFailure / 3;
      const double t =
          (a + std::sqrt(a * a + 8 * kLogTwoOverFailure * variance)) / 2;
      EXPECT_NEAR(hits[i], kRepetitions * c, t)
          << n << " rates, " << kPercents[i] << " %, coverage " << c;
    }
  }
}

TEST(StudentQuantileTest, TableValuesAndTheSwitchToTheExpansion) {
  struct Case {
    std::size_t degrees;
    double quantile;
  };
  // Four-figure table values, and on either side of the switch at 200
  // degrees the value of the distribution function's sum to 1e-12.
  const Case cases[] = {
      {1, 12.706},
      {2, 4.303},
      {3, 3.182},
      {4, 2.776},
      {5, 2.571},
      {10, 2.228},
      {30, 2.042},
      {120, 1.980},
      {199, 1.97195654425},
      {200, 1.97189622363},
      {1000, 1.96233908083},
  };
  for (const Case& c : cases) {
    const double tolerance = c.degrees < 199 ? 5e-4 : 1e-11;
    EXPECT_NEAR(StudentQuantile975(c.degrees), c.quantile, tolerance)
        << c.degrees;
  }
  // Falling toward the normal quantile 1.959964 without a step at the
  // switch.
  double previous = StudentQuantile975(1);
  for (std::size_t degrees = 2; degrees <= 2000; ++degrees) {
    const double t = StudentQuantile975(degrees);
    EXPECT_LT(t, previous) << degrees;
    previous = t;
  }
  EXPECT_NEAR(StudentQuantile975(1000000000), 1.959963984540054, 1e-8);
}

TEST(FigureMeanTest, StandardErrorAndInterval) {
  // Spread 2 over 4 realisations: standard error 1, factor t(3) = 3.182446.
  const std::optional<MeanInterval> m = FigureMean(10.0, 2.0, 4);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->standard_error, 1.0);
  EXPECT_NEAR(m->factor, 3.18244630528, 1e-10);
  EXPECT_NEAR(m->lower, 10.0 - 3.18244630528, 1e-10);
  EXPECT_NEAR(m->upper, 10.0 + 3.18244630528, 1e-10);

  const std::optional<MeanInterval> flat = FigureMean(-5.0, 0.0, 1000);
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(flat->standard_error, 0.0);
  EXPECT_EQ(flat->lower, -5.0);
  EXPECT_EQ(flat->upper, -5.0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(FigureMean(3.0, nan, 1));  // one realisation's spread
  EXPECT_FALSE(FigureMean(3.0, 1.0, 1));
  EXPECT_FALSE(FigureMean(3.0, 1.0, 0));
  EXPECT_FALSE(FigureMean(3.0, nan, 50));
  EXPECT_FALSE(FigureMean(nan, 1.0, 50));
  EXPECT_FALSE(FigureMean(inf, 1.0, 50));
  EXPECT_FALSE(FigureMean(3.0, -1.0, 50));
}

TEST(EstimateRealisationsTest, FromTheOneOverRootNLaw) {
  // P50 interval 0.125 to 0.1328125: half-width 2^-8 exactly.
  QuantileFigure p50{
      500, 0.128f,
      QuantileInterval{0.125f, 0.1328125f, {480, 520, 0.96, false}}};
  struct Case {
    double precision;
    std::optional<double> estimate;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // Half the half-width needs four times the realisations.
      {0x1p-9, 4000.0},
      // The same half-width as now: as many as now.
      {0x1p-8, 1000.0},
      // 1000 * (2^-8 / 0.001)^2 = 15258.789..., rounded up.
      {0.001, 15259.0},
      // A wide precision still asks for at least 6, the least count with
      // a P50 interval.
      {1.0, 6.0},
      {0.0, std::nullopt},
      {-0.001, std::nullopt},
      {nan, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EstimateRealisationsForPrecision(p50, 1000, c.precision),
              c.estimate)
        << c.precision;
  }
  QuantileFigure flat = p50;
  flat.interval->upper = flat.interval->lower;
  EXPECT_EQ(EstimateRealisationsForPrecision(flat, 1000, 0.001), 6.0);
  QuantileFigure no_interval{1, 0.1f, std::nullopt};
  EXPECT_EQ(EstimateRealisationsForPrecision(no_interval, 2, 0.001),
            std::nullopt);
}

TEST(TraceCheckpointsTest, OneTwoFiveThenTheRunItself) {
  using Checkpoints = std::vector<std::size_t>;
  EXPECT_EQ(TraceCheckpoints(0), Checkpoints{});
  EXPECT_EQ(TraceCheckpoints(1), Checkpoints{1});
  EXPECT_EQ(TraceCheckpoints(100), Checkpoints{100});
  EXPECT_EQ(TraceCheckpoints(101), (Checkpoints{100, 101}));
  EXPECT_EQ(TraceCheckpoints(5000),
            (Checkpoints{100, 200, 500, 1000, 2000, 5000}));
  EXPECT_EQ(TraceCheckpoints(5001),
            (Checkpoints{100, 200, 500, 1000, 2000, 5000, 5001}));
  EXPECT_EQ(TraceCheckpoints(1000000),
            (Checkpoints{100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000,
                         100000, 200000, 500000, 1000000}));
}

// Each point of the trace is what the first k rates give on their own,
// that is what a run of k realisations from the same seed reports.
TEST(ConvergenceTraceTest, EachCheckpointEqualsTheFiguresOfItsPrefix) {
  std::mt19937_64 generator(99);
  std::vector<float> rates(23456);
  for (float& r : rates) {
    // Rates in steps of 1/4096 around 0.1, so that ties occur.
    r = 0.1f + static_cast<float>(static_cast<int>(generator() % 2001) - 1000) /
                   4096.0f;
  }
  const std::vector<RateFigures> trace = ConvergenceTrace(rates);
  const std::vector<std::size_t> checkpoints = TraceCheckpoints(rates.size());
  ASSERT_EQ(trace.size(), checkpoints.size());
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const std::vector<float> prefix(rates.begin(),
                                    rates.begin() + checkpoints[i]);
    EXPECT_EQ(trace[i].count, checkpoints[i]);
    EXPECT_EQ(trace[i], FigureRates(prefix)) << checkpoints[i];
  }
  EXPECT_EQ(trace.back(), FigureRates(rates));
  EXPECT_TRUE(ConvergenceTrace({}).empty());
}

}  // namespace
}  // namespace kestrune
