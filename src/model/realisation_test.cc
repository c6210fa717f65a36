#include "model/realisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/operating_figures_testutil.h"
#include "model/scripted_source_testutil.h"
#include "textio/channel.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

TEST(SpreadCostTest, CostFollowsThePartOfTheActivityInEachYear) {
  struct Case {
    float start, end, cost;
    std::vector<std::pair<int, float>> years;
  };
  const Case cases[] = {
      {0.4f, 0.9f, -7.0f, {{1, -7.0f}}},
      {0.5f, 1.5f, -6.0f, {{1, -3.0f}, {2, -3.0f}}},
      {0.5f, 3.25f, -11.0f, {{1, -2.0f}, {2, -4.0f}, {3, -4.0f}, {4, -1.0f}}},
      {1.0f, 3.0f, -8.0f, {{2, -4.0f}, {3, -4.0f}}},  // year 4 gets 0
      {2.0f, 2.0f, -5.0f, {{3, -5.0f}}},              // zero duration
      {2.75f, 2.25f, -5.0f, {{3, -5.0f}}},  // negative, within one year
      {3.25f, 2.75f, -5.0f, {}},            // negative, across a year end
      {-0.5f, 0.5f, -4.0f, {{1, -4.0f}}},   // Int(-0.5) is 0: one year
  };
  for (const Case& c : cases) {
    CashFlow block1;
    SpreadCost(c.start, c.end, c.cost, 1, block1);
    CashFlow expected;
    for (auto [year, amount] : c.years) expected.cf[year - 1] = amount;
    EXPECT_EQ(block1.cf, expected.cf) << c.start << " to " << c.end;
  }
}

TEST(SpreadCostTest, EachAmountIsRoundedOnce) {
  // 0.9f / 1.1f * -11 is -9 when formed in extended precision; rounding
  // the fraction to single precision first would give -8.99999905.
  CashFlow block1;
  SpreadCost(0.1f, 1.2f, -11.0f, 1, block1);
  EXPECT_EQ(block1.cf[0], -9.0f);
}

TEST(SpreadCostTest, YearOutsideTheRecordEndsTheRun) {
  struct Case {
    float start, end;
    const char* message;
    float year60;  // what year 60 holds when the run ends
  };
  const Case cases[] = {
      {-1.5f, -1.2f, "Cash flow year 0 is outside 1 to 60 in realisation 3",
       0.0f},
      {59.5f, 60.5f, "Cash flow year 61 is outside 1 to 60 in realisation 3",
       -1.0f},
      // Ending on the last instant of year 60 still books its zero share
      // into year 61.
      {59.0f, 60.0f, "Cash flow year 61 is outside 1 to 60 in realisation 3",
       -2.0f},
  };
  for (const Case& c : cases) {
    CashFlow block1;
    try {
      SpreadCost(c.start, c.end, -2.0f, 3, block1);
      ADD_FAILURE() << c.start << " to " << c.end << " was booked";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
      EXPECT_EQ(end.locus().form, Locus::Form::kNone);
      EXPECT_EQ(end.message(), c.message);
    }
    EXPECT_EQ(block1.cf[59], c.year60);
  }
}

WellField FieldOf(int32_t nseq1, int32_t nseq2) {
  WellField f;
  f.nseq1 = nseq1;
  f.nseq2 = nseq2;
  f.nact = nseq1 + nseq2 + 2;
  return f;
}

TEST(LayOutScheduleTest, SequencesAndPlantStartAtTheEndOfPreparation) {
  // One well in each sequence: both wells and the plant start at tend(1).
  ActivityValues dur{1.5f, 0.25f, 0.5f, 2.0f};
  Schedule s = LayOutSchedule(FieldOf(1, 1), dur);
  EXPECT_EQ((std::vector<float>(s.tstart.begin(), s.tstart.begin() + 4)),
            (std::vector<float>{0.0f, 1.5f, 1.5f, 1.5f}));
  EXPECT_EQ((std::vector<float>(s.tend.begin(), s.tend.begin() + 4)),
            (std::vector<float>{1.5f, 1.75f, 2.0f, 3.5f}));
}

TEST(LayOutScheduleTest, WellsOfASequenceFollowEachOther) {
  ActivityValues dur{1.0f, 0.25f, 0.5f, 0.125f, 0.25f, 0.5f, 3.0f};
  Schedule s = LayOutSchedule(FieldOf(2, 3), dur);
  EXPECT_EQ(
      (std::vector<float>(s.tstart.begin(), s.tstart.begin() + 7)),
      (std::vector<float>{0.0f, 1.0f, 1.25f, 1.0f, 1.125f, 1.375f, 1.0f}));
  EXPECT_EQ(
      (std::vector<float>(s.tend.begin(), s.tend.begin() + 7)),
      (std::vector<float>{1.0f, 1.25f, 1.75f, 1.125f, 1.375f, 1.875f, 4.0f}));
  // The commissioning time does not depend on the drilling.
  dur[1] = dur[2] = dur[3] = dur[4] = dur[5] = 100.0f;
  EXPECT_EQ(LayOutSchedule(FieldOf(2, 3), dur).tend[6], 4.0f);
}

