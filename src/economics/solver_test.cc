#include "economics/solver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include "economics/cash_flow_testutil.h"
#include "economics/flow_shapes_testutil.h"
#include "economics/solver_testutil.h"

namespace kestrune {
namespace {

// A reference flow: invest 10, earn 3 a year for five years.
CashFlow ReferenceFlow() {
  return Flow({-10.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f});
}

// The upper end that widening leaves for the reference flow: 0.26000002.
const float kWidened = std::bit_cast<float>(0x3e851eb9u);

// rtbis evaluating its own ends, by the sign filter and by npv alone: the
// two must agree to the bit. Returns the filtered result.
SolveResult Rtbis(const CashFlow& block1, float r1, float r2, float acc) {
  SolveResult exact = rtbis(block1, r1, r2, acc, SignTest::kExact);
  SolveResult filtered = rtbis(block1, r1, r2, acc, SignTest::kFiltered);
  EXPECT_TRUE(SameSolve(filtered, exact));
  return filtered;
}

// zbrac, checking that the values it hands on are npv at the ends it
// returns, to the bit.
ZbracResult Zbrac(const CashFlow& block1, float& r1, float& r2) {
  ZbracResult result = zbrac(block1, r1, r2);
  EXPECT_EQ(Bits(result.ends.f1), Bits(npv(block1, r1)));
  EXPECT_EQ(Bits(result.ends.f2), Bits(npv(block1, r2)));
  return result;
}

TEST(ZbracTest, ReferenceFlowWidensTheUpperEndOnce) {
  float r1 = 0.0f;
  float r2 = 0.1f;
  ZbracResult result = Zbrac(ReferenceFlow(), r1, r2);
  EXPECT_TRUE(result.found);
  EXPECT_FALSE(result.wrong_argument);
  EXPECT_EQ(Bits(r1), Bits(0.0f));
  EXPECT_EQ(Bits(r2), 0x3e851eb9u);  // 0.26000002
  EXPECT_EQ(result.ends.f1, 5.0f);
  EXPECT_LT(result.ends.f2, 0.0f);
}

TEST(ZbracTest, IntervalThatAlreadyBracketsIsLeftAlone) {
  struct Case {
    float r1;
    float r2;
  };
  const Case cases[] = {{0.0f, 0.26f}, {0.26f, 0.0f}, {-0.2f, 0.5f}};
  for (const Case& c : cases) {
    float r1 = c.r1;
    float r2 = c.r2;
    ZbracResult result = Zbrac(ReferenceFlow(), r1, r2);
    EXPECT_TRUE(result.found) << c.r1 << " " << c.r2;
    EXPECT_FALSE(result.wrong_argument);
    EXPECT_EQ(r1, c.r1);
    EXPECT_EQ(r2, c.r2);
  }
}

TEST(ZbracTest, TinyValuesOfOppositeSignBracket) {
  // npv(0) = 2^-100 and npv(3) = -2^-101: their product is far below the
  // smallest single, yet the signs are strictly opposite.
  CashFlow tiny = Flow({-0x1p-100f, 0x1p-99f});
  float r1 = 0.0f;
  float r2 = 3.0f;
  ZbracResult widened = Zbrac(tiny, r1, r2);
  EXPECT_TRUE(widened.found);
  EXPECT_EQ(r1, 0.0f);
  EXPECT_EQ(r2, 3.0f);
  // The rate of return is exactly 1; the estimate ends on the non-positive
  // side, above it, after 12 halvings of 3.
  SolveResult solved = Rtbis(tiny, r1, r2, 0.001f);
  EXPECT_EQ(Bits(solved.irr), 0x3f801000u);  // 1 + 2^-11
  EXPECT_TRUE(SameSolve(solved, {.irr = FromBits(0x3f801000u)}));
  EXPECT_TRUE(SameSolve(rtbis(tiny, r1, r2, widened.ends, 0.001f), solved));
}

TEST(ZbracTest, EqualMagnitudesWidenTheUpperEndEveryTime) {
  // No years (both values 0) and one year (both values 4): the magnitudes
  // tie at every step, so r2 moves fifty times and r1 never.
  CashFlow no_years;
  CashFlow one_year = Flow({4.0f});
  for (const CashFlow* block1 : {&no_years, &one_year}) {
    float r1 = 0.1f;
    float r2 = 0.2f;
    ZbracResult result = Zbrac(*block1, r1, r2);
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.wrong_argument);
    EXPECT_EQ(Bits(r1), Bits(0.1f));
    EXPECT_EQ(Bits(r2), 0x604280f2u);  // 5.6061873e19
  }
}

TEST(ZbracTest, EndWithValueExactlyZeroIsMovedNotAccepted) {
  // npv(0) is exactly 0 and npv(0.1) negative: no bracket yet, and the
  // zero end, being the smaller in magnitude, moves to -0.16.
  float r1 = 0.0f;
  float r2 = 0.1f;
  ZbracResult result = Zbrac(Flow({-3.0f, 3.0f}), r1, r2);
  EXPECT_TRUE(result.found);
  EXPECT_EQ(Bits(r1), 0xbe23d70bu);  // -0.16000001
  EXPECT_EQ(Bits(r2), Bits(0.1f));
}

TEST(ZbracTest, EqualEndsMarkWrongArgumentAndNeverMove) {
  float r1 = 0.1f;
  float r2 = 0.1f;
  ZbracResult result = Zbrac(ReferenceFlow(), r1, r2);
  EXPECT_TRUE(result.wrong_argument);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(Bits(r1), Bits(0.1f));
  EXPECT_EQ(Bits(r2), Bits(0.1f));
}

TEST(ZbracTest, ValueThatIsNotANumberNeverBracketsAndMovesTheUpperEnd) {
  // At a rate of -1 the flow (1, 0) is worth 1 + 0/0.
  float r1 = -1.0f;
  float r2 = 0.0f;
  ZbracResult result = Zbrac(Flow({1.0f, 0.0f}), r1, r2);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(r1, -1.0f);
  EXPECT_GT(r2, 1e20f);
  EXPECT_TRUE(std::isnan(result.ends.f1));
}

TEST(ZbracTest, BracketFoundOnlyByTheFiftiethWidening) {
  // From (0, w) the upper end grows about 2.6-fold per widening; the start
  // w decides which widening first crosses the rate of return.
  struct Case {
    uint32_t r2_bits;  // start of the upper end
    bool found;
    uint32_t widened_bits;  // upper end on return
  };
  const Case cases[] = {
      {0x1c71c901, true, 0x3e30a35a},   // 8e-22: the 49th widening brackets
      {0x1c171da0, false, 0x3e8f84b4},  // 5e-22: only the 50th brackets
      {0x1b971da0, false, 0x3e0f84b4},  // 2.5e-22: fifty are not enough
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.r2_bits);
    float r1 = 0.0f;
    float r2 = FromBits(c.r2_bits);
    ZbracResult result = Zbrac(ReferenceFlow(), r1, r2);
    EXPECT_EQ(result.found, c.found);
    EXPECT_EQ(Bits(r1), Bits(0.0f));
    EXPECT_EQ(Bits(r2), c.widened_bits);
  }
  // The bracket left by the 50th widening is solved normally.
  EXPECT_TRUE(
      SameSolve(Rtbis(ReferenceFlow(), 0.0f, FromBits(0x3e8f84b4), 0.0001f),
                {.irr = FromBits(0x3e1c0fecu)}));  // 0.15240449
}

