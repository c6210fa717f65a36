#include "model/field_sizing.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/scripted_source_testutil.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

TEST(Split2Test, SecondSequenceTakesTheOddWell) {
  struct Case {
    int32_t total, first, second;
  };
  const Case cases[] = {
      {7, 3, 4}, {8, 4, 4}, {2, 1, 1}, {1, 0, 1}, {0, 0, 0}, {-3, -1, -2},
  };
  for (const Case& c : cases) {
    int32_t first = -99, second = -99;
    split2(c.total, first, second);
    EXPECT_EQ(first, c.first) << c.total;
    EXPECT_EQ(second, c.second) << c.total;
  }
}

// A project for 10 MW (target 12 MW), 2 t/h of steam per MW.
Project SmallProject() {
  Project p;
  p.capacity = 10.0f;
  p.target = 12.0f;
  p.steamrate = 2.0f;
  p.wellfac = 1.0f;
  p.wellmw = {10.0f, 15.0f, 20.0f};
  p.dryness = {0.2f, 0.25f, 0.5f};
  p.reinjcap = {10.0f, 20.0f, 40.0f};
  p.welldur = {1.0f, 3.0f, 6.0f};
  p.wellcost = {-2.0f, -2.5f, -3.0f};
  p.prepdur = {0.5f, 1.0f, 2.0f};
  p.prepcost = {-7.0f, -8.0f, -9.0f};
  return p;
}

TEST(SizeWellFieldTest, FirstProductionWellReachesTheTargetAlone) {
  Project p = SmallProject();
  // Well 1: output 15 MW >= 12 at once; steam fraction 0.25, so its brine is
  // 3 * 15 MW * 2 t/h per MW = 90 t/h. Reinjection: 20 + 30 + 40 t/h.
  ScriptedSource source({0.0f, 0.0f, 0.0f, 0.5f, 1.0f});
  WellField f = SizeWellField(p, source);
  EXPECT_EQ(source.used(), 5u);
  EXPECT_EQ(f.nprod, 1);
  EXPECT_EQ(f.totmw, 15.0f);
  EXPECT_EQ(f.brine, 90.0f);
  EXPECT_EQ(f.ninj, 3);
  EXPECT_EQ(f.totinj, 90.0f);  // equal to the brine: enough
  EXPECT_EQ(f.nwell, 4);
  EXPECT_EQ(f.nseq1, 2);
  EXPECT_EQ(f.nseq2, 2);
  EXPECT_EQ(f.nact, 6);

  // Row 1 is the preparation stage, rows 2..5 the wells in years; the plant
  // row and the rows after it are not filled.
  EXPECT_EQ(f.actdur[0], (Triple{0.5f, 1.0f, 2.0f}));
  EXPECT_EQ(f.actcost[0], (Triple{-7.0f, -8.0f, -9.0f}));
  for (int row = 2; row <= 5; ++row) {
    EXPECT_EQ(f.actdur[row - 1], (Triple{0.0833333358f, 0.25f, 0.5f})) << row;
    EXPECT_EQ(f.actcost[row - 1], (Triple{-2.0f, -2.5f, -3.0f})) << row;
  }
  for (int row = 6; row <= 60; ++row) {
    EXPECT_EQ(f.actdur[row - 1], (Triple{})) << row;
    EXPECT_EQ(f.actcost[row - 1], (Triple{})) << row;
  }
}

TEST(SizeWellFieldTest, ProductionStepLeavesTheRestOfTheFieldEmpty) {
  Project p = SmallProject();
  ScriptedSource source({0.0f, 0.0f, 0.0f, 0.5f, 1.0f});
  WellField f = SizeProductionWells(p, source);
  EXPECT_EQ(source.used(), 2u);
  EXPECT_EQ(f.nprod, 1);
  EXPECT_EQ(f.totmw, 15.0f);
  EXPECT_EQ(f.brine, 90.0f);
  EXPECT_EQ(f.ninj, 0);
  EXPECT_EQ(f.nact, 0);
  EXPECT_EQ(f.actdur[0], (Triple{}));
  SizeReinjectionWells(p, source, f);
  EXPECT_EQ(source.used(), 5u);
  EXPECT_EQ(f.ninj, 3);
  EXPECT_EQ(f.totinj, 90.0f);
  EXPECT_EQ(f.nact, 6);
}