Project ActivityProject() {
  Project p;
  p.prepdur = {0.5f, 1.0f, 2.0f};
  p.prepcost = {-120.0f, -100.0f, -90.0f};
  p.plantdur = {1.0f, 1.5f, 2.5f};
  p.plantcost = {-150.0f, -192.0f, -250.0f};
  return p;
}

WellField ActivityTable(const Project& p, int32_t nseq1, int32_t nseq2) {
  WellField f = FieldOf(nseq1, nseq2);
  f.actdur[0] = p.prepdur;
  f.actcost[0] = p.prepcost;
  for (int32_t row = 2; row <= f.nact - 1; ++row) {
    f.actdur[row - 1] = {0.125f, 0.25f, 0.5f};
    f.actcost[row - 1] = {-8.0f, -10.0f, -11.0f};
  }
  return f;
}

TEST(DrawActivitiesTest, OneDeviatePerActivityInTableOrderPlantLast) {
  Project p = ActivityProject();
  ScriptedSource source({1.0f, -1.0f, 0.5f, 0.0f, -0.5f});
  ActivityDraws d = DrawActivities(p, ActivityTable(p, 1, 2), source);
  EXPECT_EQ(source.used(), 5u);
  struct Row {
    float dur, cost;
  };
  const Row rows[] = {
      {2.0f, -90.0f},    // preparation, z = 1
      {0.125f, -8.0f},   // well of the first sequence, z = -1
      {0.375f, -10.5f},  // first well of the second sequence, z = 0.5
      {0.25f, -10.0f},   // second well of the second sequence, z = 0
      {1.25f, -171.0f},  // plant, z = -0.5
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d.dur[i], rows[i].dur) << "activity " << i + 1;
    EXPECT_EQ(d.cost[i], rows[i].cost) << "activity " << i + 1;
  }
}

// A whole project for RunRealisations: one well in each sequence, the
// operating figures of the operating model's tests (full-year revenue
// 68.484375 at the means of capfac and price).
Project RunProject() {
  Project p = ActivityProject();
  SetOperatingFigures(p);
  p.deadline = 1.5f;
  p.life = 2;
  p.nreal = 2;
  p.r1 = 0.0f;
  p.r2 = 0.5f;
  p.acc = 1e-5f;
  return p;
}

// The deviates of one realisation: four activities, then the operating
// model's fourteen (see BookOperatingYearsTest.DrawOrderOfOneRealisation).
std::vector<float> RealisationScript(float plant_z) {
  return {0.0f, 0.0f,  0.0f,  plant_z,               // activities
          1.0f, -1.0f, -1.0f, 1.0f,    0.0f,         // up to priceesc
          1.0f, -1.0f, 1.0f,  0.0f,    0.0f, -1.0f,  // two years
          1.0f, -1.0f, 0.5f};                        // make-up wells
}

class RunRealisationsTest : public ::testing::Test {
 protected:
  StringSource in_{""};
  StringSink out_, err_;
  Io io_{in_, out_, err_, /*terminal=*/false};
};

