#include "model/operating.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/operating_figures_testutil.h"
#include "model/scripted_source_testutil.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// A 125 MW project: with capfac 0.5 and price 0.125 a full year's revenue
// is 0.5 * 8766 * 125 * 0.125 / 1000 = 68.484375 million USD, exact in
// single precision, and so are the amounts below. Means: O&M 2 per year,
// price growth 0.5 and O&M growth 0.25 per year (set to 0 where a test
// wants flat years), make-up wells of 25 MW (one reaches the batch target
// of 125 * 0.2 = 25 MW) costing 3 each.
Project OperatingProject() {
  Project p;
  SetOperatingFigures(p);
  p.deadline = 100.0f;
  p.life = 20;
  return p;
}

Project FlatProject() {
  Project p = OperatingProject();
  p.priceesc = {0.0f, 0.0f, 0.0f};
  p.omesc = {0.0f, 0.0f, 0.0f};
  return p;
}

TEST(PenaltyTest, LatePenaltyAndItsFractions) {
  Project p = OperatingProject();
  EXPECT_EQ(LatePenalty(p, 0.5f, 0.125f), 34.2421875f);
  EXPECT_EQ(PenaltyAmount(p, 0.5f, 0.125f, 0.25f), 8.560546875f);
  EXPECT_EQ(PenaltyAmount(p, 0.5f, 0.125f, 1.0f), 34.2421875f);
}

TEST(PenaltyTest, EveryLateYearLosesItsShare) {
  const float latepen = 34.2421875f;
  struct Case {
    float deadline, tcom;
    std::vector<std::pair<int, float>> losses;  // year, share of latepen
  };
  const Case cases[] = {
      {4.5f, 5.25f, {{5, 0.5f}, {6, 0.25f}}},
      {4.5f, 7.75f, {{5, 0.5f}, {6, 1.0f}, {7, 1.0f}, {8, 0.75f}}},
      {4.25f, 4.75f, {{5, 0.5f}}},           // within one year
      {4.5f, 6.0f, {{5, 0.5f}, {6, 1.0f}}},  // year 7 loses a share of 0
      {4.5f, 4.5f, {}},                      // on time: nothing
      {4.5f, 3.0f, {}},                      // early: nothing
  };
  Project p = OperatingProject();
  for (const Case& c : cases) {
    p.deadline = c.deadline;
    CashFlow block1;
    block1.cf[4] = 1.0f;  // losses are subtracted from what is there
    BookPenalty(p, 0.5f, 0.125f, c.tcom, 1, block1);
    CashFlow expected;
    expected.cf[4] = 1.0f;
    for (auto [year, share] : c.losses)
      expected.cf[year - 1] -= share * latepen;
    EXPECT_EQ(block1.cf, expected.cf) << c.deadline << " " << c.tcom;
  }
}

TEST(PenaltyTest, ThreeAndAQuarterYearsLate) {
  Project p = OperatingProject();
  p.deadline = 4.5f;
  CashFlow block1;
  BookPenalty(p, 0.5f, 0.125f, 7.75f, 1, block1);
  float total = 0.0f;
  for (float v : block1.cf) total += v;
  EXPECT_EQ(total, -3.25f * 34.2421875f);
}

TEST(YearAmountTest, CommissioningLaterAndLastYear) {
  Project p = OperatingProject();
  // 68.484375 * 0.75 - 2 * 0.75
  EXPECT_EQ(CommissioningYearAmount(p, 0.5f, 0.125f, 2.0f, 0.75f),
            49.86328125f);
  // 1.5^2 * 68.484375 - 1.25^2 * 2
  EXPECT_EQ(LaterYearAmount(p, 0.5f, 0.125f, 0.5f, 2.0f, 0.25f, 2),
            150.96484375f);
  EXPECT_EQ(LaterYearAmount(p, 0.5f, 0.125f, 0.5f, 2.0f, 0.25f, 0), 66.484375f);
  // (1.5^2 * 68.484375 - 1.25^2 * 2) * 0.25
  EXPECT_EQ(LastYearAmount(p, 0.5f, 0.125f, 0.5f, 2.0f, 0.25f, 0.25f, 2),
            37.7412109375f);
  EXPECT_EQ(LastYearAmount(p, 0.5f, 0.125f, 0.5f, 2.0f, 0.25f, 0.0f, 7), 0.0f);
}

TEST(YearAmountTest, GrowthBaseIsRoundedToSinglePrecisionFirst) {
  Project p = OperatingProject();
  // 1 + 1e-8 rounds to exactly 1, so 20 years of growth change nothing;
  // raised unrounded the revenue would come out two units of the last
  // place higher.
  EXPECT_EQ(LaterYearAmount(p, 0.5f, 0.125f, 1e-8f, 2.0f, 1e-8f, 20),
            66.484375f);
  EXPECT_EQ(LastYearAmount(p, 0.5f, 0.125f, 1e-8f, 2.0f, 1e-8f, 0.25f, 20),
            16.62109375f);
}

