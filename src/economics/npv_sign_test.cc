#include "economics/npv_sign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "economics/cash_flow_testutil.h"
#include "economics/flow_shapes_testutil.h"
#include "economics/solver.h"

namespace kestrune {
namespace {

const char* Name(NpvSign sign) {
  switch (sign) {
    case NpvSign::kNegative:
      return "negative";
    case NpvSign::kPositive:
      return "positive";
    case NpvSign::kUndecided:
      return "undecided";
  }
  return "?";
}

// The single `k` units in the last place above x (below for negative k),
// stepping through zero: the patterns in the order of their values.
float UlpsAway(float x, int k) {
  int64_t bits = Bits(x);
  int64_t ordered = bits & 0x80000000 ? -(bits & 0x7fffffff) : bits;
  ordered += k;
  return FromBits(
      static_cast<uint32_t>(ordered < 0 ? (-ordered) | 0x80000000 : ordered));
}

// Counts of a run of filter calls; a decided sign that npv contradicts (or
// that npv is exactly 0) fails the test on the spot.
struct Tally {
  int decided = 0;
  int undecided = 0;

  void Check(const CashFlow& block1, float rate) {
    NpvSign sign = NpvSignFilter(block1).Sign(rate);
    if (sign == NpvSign::kUndecided) {
      ++undecided;
      return;
    }
    ++decided;
    float value = npv(block1, rate);
    bool agrees = sign == NpvSign::kNegative ? value < 0.0f : value > 0.0f;
    EXPECT_TRUE(agrees) << "rate " << rate << " (0x" << std::hex << Bits(rate)
                        << std::dec << ") nyear " << block1.nyear << ": "
                        << Name(sign) << " but npv is " << value;
  }
};

TEST(NpvSignFilterTest, DecidesTheSignAwayFromTheRateOfReturn) {
  // Wherever |npv| is at least 0.01 the filter decides; its bound for this
  // flow is about 2^-22 times 40 years times the discounted flows.
  CashFlow block1 = FortyYearProject();
  NpvSignFilter filter(block1);
  int decided = 0;
  for (int k = -400; k <= 2000; ++k) {
    float rate = static_cast<float>(k) * 0.001f;
    float value = npv(block1, rate);
    NpvSign sign = filter.Sign(rate);
    if (std::fabs(value) >= 0.01f) {
      ASSERT_EQ(sign, value < 0.0f ? NpvSign::kNegative : NpvSign::kPositive)
          << rate;
      ++decided;
    }
  }
  EXPECT_GT(decided, 2380);
}

TEST(NpvSignFilterTest, LeavesToNpvWhatItCannotDecide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CashFlow all_zero;
  all_zero.nyear = 60;
  CashFlow huge = FortyYearProject();
  for (float& year : huge.cf) year *= 1e36f;  // partial sums near 2^127
  CashFlow with_nan = FortyYearProject();
  with_nan.cf[20] = nan;
  CashFlow with_inf = FortyYearProject();
  with_inf.cf[0] = -inf;
  CashFlow no_years = FortyYearProject();
  no_years.nyear = 0;
  CashFlow negative_years = FortyYearProject();
  negative_years.nyear = -1;
  // At rate 0: 1, then 58 years of 2^-24 - 2^-34, each just below half a
  // unit in the last place of the running sum 1 and so rounded away, then
  // -(1 + 26 2^-24). npv is -26 2^-24 but the flows sum to about
  // +31.9 2^-24: every rounding of the sum went the same way, about as far
  // as the error bound lets them.
  CashFlow one_way = Flow({1.0f});
  one_way.nyear = 60;
  for (int y = 1; y < 59; ++y) one_way.cf[y] = 0x1p-24f - 0x1p-34f;
  one_way.cf[59] = -(1.0f + 26 * 0x1p-24f);
  // At rate 2: nothing, then 59 years of the smallest single, each divided
  // by a power of 3 and rounded to 0 in the sum: npv is exactly 0, the
  // flows are worth half the smallest single.
  CashFlow rounded_away;
  rounded_away.nyear = 60;
  for (int y = 1; y < 60; ++y) {
    rounded_away.cf[y] = std::numeric_limits<float>::denorm_min();
  }
  struct Case {
    const char* what;
    CashFlow block1;
    float rate;
  };
  const Case cases[] = {
      {"base 0", FortyYearProject(), -1.0f},
      {"negative base", FortyYearProject(), -1.5f},
      {"base just below 2^-8", FortyYearProject(),
       std::nextafter(-0.99609375f, -1)},
      {"base 257", FortyYearProject(), 256.0f},
      {"rate not a number", FortyYearProject(), nan},
      {"infinite rate", FortyYearProject(), inf},
      {"no years", no_years, 0.1f},
      {"negative year count", negative_years, 0.1f},
      {"all years zero", all_zero, 0.1f},
      {"partial sums that could overflow", huge, 0.1f},
      {"a year not a number", with_nan, 0.1f},
      {"an infinite year", with_inf, 0.1f},
      // -4 + 5 / 1.25 is exactly 0; -3 + 3.0000002 / (1 + 2^-23) is one
      // unit in the last place of 3 away from it.
      {"exactly 0", Flow({-4.0f, 5.0f}), 0.25f},
      {"one unit from 0", Flow({-3.0f, 3.0000002f}), 0x1p-23f},
      {"roundings all one way", one_way, 0.0f},
      {"subnormal quotients rounded away", rounded_away, 2.0f},
  };
  // The two adversaries above: npv against the flows' exact worth.
  EXPECT_EQ(npv(one_way, 0.0f), -26 * 0x1p-24f);
  EXPECT_EQ(npv(rounded_away, 2.0f), 0.0f);
  for (const Case& c : cases) {
    EXPECT_EQ(NpvSignFilter(c.block1).Sign(c.rate), NpvSign::kUndecided)
        << c.what;
  }
}

TEST(NpvSignFilterTest, DecidesAtTheEdgesOfTheBaseRange) {
  // Bases of exactly 2^-8 and 2^8 are inside the range.
  CashFlow block1 = Flow({-1.0f, 0.0f, 1.0f});
  NpvSignFilter filter(block1);
  EXPECT_EQ(filter.Sign(-0.99609375f), NpvSign::kPositive);  // -1 + 2^16
  EXPECT_EQ(filter.Sign(255.0f), NpvSign::kNegative);        // -1 + 2^-16
  // One year: npv is that year at every rate.
  EXPECT_EQ(NpvSignFilter(Flow({-2.5f})).Sign(7.0f), NpvSign::kNegative);
  EXPECT_EQ(NpvSignFilter(Flow({0x1p-140f})).Sign(0.1f), NpvSign::kPositive);
}

TEST(NpvSignFilterTest, DecisionsAgreeWithNpvOnFlowsOfEveryShape) {
  FlowShapes shapes(77);
  Tally spread;
  Tally near_root;
  for (int k = 0; k < 6000; ++k) {
    CashFlow block1 = shapes.Make(k % FlowShapes::kShapes);
    // Rates all over, the base range's edges included.
    for (int j = 0; j < 8; ++j) {
      spread.Check(block1, static_cast<float>(shapes.Uniform(-1.01, 1.5)));
    }
    spread.Check(block1, static_cast<float>(shapes.Magnitude(-3, 2.5)));
    // Rates within a few thousand units in the last place of where the
    // bisection ends: npv there is small and carries its roundings.
    SolveStart s = shapes.Start();
    float r1 = s.r1;
    float r2 = s.r2;
    SolveResult solved = SolveRateOfReturnExact(block1, r1, r2, 0.0f);
    if (solved.not_feasible || !std::isfinite(solved.irr)) continue;
    for (int j = -6; j <= 6; ++j)
      near_root.Check(block1, UlpsAway(solved.irr, j));
    for (int j = 0; j < 40; ++j) {
      near_root.Check(block1, UlpsAway(solved.irr, shapes.Below(8001) - 4000));
    }
  }
  // Both kinds of answer occur in both groups (of 54000 and 178610 calls;
  // 42036, 11964, 71673 and 106937 when written).
  EXPECT_GT(spread.decided, 35000);
  EXPECT_GT(spread.undecided, 8000);
  EXPECT_GT(near_root.decided, 50000);
  EXPECT_GT(near_root.undecided, 70000);
}

}  // namespace
}  // namespace kestrune
