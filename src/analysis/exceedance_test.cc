#include "analysis/exceedance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrune {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ExceedanceTest, StepsAtEachDistinctValueWithTiesInOneStep) {
  // Five values counted (the not-a-number is not): 1, 2, 2, 3 and plus
  // infinity, which lies above every value and gets no point.
  const std::vector<double> values = {3, 2, std::nan(""), 1, 2, kInf};
  EXPECT_EQ(ExceedanceCurve(values, 10),
            (std::vector<ExceedanceStep>{
                {1, 1.0, 0.8}, {2, 0.8, 0.4}, {3, 0.4, 0.2}}));
  // Minus infinity is counted below every value.
  const std::vector<double> with_low = {-kInf, 5, 5, 7};
  EXPECT_EQ(ExceedanceCurve(with_low, 10),
            (std::vector<ExceedanceStep>{{5, 0.75, 0.25}, {7, 0.25, 0.0}}));
}

TEST(ExceedanceTest, ALargeSampleIsThinnedToEvenlySpreadRanks) {
  std::vector<double> values;
  for (int k = 10; k >= 1; --k) values.push_back(k);
  // Three points of ten: ranks 1, 1 + round(4.5) = 6 and 10.
  EXPECT_EQ(ExceedanceCurve(values, 3),
            (std::vector<ExceedanceStep>{
                {1, 1.0, 0.9}, {6, 0.5, 0.4}, {10, 0.1, 0.0}}));
  EXPECT_EQ(ExceedanceCurve(values, 2),
            (std::vector<ExceedanceStep>{{1, 1.0, 0.9}, {10, 0.1, 0.0}}));
  // A rank that falls on a tie gives its value's whole step, once.
  const std::vector<double> tied = {1, 4, 4, 4, 4, 4, 4, 4, 4, 9};
  EXPECT_EQ(ExceedanceCurve(tied, 3),
            (std::vector<ExceedanceStep>{
                {1, 1.0, 0.9}, {4, 0.9, 0.1}, {9, 0.1, 0.0}}));
}

TEST(ExceedanceTest, NoFiniteValueGivesNoCurve) {
  EXPECT_TRUE(ExceedanceCurve(std::vector<double>{}, 5).empty());
  EXPECT_TRUE(
      ExceedanceCurve(std::vector<double>{kInf, std::nan("")}, 5).empty());
}

}  // namespace
}  // namespace kestrune