TEST(MakeUpBatchTest, WellsAreAddedUntilTheBatchTargetIsReached) {
  Project p = OperatingProject();
  ScriptedSource source({-1.0f, 0.5f, 1.0f});
  MakeUpBatch batch = SizeMakeUpBatch(p, 25.0f, source);
  EXPECT_EQ(source.used(), 2u);  // 10 MW, then 32.5 MW
  EXPECT_EQ(batch.nmakeup, 2);
  EXPECT_EQ(batch.mkmw, 42.5f);
  EXPECT_EQ(batch.mkcost, -6.0f);  // -2, then -3 + 0.5 * -2
}

TEST(MakeUpBatchTest, NegativeOutputAndWellFactor) {
  Project p = OperatingProject();
  p.wellfac = 0.5f;
  ScriptedSource source({-3.0f, 1.0f, 1.0f, 0.0f});
  MakeUpBatch batch = SizeMakeUpBatch(p, 25.0f, source);
  // -20 * 0.5, then 40 * 0.5 twice: -10, 10, 30 MW.
  EXPECT_EQ(source.used(), 3u);
  EXPECT_EQ(batch.nmakeup, 3);
  EXPECT_EQ(batch.mkmw, 30.0f);
  EXPECT_EQ(batch.mkcost, -10.0f);  // 0 - 5 - 5: the cost takes no factor
}

// One realisation's operating draws, in order, with the value each deviate
// gives. tcom 2.5 and life 2: commissioning year 3 (frac1 0.5), later year
// 4 (t = 1), last year 5 (t = 2, frac2 0.5); deadline 1.5, so years 2 and
// 3 each lose half a year's penalty.
TEST(BookOperatingYearsTest, DrawOrderOfOneRealisation) {
  Project p = OperatingProject();
  p.deadline = 1.5f;
  p.life = 2;
  ScriptedSource source({
      1.0f,   // capfac 0.75
      -1.0f,  // priceesc 0.25, never used
      -1.0f,  // price 0.0625 (penalty and commissioning year)
      1.0f,   // omcost 4 (commissioning year)
      0.0f,   // priceesc 0.5
      1.0f,   // year 4: price 0.1875
      -1.0f,  //         omcost 1
      1.0f,   //         omesc 0.5
      0.0f,   // year 5: price 0.125
      0.0f,   //         omcost 2
      -1.0f,  //         omesc 0
      1.0f,   // first make-up batch: 40 MW, cost -5
      -1.0f,  // second batch: 10 MW, cost -2
      0.5f,   //               32.5 MW, cost -4
  });
  CashFlow block1;
  EXPECT_EQ(BookOperatingYears(p, 2.5f, 1, source, block1), 2);
  EXPECT_EQ(source.used(), 14u);
  EXPECT_EQ(block1.nyear, 5);

  CashFlow expected;
  // latepen = 0.75 * 8766 * 125 * 0.0625 / 1000 * 0.5 = 25.681640625
  expected.cf[1] = -12.8408203125f;
  // 51.36328125 * 0.5 - 4 * 0.5 - 12.8408203125
  expected.cf[2] = 10.8408203125f;
  // 1.5 * 0.75 * 8766 * 125 * 0.1875 / 1000 - 1.5 * 1
  expected.cf[3] = 229.634765625f;
  // 2.25 * 0.75 * 8766 * 125 * 0.125 * 0.5 / 1000 - 1 * (2 * 0.5)
  expected.cf[4] = 114.5673828125f;
  expected.cf[10] = -5.0f;  // year 3 + 8
  expected.cf[18] = -6.0f;  // year 3 + 16
  EXPECT_EQ(block1.cf, expected.cf);
}

TEST(BookOperatingYearsTest, TwentyYearLifeFromAQuarterIntoYearSix) {
  Project p = FlatProject();
  ScriptedSource source = ScriptedSource::Repeating(0.0f);
  CashFlow block1;
  EXPECT_EQ(BookOperatingYears(p, 5.25f, 1, source, block1), 1);
  // capfac, priceesc, price, omcost, priceesc, 19 later years and the last
  // year with three draws each, one well per make-up batch.
  EXPECT_EQ(source.used(), 5u + 19u * 3u + 3u + 2u);
  EXPECT_EQ(block1.nyear, 26);
  CashFlow expected;
  expected.cf[5] = 49.86328125f;  // year 6, frac1 0.75
  for (int year = 7; year <= 25; ++year) expected.cf[year - 1] = 66.484375f;
  expected.cf[25] = 16.62109375f;  // year 26, frac2 0.25
  expected.cf[13] -= 3.0f;         // make-up in years 14 and 22
  expected.cf[21] -= 3.0f;
  EXPECT_EQ(block1.cf, expected.cf);
}