TEST(RtbisTest, ReferenceFlow) {
  struct Case {
    float acc;
    uint32_t bits;
  };
  const Case cases[] = {
      {0.0001f, 0x3e1c10a5},   // 0.15240724 after 12 halvings
      {0.00013f, 0x3e1c2149},  // 0.15247072: the 11th step is already finer
      // A step equal to the accuracy is not below it: on to the 12th.
      {std::bit_cast<float>(0x39051eb9u), 0x3e1c10a5},
  };
  for (const Case& c : cases) {
    SolveResult solved = Rtbis(ReferenceFlow(), 0.0f, kWidened, c.acc);
    EXPECT_TRUE(SameSolve(solved, {.irr = FromBits(c.bits)})) << c.acc;
  }
  // The ends may come in either order.
  EXPECT_TRUE(SameSolve(Rtbis(ReferenceFlow(), kWidened, 0.0f, 0.0001f),
                        {.irr = FromBits(0x3e1c10a5u)}));
}

TEST(RtbisTest, NoSignChangeIsNotFeasible) {
  struct Case {
    const char* what;
    CashFlow block1;
    float r1;
    float r2;
  };
  const Case cases[] = {
      {"both values positive", ReferenceFlow(), 0.0f, 0.1f},
      {"both values negative", ReferenceFlow(), 0.3f, 0.5f},
      {"no years", CashFlow(), 0.1f, 0.2f},
      {"an end worth exactly 0", Flow({-3.0f, 3.0f}), 0.0f, 0.1f},
      {"equal ends", ReferenceFlow(), 0.1f, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolveResult solved = Rtbis(c.block1, c.r1, c.r2, 0.0001f);
    EXPECT_TRUE(SameSolve(solved, {.not_feasible = true}));
  }
}

TEST(RtbisTest, EqualEndsGiveWrongArgumentAndNoRate) {
  // The realisation's sequence: widen, then solve, on the same two ends.
  CashFlow block1 = ReferenceFlow();
  float r1 = 0.1f;
  float r2 = 0.1f;
  SolveResult solved = SolveRateOfReturn(block1, r1, r2, 0.0001f);
  EXPECT_TRUE(
      SameSolve(solved, {.wrong_argument = true, .not_feasible = true}));
  float e1 = 0.1f;
  float e2 = 0.1f;
  EXPECT_TRUE(SameSolve(SolveRateOfReturnExact(block1, e1, e2, 0.0001f),
                        {.wrong_argument = true, .not_feasible = true}));
}

TEST(RtbisTest, AccuracyOfZeroOrLessEndsAfterFortyHalvings) {
  struct Case {
    const char* what;
    CashFlow block1;
    float r1;
    float r2;
    float acc;
    uint32_t bits;
  };
  const Case cases[] = {
      // The estimate has long stopped moving: 0.15238231.
      {"reference flow", ReferenceFlow(), 0.0f, kWidened, 0.0f, 0x3e1c0a1c},
      {"negative accuracy", ReferenceFlow(), 0.0f, kWidened, -0.5f, 0x3e1c0a1c},
      // The sign change sits where 1 + rate first rounds above 1, at
      // 2^-24, and singles there are fine enough for every halving to
      // count: 39 or 41 halvings would give 0x33800100 or 0x33800040.
      {"rate of return near 0", Flow({-3.0f, 3.0000002f}), -0.5f, 0.5f, 0.0f,
       0x33800080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SolveResult solved = Rtbis(c.block1, c.r1, c.r2, c.acc);
    EXPECT_TRUE(SameSolve(
        solved, {.irr = FromBits(c.bits), .too_many_bisections = true}));
  }
}

TEST(RtbisTest, MidpointWorthExactlyZeroEndsTheSearch) {
  // npv(-0.5) = 3 and npv(0.5) = -1; the first midpoint, 0, is worth
  // exactly 0 and is returned even though the accuracy is never reached.
  EXPECT_TRUE(
      SameSolve(Rtbis(Flow({-3.0f, 3.0f}), -0.5f, 0.5f, 0.0f), {.irr = 0.0f}));
  // npv(1) = -1.5 and npv(0) = 1; the second midpoint, 0.25, is worth
  // -4 + 5 / 1.25 = 0 exactly.
  EXPECT_TRUE(
      SameSolve(Rtbis(Flow({-4.0f, 5.0f}), 0.0f, 1.0f, 0.0f), {.irr = 0.25f}));
}

TEST(RtbisTest, ValueThatIsNotANumberPassesAsFeasibleButNeverMovesTheEstimate) {
  // npv(-1) is 1 + 0/0 and npv(0) is 1: no warning; the estimate starts
  // at r2 and no midpoint is worth 0 or less.
  EXPECT_TRUE(
      SameSolve(Rtbis(Flow({1.0f, 0.0f}), -1.0f, 0.0f, 0.1f), {.irr = 0.0f}));
  // npv(-2) = 3 and npv(0) = -1. The first midpoint, -1, is not a number
  // and is passed over; the estimate then closes in on -1 from above.
  EXPECT_TRUE(SameSolve(Rtbis(Flow({1.0f, -2.0f, 0.0f}), -2.0f, 0.0f, 0.01f),
                        {.irr = -0.9921875f}));
}

TEST(SolveRateOfReturnTest, WidensThenSolvesWithTheValuesAtTheEnds) {
  CashFlow block1 = ReferenceFlow();
  float r1 = 0.0f;
  float r2 = 0.1f;
  SolverAudit audit;
  SolveResult solved = SolveRateOfReturn(block1, r1, r2, 0.0001f, &audit);
  EXPECT_TRUE(SameSolve(solved, {.irr = FromBits(0x3e1c10a5u)}));
  EXPECT_EQ(Bits(r1), Bits(0.0f));
  EXPECT_EQ(Bits(r2), Bits(kWidened));
  // Twelve midpoints, each either decided by the filter or left to npv.
  EXPECT_EQ(audit.filtered + audit.fallbacks, 12);
  EXPECT_GE(audit.filtered, 10);
  EXPECT_EQ(audit.mismatches, 0);
}

// The filtered solve, audited and not, against the exact one: the same
// result and the same widened interval, and no filtered sign that npv
// contradicts. The audit's counts are added to `total`.
void ExpectSameAsExact(const CashFlow& block1, SolveStart s,
                       SolverAudit& total) {
  SCOPED_TRACE(testing::Message() << "nyear " << block1.nyear << " r1 " << s.r1
                                  << " r2 " << s.r2 << " acc " << s.acc);
  float e1 = s.r1;
  float e2 = s.r2;
  SolveResult exact = SolveRateOfReturnExact(block1, e1, e2, s.acc);
  float a1 = s.r1;
  float a2 = s.r2;
  SolverAudit audit;
  EXPECT_TRUE(
      SameSolve(SolveRateOfReturn(block1, a1, a2, s.acc, &audit), exact));
  float f1 = s.r1;
  float f2 = s.r2;
  EXPECT_TRUE(SameSolve(SolveRateOfReturn(block1, f1, f2, s.acc), exact));
  for (float r : {a1, f1}) EXPECT_EQ(Bits(r), Bits(e1));
  for (float r : {a2, f2}) EXPECT_EQ(Bits(r), Bits(e2));
  EXPECT_EQ(audit.mismatches, 0);
  total.filtered += audit.filtered;
  total.fallbacks += audit.fallbacks;
  total.mismatches += audit.mismatches;
}

CashFlow Scaled(CashFlow block1, float factor) {
  for (float& year : block1.cf) year *= factor;
  return block1;
}

TEST(SolveRateOfReturnTest, ProjectLikeFlowNeedsNpvOnlyInTheWidening) {
  float r1 = 0.05f;
  float r2 = 0.25f;
  SolverAudit audit;
  SolveResult solved =
      SolveRateOfReturn(FortyYearProject(), r1, r2, 0.0001f, &audit);
  EXPECT_FALSE(solved.not_feasible || solved.too_many_bisections);
  EXPECT_GT(solved.irr, 0.05f);
  EXPECT_LT(solved.irr, 0.25f);
  EXPECT_EQ(audit.fallbacks, 0);
  EXPECT_GE(audit.filtered, 11);
}

TEST(SolveRateOfReturnTest, AdversarialFlowsSolveAsTheExactPath) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CashFlow with_nan = FortyYearProject();
  with_nan.cf[12] = nan;
  CashFlow with_inf = FortyYearProject();
  with_inf.cf[39] = inf;
  CashFlow sixty = FortyYearProject();
  sixty.nyear = 60;
  CashFlow one_year = FortyYearProject();
  one_year.nyear = 1;
  CashFlow no_years = FortyYearProject();
  no_years.nyear = 0;
  // -3 + 2/2 + 4/4 + 8/8 = 0 exactly at rate 1, the first midpoint of
  // (0, 2); one unit in the last place of the last year either way.
  CashFlow zero_at_one = Flow({-3.0f, 2.0f, 4.0f, 8.0f});
  CashFlow above_zero = zero_at_one;
  above_zero.cf[3] = std::nextafter(8.0f, 9.0f);
  CashFlow below_zero = zero_at_one;
  below_zero.cf[3] = std::nextafter(8.0f, 7.0f);
  // At rate 0, the first midpoint of (-0.5, 0.5): npv is -26 2^-24 while
  // the flows are worth about +31.9 2^-24, every rounding of the running
  // sum having gone the same way.
  CashFlow one_way = Flow({1.0f});
  one_way.nyear = 60;
  for (int y = 1; y < 59; ++y) one_way.cf[y] = 0x1p-24f - 0x1p-34f;
  one_way.cf[59] = -(1.0f + 26 * 0x1p-24f);
  struct Case {
    const char* what;
    CashFlow block1;
    SolveStart start;
  };
  const Case cases[] = {
      {"worth exactly 0 at the first midpoint", zero_at_one, {0, 2, 0}},
      {"worth exactly 0 at the second midpoint", Flow({-4, 5}), {0, 1, 0}},
      {"a unit above 0 at a midpoint", above_zero, {0, 2, 0}},
      {"a unit below 0 at a midpoint", below_zero, {0, 2, 0}},
      {"roundings all one way", one_way, {-0.5f, 0.5f, 1e-4f}},
      {"all forty halvings", FortyYearProject(), {0.05f, 0.25f, 0}},
      {"rate of return near 0", Flow({-3.0f, 3.0000002f}), {-0.5f, 0.5f, 0}},
      {"magnitude 1e30",
       Scaled(FortyYearProject(), 1e30f),
       {0.05f, 0.25f, 1e-4f}},
      {"magnitude 1e-40",
       Scaled(FortyYearProject(), 1e-40f),
       {0.05f, 0.25f, 0}},
      {"interval from a rate of -1", FortyYearProject(), {-1, 0.5f, 1e-4f}},
      {"interval from below -1", FortyYearProject(), {-2, 0.5f, 1e-4f}},
      {"interval across -1", Flow({1, -2, 0}), {-2, 0, 0}},
      {"a year not a number", with_nan, {0.05f, 0.25f, 1e-4f}},
      {"an infinite year", with_inf, {0.05f, 0.25f, 1e-4f}},
      {"sixty years", sixty, {0.05f, 0.25f, 1e-4f}},
      {"one year", one_year, {0.05f, 0.25f, 1e-4f}},
      {"no years", no_years, {0.05f, 0.25f, 1e-4f}},
      {"equal ends", FortyYearProject(), {0.1f, 0.1f, 1e-4f}},
  };
  SolverAudit total;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameAsExact(c.block1, c.start, total);
  }
  // Both ways of learning a sign were taken: the exact zeros and the
  // midpoints that the halvings pile up at the rate of return are left to
  // npv.
  EXPECT_GT(total.filtered, 100);
  EXPECT_GT(total.fallbacks, 100);
}

TEST(SolveRateOfReturnTest, RandomFlowsOfEveryShapeSolveAsTheExactPath) {
  FlowShapes shapes(1729);
  SolverAudit total;
  for (int k = 0; k < 12000; ++k) {
    CashFlow block1 = shapes.Make(k % FlowShapes::kShapes);
    ExpectSameAsExact(block1, shapes.Start(), total);
    if (HasFailure()) break;
  }
  EXPECT_EQ(total.mismatches, 0);
  // Both ways were taken many times (58299 and 131567 when written: the
  // accuracies of 0 or less spend most of their halvings at the rate of
  // return, where npv is left to decide).
  EXPECT_GT(total.filtered, 40000);
  EXPECT_GT(total.fallbacks, 40000);
}

}  // namespace
}  // namespace kestrune
