#include "sampling/rank_copula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <boost/math/distributions/binomial.hpp>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/rank_correlation.h"
#include "sampling/deviates.h"

namespace kestrune {
namespace {

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Phi^-1(p) from the C library's erfc.
double NormalQuantileByBisection(double p) {
  double lo = -10, hi = 10;
  for (int it = 0; it < 200; ++it) {
    double mid = 0.5 * (lo + hi);
    (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
  }
  return lo;
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

RankCorrelations Targets(std::vector<std::string> names,
                         std::vector<CorrelationTarget> targets) {
  return {std::move(names), std::move(targets)};
}

// Four quantities, each pair at rank correlation `rho`.
RankCorrelations EquicorrelatedFour(double rho) {
  return Targets({"a", "b", "c", "d"}, {{0, 1, rho},
                                        {0, 2, rho},
                                        {0, 3, rho},
                                        {1, 2, rho},
                                        {1, 3, rho},
                                        {2, 3, rho}});
}

TEST(RankCopulaTest, RankAndNormalScoreCorrelations) {
  EXPECT_EQ(NormalScoreCorrelation(0), 0.0);
  EXPECT_EQ(NormalScoreCorrelation(1), 1.0);
  EXPECT_EQ(NormalScoreCorrelation(-1), -1.0);
  EXPECT_DOUBLE_EQ(NormalScoreCorrelation(0.5),
                   2 * std::sin(std::numbers::pi / 12));
  EXPECT_EQ(SpearmanOfNormalScores(1), 1.0);
  double widest = 0;
  for (int k = -1000; k <= 1000; ++k) {
    const double rho = k / 1000.0;
    const double r = NormalScoreCorrelation(rho);
    ASSERT_NEAR(SpearmanOfNormalScores(r), rho, 1e-15);
    ASSERT_EQ(r > 0, rho > 0);
    widest = std::max(widest, std::fabs(r - rho));
  }
  EXPECT_LT(widest, 0.02);
  EXPECT_GT(widest, 0.018);
}

TEST(RankCopulaTest, FactorByHand) {
  // [[1, r], [r, 1]]: L = [[1, 0], [r, sqrt(1 - r^2)]].
  auto two = CopulaFactor::Of({2, {1, 0.6, 0.6, 1}});
  ASSERT_TRUE(two);
  EXPECT_EQ((*two)(0, 0), 1.0);
  EXPECT_EQ((*two)(1, 0), 0.6);
  EXPECT_DOUBLE_EQ((*two)(1, 1), 0.8);
  EXPECT_EQ((*two)(0, 1), 0.0);
  // All three at 0.5: rows (1), (1/2, sqrt(3)/2), (1/2, 1/(2 sqrt 3),
  // sqrt(2/3)).
  auto three = CopulaFactor::Of({3, {1, .5, .5, .5, 1, .5, .5, .5, 1}});
  ASSERT_TRUE(three);
  EXPECT_DOUBLE_EQ((*three)(1, 1), std::sqrt(3.0) / 2);
  EXPECT_DOUBLE_EQ((*three)(2, 1), 1 / (2 * std::sqrt(3.0)));
  EXPECT_DOUBLE_EQ((*three)(2, 2), std::sqrt(2.0 / 3));
  // Not positive definite.
  EXPECT_FALSE(CopulaFactor::Of({2, {1, 1, 1, 1}}));
}

TEST(RankCopulaTest, EveryRowHasUnitLengthSoEachDeviateStaysStandard) {
  RankCorrelations c = Targets(
      {"prepdur", "plantcost", "capfac", "priceesc", "price"},
      {{0, 1, 0.4}, {1, 2, -0.3}, {3, 4, 0.7}, {0, 4, 0.2}, {2, 3, 0.1}});
  CorrelationCheck check = CheckCorrelations(c);
  ASSERT_TRUE(check.factor);
  const CopulaFactor& f = *check.factor;
  for (int i = 0; i < f.size(); ++i) {
    double length = 0;
    for (int j = 0; j <= i; ++j) length += f(i, j) * f(i, j);
    EXPECT_NEAR(length, 1.0, 1e-15) << i;
    // L L' is the normal-score matrix.
    for (int k = 0; k <= i; ++k) {
      double product = 0;
      for (int j = 0; j <= k; ++j) product += f(i, j) * f(k, j);
      EXPECT_NEAR(product, NormalScoreMatrix(c)(i, k), 1e-15);
    }
  }
}

TEST(RankCopulaTest, MixingInPlaceLeavesTheStreamAsDrawn) {
  auto f = CopulaFactor::Of({3, {1, .5, .5, .5, 1, .5, .5, .5, 1}});
  ASSERT_TRUE(f);
  // A realisation's deviates; the correlated ones at positions 4, 1, 6 in
  // that order.
  std::vector<float> deviates = {0.3f, -1.2f, 0.8f, 2.1f, 0.55f, -0.4f, 1.7f};
  const std::vector<float> drawn = deviates;
  const size_t positions[] = {4, 1, 6};
  f->MixAt(deviates, positions);
  ASSERT_EQ(deviates.size(), drawn.size());
  for (size_t k : {0u, 2u, 3u, 5u})
    EXPECT_EQ(Bits(deviates[k]), Bits(drawn[k]));
  // The first of the order keeps its bits; the others are L's rows.
  EXPECT_EQ(Bits(deviates[4]), Bits(drawn[4]));
  EXPECT_EQ(deviates[1], static_cast<float>(
                             0.5L * drawn[4] +
                             static_cast<long double>((*f)(1, 1)) * drawn[1]));
  EXPECT_EQ(deviates[6], static_cast<float>(
                             0.5L * drawn[4] +
                             static_cast<long double>((*f)(2, 1)) * drawn[1] +
                             static_cast<long double>((*f)(2, 2)) * drawn[6]));
}

TEST(RankCopulaTest, TargetsThemselvesAreChecked) {
  struct Case {
    std::vector<CorrelationTarget> targets;
    const char* says;
  };
  const Case cases[] = {
      {{{0, 1, 1.2}},
       "between price and priceesc must lie between -1 and 1, "
       "got 1.2"},
      {{{0, 1, std::nan("")}}, "must lie between -1 and 1, got nan"},
      {{{0, 1, -1}},
       "between price and priceesc is -1: two quantities that "
       "move as one"},
      {{{2, 2, 0.3}}, "capfac cannot be correlated with itself"},
      {{{0, 3, 0.3}}, "names a quantity that is not among"},
      {{{0, 1, 0.3}, {1, 0, 0.4}}, "between priceesc and price is given twice"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems = CorrelationProblems(
        Targets({"price", "priceesc", "capfac"}, c.targets));
    ASSERT_EQ(problems.size(), 1u) << c.says;
    EXPECT_TRUE(Holds(problems[0], c.says)) << problems[0];
  }
  EXPECT_TRUE(CorrelationProblems(Targets({"a", "b"}, {{0, 1, 0.99}})).empty());
  std::vector<std::string> many(17, "q");
  EXPECT_TRUE(Holds(CorrelationProblems(Targets(many, {}))[0],
                    "at most 16 quantities can be correlated, got 17"));
}

TEST(RankCopulaTest, TargetsBetweenValuesBecomeTargetsBetweenDeviates) {
  // A plant cost stated as a negative amount falls as its deviate rises:
  // "dearer plant with a higher price" is a negative rank correlation of
  // the values and a positive one of the deviates.
  RankCorrelations values =
      Targets({"plantcost", "price", "wellfac"}, {{0, 1, -0.4}, {1, 2, 0.5}});
  std::vector<std::string> problems;
  const int directions[] = {-1, 1, 0};
  RankCorrelations deviates = DeviateTargets(values, directions, problems);
  ASSERT_EQ(deviates.targets.size(), 1u);
  EXPECT_EQ(deviates.targets[0].spearman, 0.4);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_TRUE(Holds(problems[0], "wellfac does not move one way with its draw"))
      << problems[0];
  EXPECT_TRUE(Holds(problems[0], "rank correlation with price cannot be set"));
}

TEST(RankCopulaTest, InconsistentTargetsAreRefusedNamingTheTriple) {
  // If the price moves with its escalation and with the capacity factor,
  // those two cannot move against each other. The normal-score matrix is
  // I + a S with a = 2 sin(0.15 pi) and S's eigenvalues 1, 1, -2: its
  // smallest eigenvalue is 1 - 2a.
  RankCorrelations c = Targets({"price", "priceesc", "capfac"},
                               {{0, 1, 0.9}, {0, 2, 0.9}, {1, 2, -0.9}});
  ASSERT_TRUE(CorrelationProblems(c).empty());
  CorrelationCheck check = CheckCorrelations(c);
  ASSERT_FALSE(check.factor);
  ASSERT_TRUE(check.inconsistency);
  const Inconsistency& why = *check.inconsistency;
  const double a = 2 * std::sin(0.15 * std::numbers::pi);
  EXPECT_NEAR(why.smallest_eigenvalue, 1 - 2 * a, 1e-12);
  EXPECT_EQ(why.culprits, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(Holds(why.message,
                    "the rank correlations between price, priceesc and capfac "
                    "cannot hold together (price and priceesc 0.9, price and "
                    "capfac 0.9 and priceesc and capfac -0.9)"))
      << why.message;
  EXPECT_TRUE(Holds(why.message,
                    "smallest eigenvalue of their normal-score "
                    "correlation matrix is -0.816"))
      << why.message;
  EXPECT_FALSE(Holds(why.message, "of the whole matrix"));
}

TEST(RankCopulaTest, TheSmallestBrokenSetIsNamedWithinALargerMatrix) {
  // omcost is fine; plantdur moves with prepdur and with price, which are
  // left uncorrelated with each other: too far apart for 0.8 and 0.8.
  RankCorrelations c = Targets({"omcost", "prepdur", "plantdur", "price"},
                               {{1, 2, 0.8}, {2, 3, 0.8}, {0, 1, 0.2}});
  CorrelationCheck check = CheckCorrelations(c);
  ASSERT_TRUE(check.inconsistency);
  EXPECT_EQ(check.inconsistency->culprits, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(
      Holds(check.inconsistency->message, "prepdur and price 0 (not set)"))
      << check.inconsistency->message;
  EXPECT_TRUE(Holds(check.inconsistency->message, "of the whole matrix"));
  // Four quantities each at normal-score correlation -0.4 with the others:
  // every three of them can hold (smallest eigenvalue 1 - 2 * 0.4), all four
  // cannot (1 - 3 * 0.4 = -0.2).
  const double rho = SpearmanOfNormalScores(-0.4);
  const RankCorrelations four = EquicorrelatedFour(rho);
  CorrelationCheck all = CheckCorrelations(four);
  ASSERT_TRUE(all.inconsistency);
  EXPECT_EQ(all.inconsistency->culprits, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NEAR(all.inconsistency->smallest_eigenvalue, -0.2, 1e-12);
  // A pair so close to 1 that the second keeps no variation of its own.
  CorrelationCheck pair = CheckCorrelations(
      Targets({"prepcost", "plantcost"}, {{0, 1, 1 - 1e-12}}));
  ASSERT_TRUE(pair.inconsistency);
  EXPECT_TRUE(Holds(pair.inconsistency->message,
                    "between prepcost and plantcost (1) is too close to 1"))
      << pair.inconsistency->message;
}

double Distance(const SquareMatrix& a, const SquareMatrix& b) {
  double sum = 0;
  for (size_t k = 0; k < a.values.size(); ++k) {
    sum += (a.values[k] - b.values[k]) * (a.values[k] - b.values[k]);
  }
  return std::sqrt(sum);
}

TEST(RankCopulaTest, RepairFindsTheNearestConsistentMatrixAndSaysWhatMoved) {
  // The four at -0.4: by symmetry the nearest correlation matrix has all
  // six at the one value whose smallest eigenvalue is the floor,
  // -(1 - floor) / 3.
  const double rho = SpearmanOfNormalScores(-0.4);
  const RankCorrelations four = EquicorrelatedFour(rho);
  Repair repair = RepairCorrelations(four);
  const double expected = -(1 - kRepairedLeastEigenvalue) / 3;
  ASSERT_EQ(repair.changes.size(), 6u);
  for (const PairChange& change : repair.changes) {
    EXPECT_EQ(change.target, rho);
    EXPECT_NEAR(change.repaired, SpearmanOfNormalScores(expected), 1e-8);
  }
  EXPECT_GT(repair.iterations, 0);
  EXPECT_TRUE(CheckCorrelations(repair.repaired).factor);

  // The triple at 0.9, 0.9, -0.9 (I + a S): flipping the sign of one
  // quantity and swapping the other two maps any pair onto any other and
  // leaves the targets as they are, so the nearest matrix (unique: the
  // distance is strictly convex) has all three pairs at one magnitude b;
  // its smallest eigenvalue 1 - 2b meets the floor.
  RankCorrelations three = Targets({"price", "priceesc", "capfac"},
                                   {{0, 1, 0.9}, {0, 2, 0.9}, {1, 2, -0.9}});
  Repair fixed = RepairCorrelations(three);
  EXPECT_TRUE(CheckCorrelations(fixed.repaired).factor);
  EXPECT_NEAR(SmallestEigenvalue(fixed.matrix), kRepairedLeastEigenvalue, 1e-9);
  const double b = (1 - kRepairedLeastEigenvalue) / 2;
  EXPECT_NEAR(fixed.matrix(0, 1), b, 1e-8);
  EXPECT_NEAR(fixed.matrix(0, 2), b, 1e-8);
  EXPECT_NEAR(fixed.matrix(1, 2), -b, 1e-8);
  ASSERT_EQ(fixed.changes.size(), 3u);
  EXPECT_EQ(fixed.changes[2].first, 1);
  EXPECT_EQ(fixed.changes[2].second, 2);
  EXPECT_EQ(fixed.changes[2].target, -0.9);
  EXPECT_NEAR(fixed.changes[2].repaired, SpearmanOfNormalScores(-b), 1e-8);

  // Lopsided targets: no farther from them than shrinking every pair by
  // one factor towards no correlation until the floor is met.
  RankCorrelations lopsided =
      Targets({"a", "b", "c"}, {{0, 1, 0.9}, {0, 2, 0.8}, {1, 2, -0.7}});
  ASSERT_TRUE(CheckCorrelations(lopsided).inconsistency);
  Repair near = RepairCorrelations(lopsided);
  EXPECT_TRUE(CheckCorrelations(near.repaired).factor);
  const SquareMatrix target = NormalScoreMatrix(lopsided);
  double lo = 0, hi = 1;  // the largest shrink factor on the floor
  for (int it = 0; it < 100; ++it) {
    const double t = 0.5 * (lo + hi);
    SquareMatrix s = target;
    for (size_t k = 0; k < 9; ++k) {
      if (k % 4 != 0) s.values[k] *= t;
    }
    (SmallestEigenvalue(s) >= kRepairedLeastEigenvalue ? lo : hi) = t;
  }
  SquareMatrix shrunk = target;
  for (size_t k = 0; k < 9; ++k) {
    if (k % 4 != 0) shrunk.values[k] *= lo;
  }
  EXPECT_LE(Distance(near.matrix, target), Distance(shrunk, target) + 1e-12);

  // Consistent targets come back as they are.
  RankCorrelations fine = Targets({"a", "b", "c"}, {{0, 1, 0.5}, {1, 2, -0.2}});
  Repair same = RepairCorrelations(fine);
  EXPECT_EQ(same.iterations, 0);
  EXPECT_TRUE(same.changes.empty());
  EXPECT_EQ(same.matrix.values, NormalScoreMatrix(fine).values);
}

TEST(RankCopulaTest, AchievedRankCorrelationsAndLawsAtTenThousandDraws) {
  // Three correlated pairs among six quantities drawn once per
  // realisation, 10^4 realisations of six deviates each from the stream.
  // Achieved rank correlation within 0.02 of the target: the sampling
  // spread of an achieved rank correlation at 10^4 draws, measured over
  // 2000 seeds, is 0.0040, 0.0031 and 0.0022 for 0.8, -0.85 and 0.9 (about
  // 1.1 (1 - rho^2) / 100; the mean error below 0.0001), so 0.02 is 5
  // spreads or more, and the three checks together fail by chance less
  // than once in 10^5 runs for a random seed. The seed is fixed.
  const int n = 10000, k = 6;
  RankCorrelations c =
      Targets({"prepdur", "plantdur", "capfac", "priceesc", "price", "omcost"},
              {{0, 1, 0.8}, {2, 3, -0.85}, {4, 5, 0.9}});
  CorrelationCheck check = CheckCorrelations(c);
  ASSERT_TRUE(check.factor);
  DeviateStream stream(-777);
  std::vector<float> drawn(static_cast<size_t>(n * k));
  stream.NextNormals(drawn.data(), drawn.size());
  std::vector<float> mixed = drawn;
  const size_t positions[] = {0, 1, 2, 3, 4, 5};
  for (int r = 0; r < n; ++r) {
    check.factor->MixAt(std::span<float>(mixed).subspan(
                            static_cast<size_t>(r * k), static_cast<size_t>(k)),
                        positions);
  }
  std::vector<std::vector<float>> column(k, std::vector<float>(n));
  for (int r = 0; r < n; ++r) {
    for (int q = 0; q < k; ++q) {
      column[static_cast<size_t>(q)][static_cast<size_t>(r)] =
          mixed[static_cast<size_t>(r * k + q)];
    }
  }
  for (const CorrelationTarget& t : c.targets) {
    RankCorrelation achieved =
        SpearmanCorrelation(column[static_cast<size_t>(t.first)],
                            column[static_cast<size_t>(t.second)]);
    ASSERT_TRUE(achieved.defined);
    EXPECT_NEAR(achieved.value, t.spearman, 0.02)
        << c.names[static_cast<size_t>(t.first)];
  }
  // The first quantity's draws are the uncorrelated run's, value for value
  // (and so sorted as well).
  for (int r = 0; r < n; ++r) {
    ASSERT_EQ(Bits(column[0][static_cast<size_t>(r)]),
              Bits(drawn[static_cast<size_t>(r * k)]));
  }
  // Every other quantity keeps its law, not its values: each column's count
  // at or below the standard normal p-quantile lies in its binomial
  // interval, checks at 1e-3 / 35 each (35 checks: at most one false alarm
  // in a thousand runs together). A reordering of the uncorrelated values
  // would also pass; a mixing that shrank or widened the deviates would
  // not.
  const double probabilities[] = {0.01, 0.1, 0.3, 0.5, 0.7, 0.9, 0.99};
  const double alpha = 1e-3 / (5 * std::size(probabilities));
  for (int q = 1; q < k; ++q) {
    for (double p : probabilities) {
      const double quantile = NormalQuantileByBisection(p);
      const auto below = std::count_if(column[static_cast<size_t>(q)].begin(),
                                       column[static_cast<size_t>(q)].end(),
                                       [&](float v) { return v <= quantile; });
      boost::math::binomial_distribution<double> count(n, p);
      EXPECT_GE(below, boost::math::quantile(count, alpha / 2))
          << q << " " << p;
      EXPECT_LE(below, boost::math::quantile(
                           boost::math::complement(count, alpha / 2)))
          << q << " " << p;
    }
  }
}

}  // namespace
}  // namespace kestrune