TEST(BookOperatingYearsTest, YearAndLifeEdges) {
  struct Case {
    const char* name;
    float tcom;
    int32_t life;
    int32_t nyear;
    size_t draws;
    std::vector<std::pair<int, float>> years;
  };
  const Case cases[] = {
      // Whole-year commissioning: frac1 1, the last year books 0 but draws.
      {"whole year",
       5.0f,
       3,
       9,
       5 + 2 * 3 + 3 + 2,
       {{6, 66.484375f},
        {7, 66.484375f},
        {8, 66.484375f},
        {9, 0.0f},
        {14, -3.0f},
        {22, -3.0f}}},
      // Life 0: the commissioning year takes both shares; the make-up
      // batches fall after nyear.
      {"life 0",
       5.25f,
       0,
       6,
       5 + 3 + 2,
       {{6, 66.484375f}, {14, -3.0f}, {22, -3.0f}}},
      // Life 1: commissioning year, then the last year straight after.
      {"life 1",
       0.5f,
       1,
       2,
       5 + 3 + 2,
       {{1, 33.2421875f}, {2, 33.2421875f}, {9, -3.0f}, {17, -3.0f}}},
      // Life -2: nyear falls two years before the commissioning year and
      // takes the last-year share there.
      {"life -2",
       5.25f,
       -2,
       4,
       5 + 3 + 2,
       {{4, 16.62109375f}, {6, 49.86328125f}, {14, -3.0f}, {22, -3.0f}}},
  };
  for (const Case& c : cases) {
    Project p = FlatProject();
    p.life = c.life;
    ScriptedSource source = ScriptedSource::Repeating(0.0f);
    CashFlow block1;
    BookOperatingYears(p, c.tcom, 1, source, block1);
    EXPECT_EQ(block1.nyear, c.nyear) << c.name;
    EXPECT_EQ(source.used(), c.draws) << c.name;
    CashFlow expected;
    for (auto [year, amount] : c.years) expected.cf[year - 1] = amount;
    EXPECT_EQ(block1.cf, expected.cf) << c.name;
  }
}

TEST(BookOperatingYearsTest, BookingsOutsideTheRecordEndTheRun) {
  struct Case {
    const char* name;
    float deadline, tcom;
    int32_t life;
    size_t draws;  // taken before the failing booking
    const char* message;
  };
  const Case cases[] = {
      {"penalty before year 1", -3.5f, 0.5f, 5, 3,
       "Cash flow year -2 is outside 1 to 60 in realisation 7"},
      {"commissioning before year 1", 100.0f, -1.5f, 5, 4,
       "Cash flow year 0 is outside 1 to 60 in realisation 7"},
      {"penalty after year 60", 58.5f, 61.25f, 5, 3,
       "Cash flow year 61 is outside 1 to 60 in realisation 7"},
      {"later year 61", 100.0f, 40.5f, 30, 5 + 20 * 3,
       "Cash flow year 61 is outside 1 to 60 in realisation 7"},
      {"last year 61", 100.0f, 40.5f, 20, 5 + 19 * 3 + 3,
       "Cash flow year 61 is outside 1 to 60 in realisation 7"},
      {"second make-up batch", 100.0f, 44.5f, 10, 5 + 9 * 3 + 3 + 2,
       "Cash flow year 61 is outside 1 to 60 in realisation 7"},
  };
  for (const Case& c : cases) {
    Project p = FlatProject();
    p.deadline = c.deadline;
    p.life = c.life;
    ScriptedSource source = ScriptedSource::Repeating(0.0f);
    CashFlow block1;
    try {
      BookOperatingYears(p, c.tcom, 7, source, block1);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError) << c.name;
      EXPECT_EQ(end.locus().form, Locus::Form::kNone) << c.name;
      EXPECT_EQ(end.message(), c.message) << c.name;
    }
    EXPECT_EQ(source.used(), c.draws) << c.name;
  }
}

TEST(BookOperatingYearsTest, MakeUpTargetIsTheSinglePrecisionFifth) {
  // 9 MW * 0.2f rounds to 1.80000007 MW, just above a well of 1.8f
  // (1.79999995) MW; the exact fifth would round to the well's output.
  Project p = FlatProject();
  p.capacity = 9.0f;
  p.wellmw = {1.8f, 1.8f, 1.8f};
  ScriptedSource source = ScriptedSource::Repeating(0.0f);
  CashFlow block1;
  EXPECT_EQ(BookOperatingYears(p, 5.25f, 1, source, block1), 2);
}

TEST(BookOperatingYearsTest, MakeUpBatchBeyondTenThousandWellsEndsTheRun) {
  Project p = FlatProject();
  p.wellmw = {0.0f, 0.0f, 0.0f};
  ScriptedSource source = ScriptedSource::Repeating(0.0f);
  CashFlow block1;
  try {
    BookOperatingYears(p, 5.25f, 1, source, block1);
    FAIL() << "the make-up loop ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    EXPECT_EQ(end.locus().form, Locus::Form::kNone);
    EXPECT_EQ(end.message(), "A make-up batch needs more than 10000 wells");
  }
  // Well 10001 draws nothing.
  EXPECT_EQ(source.used(), 5u + 19u * 3u + 3u + 10000u);
  EXPECT_EQ(block1.cf[25], 16.62109375f);  // the operating years are in
}

}  // namespace
}  // namespace kestrune