TEST_F(RunRealisationsTest, KeepsRatesAndWholeCashFlows) {
  Project p = RunProject();
  WellField f = ActivityTable(p, 1, 1);
  std::vector<float> script = RealisationScript(0.0f);
  std::vector<float> second = RealisationScript(1.0f);
  script.insert(script.end(), second.begin(), second.end());
  ScriptedSource source(script);
  CashFlow block1;
  Outcomes outcomes(2);

  LastRealisation last = RunRealisations(p, f, source, block1, outcomes, io_);
  EXPECT_EQ(source.used(), 36u);

  // Realisation 1: preparation 0 to 1 (-100), wells 1 to 1.25 (-10 each),
  // plant 1 to 2.5 (-192: -128 in year 2, -64 in year 3); commissioning at
  // 2.5 with the operating years of the operating model's draw-order test.
  std::vector<float> expected(60, 0.0f);
  expected[0] = -100.0f;
  expected[1] = -160.8408203125f;  // -20 - 128 - 12.8408203125
  expected[2] = -53.1591796875f;   // -64 - 12.8408203125 + 23.681640625
  expected[3] = 229.634765625f;
  expected[4] = 114.5673828125f;
  expected[10] = -5.0f;  // make-up batches, kept although nyear is 5
  expected[18] = -6.0f;
  EXPECT_EQ(std::vector<float>(outcomes.column(1), outcomes.column(1) + 60),
            expected);

  // Realisation 2: the plant takes 2.5 years (cost -250), commissioning at
  // 3.5, so nyear is 6 and the make-up wells fall in years 12 and 20.
  EXPECT_EQ(block1.nyear, 6);
  EXPECT_EQ(last.tcom, 3.5f);
  EXPECT_EQ(last.nmakeup, 2);
  EXPECT_EQ(std::vector<float>(outcomes.column(2), outcomes.column(2) + 60),
            std::vector<float>(block1.cf.begin(), block1.cf.end()));
  EXPECT_EQ(outcomes.cfs(12, 2), -5.0f);
  EXPECT_EQ(outcomes.cfs(20, 2), -6.0f);

  // The later plant costs more and earns later: a lower rate.
  EXPECT_GT(outcomes.irr(1), outcomes.irr(2));
  EXPECT_EQ(outcomes.irrmax, outcomes.irr(1));
  EXPECT_EQ(outcomes.irrmin, outcomes.irr(2));
  EXPECT_EQ(out_.data(), "");
}

TEST_F(RunRealisationsTest, FirstRateSetsBothExtremes) {
  Project p = RunProject();
  p.nreal = 1;
  ScriptedSource source(RealisationScript(0.0f));
  CashFlow block1;
  Outcomes outcomes(1);
  RunRealisations(p, ActivityTable(p, 1, 1), source, block1, outcomes, io_);
  EXPECT_EQ(outcomes.irrmin, outcomes.irr(1));
  EXPECT_EQ(outcomes.irrmax, outcomes.irr(1));
  EXPECT_GT(outcomes.irr(1), 0.0f);
  EXPECT_LT(outcomes.irr(1), 0.5f);
}

TEST_F(RunRealisationsTest, WidenedIntervalCarriesToTheNextRealisation) {
  Project p = RunProject();
  p.nreal = 1;
  p.r1 = 0.5f;  // no sign change in [0.5, 0.6]: the solver widens it
  p.r2 = 0.6f;
  ScriptedSource source(RealisationScript(0.0f));
  CashFlow block1;
  Outcomes outcomes(1);
  RunRealisations(p, ActivityTable(p, 1, 1), source, block1, outcomes, io_);
  EXPECT_LT(p.r1, 0.5f);
  EXPECT_LE(p.r1, outcomes.irr(1));
  EXPECT_GE(p.r2, outcomes.irr(1));
}

TEST_F(RunRealisationsTest, NoRealisationWhenTheCountIsNotPositive) {
  Project p = RunProject();
  p.nreal = 0;
  ScriptedSource source({});
  CashFlow block1;
  block1.cf[0] = 1.0f;
  Outcomes outcomes(1);
  outcomes.irrmin = 0.0f;
  LastRealisation last =
      RunRealisations(p, ActivityTable(p, 1, 1), source, block1, outcomes, io_);
  EXPECT_EQ(source.used(), 0u);
  EXPECT_EQ(last.tcom, 0.0f);
  EXPECT_EQ(last.nmakeup, 0);
  EXPECT_EQ(block1.cf[0], 1.0f);
  EXPECT_EQ(outcomes.irrmin, 10000.0f);
  EXPECT_EQ(outcomes.irrmax, -10000.0f);
}

TEST_F(RunRealisationsTest, ScheduleOutsideTheRecordNamesTheRealisation) {
  Project p = RunProject();
  // Realisation 2 draws a preparation stage of 1 - 7 * 0.5 = -2.5 years: its
  // own cost is
  // not booked (it ends in an earlier year than it starts), the first
  // well then runs from -2.5 to -2.25, in year Int(-2.5) + 1 = -1.
  std::vector<float> script = RealisationScript(0.0f);
  script.insert(script.end(), {-7.0f, 0.0f, 0.0f, 0.0f});
  ScriptedSource source(script);
  CashFlow block1;
  Outcomes outcomes(2);
  try {
    RunRealisations(p, ActivityTable(p, 1, 1), source, block1, outcomes, io_);
    FAIL() << "realisation 2 was booked";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    EXPECT_EQ(end.locus().form, Locus::Form::kNone);
    EXPECT_EQ(end.message(),
              "Cash flow year -1 is outside 1 to 60 in realisation 2");
  }
  EXPECT_EQ(source.used(), 22u);
}

}  // namespace
}  // namespace kestrune
