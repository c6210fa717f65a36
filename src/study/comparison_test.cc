#include "study/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "run/example_run_testutil.h"

namespace kestrune {
namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

Keep Pairable() {
  Keep keep;
  keep.schedule = true;
  keep.deviates = true;
  keep.metrics_at = 0.1;
  return keep;
}

FieldStudy Study(const Project& p, int32_t fields, int threads = 2) {
  RunSettings settings;
  settings.threads = threads;
  settings.batch = 16;
  IgnoredFieldEvents quiet;
  return RunFields(p, 11, fields, quiet, settings, Pairable());
}

Project Example(int32_t nreal) {
  Project p = ExampleProject();
  p.nreal = nreal;
  return p;
}

// A higher price changes no count of draws: the two studies are paired,
// every realisation earns more, and the paired differences are the
// differences realisation by realisation.
TEST(ComparisonTest, PriceOnlyAlternativesArePaired) {
  for (int32_t fields : {1, 3}) {
    SCOPED_TRACE(fields);
    const Project a = Example(200);
    Project b = a;
    for (float& v : b.price) v *= 1.25f;
    const FieldStudy sa = Study(a, fields);
    const FieldStudy sb = Study(b, fields);
    const Pairing pairing = FindPairing(sa, sb, "base", "high");
    EXPECT_TRUE(pairing.paired);
    EXPECT_EQ(pairing.reason, "");

    const auto ra = StudyRates(sa);
    const auto rb = StudyRates(sb);
    ASSERT_EQ(ra.size(), 200u * fields);
    const Difference d =
        Compare(ra, rb, StudySizes(sa), StudySizes(sb), pairing.paired);
    EXPECT_TRUE(d.paired);
    EXPECT_EQ(d.counted, 200 * fields);
    ASSERT_TRUE(d.better.has_value());
    EXPECT_EQ(d.better->count, 200 * fields);
    EXPECT_EQ(d.better->share, 1.0);
    std::vector<double> differences;
    for (std::size_t k = 0; k < ra.size(); ++k) {
      differences.push_back(rb[k] - ra[k]);
    }
    std::sort(differences.begin(), differences.end());
    // The 10 %, 50 % and 90 % quantiles are the ranks ceil(n p).
    const std::size_t n = differences.size();
    EXPECT_EQ(d.quantiles.p90.value, differences[(n + 9) / 10 - 1]);
    EXPECT_EQ(d.quantiles.p50.value, differences[(n + 1) / 2 - 1]);
    EXPECT_EQ(d.quantiles.p10.value, differences[(9 * n + 9) / 10 - 1]);
    ASSERT_TRUE(d.mean_interval.has_value());
    EXPECT_LT(d.mean_interval->lower, d.mean);
    EXPECT_GT(d.mean_interval->upper, d.mean);
    EXPECT_GT(d.mean_interval->lower, 0);
  }
}

// The whole comparison of two studies: NPV as well, and the differences
// of each realisation for the histogram.
TEST(ComparisonTest, CompareStudiesKeepsTheDifferences) {
  const Project a = Example(60);
  Project b = a;
  for (float& v : b.price) v += 0.01f;
  const FieldStudy sa = Study(a, 1);
  const FieldStudy sb = Study(b, 1);
  const AlternativeComparison c = CompareStudies(sa, sb, "A", "B");
  ASSERT_TRUE(c.pairing.paired);
  ASSERT_TRUE(c.npv.has_value());
  ASSERT_EQ(c.npv_differences.size(), 60u);
  ASSERT_EQ(c.rate_differences.size(), 60u);
  for (std::size_t k = 0; k < 60; ++k) {
    EXPECT_EQ(c.npv_differences[k],
              sb.fields[0].run.log.npv[k] - sa.fields[0].run.log.npv[k]);
    EXPECT_GT(c.npv_differences[k], 0);
  }
  EXPECT_EQ(c.npv->better->count, 60);
  // Not paired: no differences per realisation.
  Project strong = a;
  for (float& v : strong.wellmw) v *= 1.6f;
  const AlternativeComparison u =
      CompareStudies(sa, Study(strong, 1), "A", "strong");
  EXPECT_FALSE(u.pairing.paired);
  EXPECT_TRUE(u.rate_differences.empty());
  EXPECT_TRUE(u.npv_differences.empty());
  EXPECT_FALSE(u.rate.better.has_value());
  EXPECT_TRUE(u.rate.p50_difference.has_value());
}

// More output per well drills fewer wells: the field takes other
// deviates, and the comparison says so.
TEST(ComparisonTest, AnotherWellCountIsNotPaired) {
  const Project a = Example(50);
  Project b = a;
  for (float& v : b.wellmw) v *= 1.6f;
  const FieldStudy sa = Study(a, 1);
  const FieldStudy sb = Study(b, 1);
  ASSERT_NE(sa.fields[0].run.field.nprod, sb.fields[0].run.field.nprod);
  const Pairing pairing = FindPairing(sa, sb, "base", "strong");
  EXPECT_FALSE(pairing.paired);
  EXPECT_EQ(pairing.reason.rfind("the well field takes ", 0), 0u)
      << pairing.reason;
  EXPECT_NE(pairing.reason.find(" deviates in strong and "), std::string::npos)
      << pairing.reason;
}

// The first realisation that takes another count of deviates breaks the
// pairing, and is named.
TEST(ComparisonTest, TheFirstRealisationOfAnotherCountIsNamed) {
  const Project a = Example(40);
  FieldStudy sa = Study(a, 1);
  FieldStudy sb = Study(a, 1);
  sb.fields[0].run.log.deviates[16] += 2;
  sb.fields[0].run.log.deviates[30] += 1;
  EXPECT_EQ(FindPairing(sa, sb, "A", "B").reason,
            "realisation 17 takes " +
                std::to_string(sb.fields[0].run.log.deviates[16]) +
                " deviates in B and " +
                std::to_string(sa.fields[0].run.log.deviates[16]) + " in A");
}

// An alternative against itself: every difference is zero, none better.
TEST(ComparisonTest, AnAlternativeAgainstItselfDiffersInNothing) {
  const Project a = Example(100);
  const FieldStudy s = Study(a, 2);
  const Pairing pairing = FindPairing(s, s, "A", "A");
  ASSERT_TRUE(pairing.paired);
  for (const auto& values : {StudyRates(s), StudyNpv(s)}) {
    const Difference d =
        Compare(values, values, StudySizes(s), StudySizes(s), true);
    EXPECT_EQ(d.mean, 0);
    EXPECT_EQ(d.quantiles.p90.value, 0);
    EXPECT_EQ(d.quantiles.p50.value, 0);
    EXPECT_EQ(d.quantiles.p10.value, 0);
    ASSERT_TRUE(d.mean_interval.has_value());
    EXPECT_EQ(d.mean_interval->lower, 0);
    EXPECT_EQ(d.mean_interval->upper, 0);
    EXPECT_EQ(d.better->count, 0);
  }
}

// The studies and so the comparison do not depend on the thread count.
TEST(ComparisonTest, ThreadsChangeNothing) {
  const Project a = Example(120);
  Project b = a;
  for (float& v : b.price) v *= 0.9f;
  const auto one = StudyNpv(Study(b, 2, 1));
  EXPECT_EQ(StudyNpv(Study(b, 2, 3)), one);
  EXPECT_EQ(StudyRates(Study(a, 2, 1)), StudyRates(Study(a, 2, 2)));
}

// Small cases by hand. Paired: B - A = {1, -1, 3, 0, 2}; mean 1, spread
// sqrt(2.5), t(4) = 2.776445; B better in 3 of 5. A missing rate in A
// counts B as better and gives no difference; one missing in B neither.
TEST(ComparisonTest, PairedFiguresByHand) {
  const std::vector<double> a = {1, 2, 3, 4, 5, kNone, 7};
  const std::vector<double> b = {2, 1, 6, 4, 7, 1, kNone};
  const std::vector<std::size_t> sizes = {7};
  const Difference d = Compare(a, b, sizes, sizes, true);
  EXPECT_EQ(d.counted, 5);
  EXPECT_DOUBLE_EQ(d.mean, 1.0);
  ASSERT_TRUE(d.mean_interval.has_value());
  EXPECT_NEAR(d.mean_interval->standard_error, std::sqrt(2.5 / 5), 1e-15);
  EXPECT_NEAR(d.mean_interval->lower, 1 - 2.776445105 * std::sqrt(0.5), 1e-8);
  EXPECT_EQ(d.quantiles.p50.value, 1.0);  // {-1, 0, 1, 2, 3}, rank 3
  EXPECT_EQ(d.quantiles.p90.value, -1.0);
  EXPECT_EQ(d.quantiles.p10.value, 3.0);
  ASSERT_TRUE(d.better.has_value());
  EXPECT_EQ(d.better->count, 4);  // three higher, one where A has none
  EXPECT_EQ(d.better->total, 7);
}

// Not paired, by hand: A = {1, 2, 3, 4}, B = {3, 5, 7, 9, 11}. Means 2.5
// and 7; variances of the means (5/3)/4 and 10/5; Welch's degrees of
// freedom (2.416667)^2 / (0.416667^2 / 3 + 2^2 / 4) = 5.52, rounded down
// to 5, t(5) = 2.570582.
TEST(ComparisonTest, IndependentFiguresByHand) {
  const std::vector<double> a = {1, 2, 3, 4};
  const std::vector<double> b = {3, 5, 7, 9, 11};
  const std::vector<std::size_t> sa = {4}, sb = {5};
  const Difference d = Compare(a, b, sa, sb, false);
  EXPECT_FALSE(d.paired);
  EXPECT_DOUBLE_EQ(d.mean, 4.5);
  ASSERT_TRUE(d.mean_interval.has_value());
  EXPECT_NEAR(d.mean_interval->standard_error, std::sqrt(5.0 / 12 + 2), 1e-14);
  EXPECT_NEAR(d.mean_interval->factor, 2.570581836, 1e-8);
  // P50s 2 (rank 2 of 4) and 7; too few values for their intervals.
  ASSERT_TRUE(d.p50_difference.has_value());
  EXPECT_EQ(*d.p50_difference, 5.0);
  EXPECT_FALSE(d.p50_half_width.has_value());
  EXPECT_FALSE(d.better.has_value());
}

// Not paired, P50 intervals: the half-widths combine as independent
// errors. 100 values 1..100 in A, the same plus 10 in B: P50 ranks 50,
// and both intervals are the ranks 40 and 61 (equal tails of the
// binomial of 100 trials at 1/2), half-width 10.5 each.
TEST(ComparisonTest, IndependentP50HalfWidthsCombine) {
  std::vector<double> a, b;
  for (int i = 1; i <= 100; ++i) {
    a.push_back(i);
    b.push_back(i + 10);
  }
  const std::vector<std::size_t> sizes = {100};
  const Difference d = Compare(a, b, sizes, sizes, false);
  ASSERT_TRUE(d.p50_difference.has_value());
  EXPECT_EQ(*d.p50_difference, 10.0);
  ASSERT_TRUE(d.p50_half_width.has_value());
  EXPECT_DOUBLE_EQ(*d.p50_half_width, std::sqrt(2 * 10.5 * 10.5));
}

}  // namespace
}  // namespace kestrune
