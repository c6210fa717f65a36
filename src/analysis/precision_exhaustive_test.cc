// The normal approximation of the quantile intervals against exact
// binomial sums, for every count from where the approximation takes over
// up to 30000 values, and for counts about 1 % apart up to 10^7.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/binomial_testutil.h"
#include "analysis/precision.h"

namespace kestrune {
namespace {

// The smallest count at which QuantileRankInterval approximates.
std::size_t FirstApproximate(int percent) {
  const uint64_t per_value = static_cast<uint64_t>(percent * (100 - percent));
  return static_cast<std::size_t>((1000000 + per_value - 1) / per_value);
}

// The approximate ranks are the exact ones or one wider at either end,
// their exact coverage (summed here from separately computed
// probabilities) is at least 95 %, and the coverage the approximation
// reports is within 3e-4 of it. The exact form's own coverage agrees with
// those sums too, which checks it at counts far beyond where it is used.
void CheckAgainstExactSums(std::size_t n, int percent) {
  const std::string where =
      std::to_string(n) + " values, " + std::to_string(percent) + " %";
  const std::optional<RankInterval> exact = ExactRankInterval(n, percent);
  ASSERT_TRUE(exact.has_value()) << where;
  const RankInterval approximate = ApproximateRankInterval(n, percent);
  ASSERT_EQ(QuantileRankInterval(n, percent), approximate) << where;

  EXPECT_LE(approximate.lower, exact->lower) << where;
  EXPECT_GE(approximate.lower + 1, exact->lower) << where;
  EXPECT_GE(approximate.upper, exact->upper) << where;
  EXPECT_LE(approximate.upper, exact->upper + 1) << where;
  const double coverage =
      ExactCoverage(n, percent, approximate.lower, approximate.upper);
  EXPECT_GE(coverage, 0.95) << where;
  EXPECT_NEAR(approximate.coverage, coverage, 3e-4) << where;
  if (approximate.lower == exact->lower && approximate.upper == exact->upper) {
    EXPECT_NEAR(exact->coverage, coverage, 1e-9) << where;
  } else {
    EXPECT_NEAR(exact->coverage,
                ExactCoverage(n, percent, exact->lower, exact->upper), 1e-9)
        << where;
  }
}

TEST(QuantileIntervalExhaustiveTest, ApproximationAgainstExactSums) {
  for (int percent : {kP90Percent, kP50Percent, kP10Percent}) {
    for (std::size_t n = FirstApproximate(percent); n <= 30000; ++n) {
      CheckAgainstExactSums(n, percent);
      if (HasFailure()) return;
    }
  }
}

TEST(QuantileIntervalExhaustiveTest, SpacedCountsUpToTenMillion) {
  for (int percent : {1, 5, 10, 25, 50, 90}) {
    for (std::size_t n = FirstApproximate(percent); n <= 10000000;
         n += 1 + n / 97) {
      CheckAgainstExactSums(n, percent);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kestrune