TEST(SizeWellFieldTest, NegativeDrawnOutputLowersTheTotal) {
  Project p = SmallProject();
  p.wellfac = 0.5f;
  p.wellmw = {0.0f, 10.0f, 20.0f};
  ScriptedSource source({
      1.0f, 0.0f,   // well 1: 20 * 0.5 = 10 MW, fraction 0.25: +60 t/h
      -3.0f, 0.0f,  // well 2: -20 * 0.5 = -10 MW, total 0: -60 t/h
      2.0f, 1.0f,   // well 3: 30 * 0.5 = 15 MW, total 15; fraction 0.5: +30
      0.0f, 0.0f, 0.0f,  // reinjection: 10 t/h each until 30 is reached
  });
  WellField f = SizeWellField(p, source);
  EXPECT_EQ(source.used(), 9u);
  EXPECT_EQ(f.nprod, 3);
  EXPECT_EQ(f.totmw, 15.0f);
  EXPECT_EQ(f.brine, 30.0f);
  EXPECT_EQ(f.ninj, 3);
  EXPECT_EQ(f.totinj, 30.0f);
  EXPECT_EQ(f.nwell, 6);
  EXPECT_EQ(f.nseq1, 3);
  EXPECT_EQ(f.nseq2, 3);
  EXPECT_EQ(f.nact, 8);
}

TEST(SizeWellFieldTest, BrineIsFormedInExtendedPrecisionAndRoundedOnce) {
  Project p = SmallProject();
  p.steamrate = 1.0f;
  p.dryness = {0.02f, 0.02f, 0.02f};
  p.reinjcap = {0.0f, 1000.0f, 2000.0f};
  // (1 - 0.02f) / 0.02f * 15 * 1 rounds to 735 from extended precision;
  // rounding the quotient to single precision first would give 735.000061.
  ScriptedSource source({0.0f, 0.0f, 0.0f});
  WellField f = SizeWellField(p, source);
  EXPECT_EQ(f.brine, 735.0f);
  EXPECT_EQ(f.ninj, 1);
  EXPECT_EQ(f.totinj, 1000.0f);
}

TEST(SizeWellFieldTest, ProductionFieldAboveFiftySevenWellsEndsTheRun) {
  Project p = SmallProject();
  p.wellmw = {0.0f, 0.0f, 0.0f};  // never reaches the target
  ScriptedSource source = ScriptedSource::Repeating(0.0f);
  try {
    SizeProductionWells(p, source);
    FAIL() << "the production loop ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    EXPECT_EQ(end.cause(), Cause::kModelLimit);
    EXPECT_EQ(end.locus().form, Locus::Form::kNone);
    EXPECT_EQ(end.message(), "The well field needs more than 58 wells");
  }
  EXPECT_EQ(source.used(), 2u * 57u);  // well 58 draws nothing
}

TEST(SizeWellFieldTest, ReinjectionBeyondFiftyEightWellsEndsTheRun) {
  Project p = SmallProject();
  p.reinjcap = {0.0f, 0.0f, 0.0f};  // never takes the brine
  ScriptedSource source = ScriptedSource::Repeating(0.0f);
  WellField f = SizeProductionWells(p, source);
  try {
    SizeReinjectionWells(p, source, f);
    FAIL() << "the reinjection loop ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause(), Cause::kModelLimit);
    EXPECT_EQ(end.message(), "The well field needs more than 58 wells");
  }
  EXPECT_EQ(source.used(), 2u + 57u);  // 1 production + 57 reinjection wells
}

TEST(SizeWellFieldTest, FieldOfExactlyFiftyEightWellsFitsTheTable) {
  Project p = SmallProject();
  p.wellmw = {0.0f, 0.0f, 1.0f};  // 0 MW at z = 0, 1 MW at z = 1
  p.target = 1.0f;
  p.dryness = {0.5f, 0.5f, 0.5f};
  p.steamrate = 57.0f;  // one well of 1 MW brings up 57 t/h
  p.reinjcap = {0.0f, 0.0f, 1.0f};
  std::vector<float> script;
  for (int i = 0; i < 56; ++i) script.insert(script.end(), {0.0f, 0.0f});
  script.insert(script.end(), {1.0f, 0.0f});  // production well 57
  script.insert(script.end(), {1.0f});        // reinjection well 1: 1 t/h
  WellField f{};
  ScriptedSource source(script);
  // 57 production wells, then a single reinjection well falls short of 57
  // t/h: the loop asks for a second, the 59th well.
  EXPECT_THROW(f = SizeWellField(p, source), ProgramEnd);

  p.reinjcap = {0.0f, 0.0f, 57.0f};
  ScriptedSource fits(script);
  f = SizeWellField(p, fits);
  EXPECT_EQ(f.nprod, 57);
  EXPECT_EQ(f.ninj, 1);
  EXPECT_EQ(f.nseq1, 29);
  EXPECT_EQ(f.nseq2, 29);
  EXPECT_EQ(f.nact, 60);
  EXPECT_EQ(f.actdur[58], (Triple{0.0833333358f, 0.25f, 0.5f}));
}

}  // namespace
}  // namespace kestrune
