#include "model/realisation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/activity_table_testutil.h"
#include "model/operating.h"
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

TEST(BuildCashFlowTest, WholeCashFlowOfOneRealisation) {
  Project p = LoopProject();
  WellField f = ActivityTable(p, 1, 1);
  ScriptedSource source(RealisationScript(0.0f));
  CashFlow block1;
  block1.cf.fill(7.0f);  // cleared first

  LastRealisation last = BuildCashFlow(p, f, source, 1, block1);
  EXPECT_EQ(source.used(), 18u);

  // Preparation 0 to 1 (-100), wells 1 to 1.25 (-10 each), plant 1 to 2.5
  // (-192: -128 in year 2, -64 in year 3); commissioning at 2.5 with the
  // operating years of the operating model's draw-order test.
  std::vector<float> expected(60, 0.0f);
  expected[0] = -100.0f;
  expected[1] = -160.8408203125f;  // -20 - 128 - 12.8408203125
  expected[2] = -53.1591796875f;   // -64 - 12.8408203125 + 23.681640625
  expected[3] = 229.634765625f;
  expected[4] = 114.5673828125f;
  expected[10] = -5.0f;  // make-up batches, kept although nyear is 5
  expected[18] = -6.0f;
  EXPECT_EQ(std::vector<float>(block1.cf.begin(), block1.cf.end()), expected);
  EXPECT_EQ(block1.nyear, 5);
  EXPECT_EQ(last.tcom, 2.5f);
  EXPECT_EQ(last.nmakeup, 2);
}

TEST(DrawRealisationDeviatesTest, TakesWhatTheCashFlowTakes) {
  Project p = LoopProject();
  WellField f = ActivityTable(p, 1, 1);
  struct Case {
    int32_t life;
    std::vector<float> makeup;  // deviates of the make-up wells
  } cases[] = {
      {2, {1.0f, -1.0f, 0.5f}},                  // 1 well, then 2
      {0, {-1.0f, -1.0f, 1.0f, 1.0f}},           // 3 wells, then 1
      {5, {1.0f, 1.0f}},                         // 1 and 1
      {57, {-0.5f, -0.5f, -1.0f, -1.0f, 1.0f}},  // 2, then 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    p.life = c.life;
    // Activities, then the operating years, then the make-up wells, then a
    // deviate that belongs to the next realisation.
    int64_t fixed = 4 + OperatingDeviatesBeforeMakeUp(p);
    std::vector<float> script(static_cast<size_t>(fixed), 0.0f);
    script.insert(script.end(), c.makeup.begin(), c.makeup.end());
    script.push_back(9.0f);
    ScriptedSource stream(script);
    std::vector<float> deviates{42.0f};  // appended to
    EXPECT_TRUE(DrawRealisationDeviates(p, f, stream, deviates));
    ASSERT_EQ(deviates.size(), script.size());  // 1 before, 1 left over
    EXPECT_EQ(deviates.back(), c.makeup.back());

    // The cash flow takes exactly those deviates.
    ScriptedSource again(
        std::vector<float>(deviates.begin() + 1, deviates.end()));
    CashFlow block1;
    p.deadline = 100.0f;
    BuildCashFlow(p, f, again, 1, block1);
    EXPECT_EQ(again.used(), deviates.size() - 1);
  }
}

TEST(DrawRealisationDeviatesTest, RealisationsThatEndTheRun) {
  Project p = LoopProject();
  WellField f = ActivityTable(p, 1, 1);
  // A life of 60 years books beyond year 60 in every realisation: enough
  // deviates are drawn for the model to get there, and it does.
  p.life = 60;
  ScriptedSource stream = ScriptedSource::Repeating(0.0f);
  std::vector<float> deviates;
  EXPECT_FALSE(DrawRealisationDeviates(p, f, stream, deviates));
  DeviateCursor cursor(deviates);
  CashFlow block1;
  EXPECT_THROW(BuildCashFlow(p, f, cursor, 1, block1), ProgramEnd);

  // Make-up wells without output never reach the target: the first batch
  // stops at well 10000, where the model ends the run too.
  p.life = 2;
  p.wellmw = {0.0f, 0.0f, 0.0f};
  deviates.clear();
  EXPECT_FALSE(DrawRealisationDeviates(p, f, stream, deviates));
  EXPECT_EQ(deviates.size(),
            static_cast<size_t>(4 + OperatingDeviatesBeforeMakeUp(p) + 10000));
  DeviateCursor exact(deviates);
  try {
    BuildCashFlow(p, f, exact, 3, block1);
    ADD_FAILURE() << "the batch was sized";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.message(), "A make-up batch needs more than 10000 wells");
  }
  EXPECT_EQ(exact.used(), deviates.size());
}

}  // namespace
}  // namespace kestrune
