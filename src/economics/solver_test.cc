#include "economics/solver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "economics/cash_flow_testutil.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// A reference flow: invest 10, earn 3 a year for five years.
CashFlow ReferenceFlow() {
  return Flow({-10.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f});
}

// The upper end that widening leaves for the reference flow: 0.26000002.
const float kWidened = std::bit_cast<float>(0x3e851eb9u);

constexpr char kWarning[] = "  WARNING : Project is not feasible !\r\n";
constexpr char kPauseLine[] =
    "PAUSE too many bisections statement executed.  Hit Return to continue\n";

// A console over strings: typed input in, console and error bytes out.
class Console {
 public:
  explicit Console(std::string typed)
      : in_(std::move(typed)), io_(in_, out_, err_, /*terminal=*/false) {}
  Io& io() { return io_; }
  const std::string& out() const { return out_.data(); }
  const std::string& err() const { return err_.data(); }

  // True when exactly `lines` typed lines are left: one skip per line
  // succeeds, the next meets the end of the input.
  bool LinesLeft(int lines) {
    try {
      for (int k = 0; k < lines; ++k) io_.SkipRecord(Io::kConsoleIn, 0);
    } catch (const ProgramEnd&) {
      return false;
    }
    try {
      io_.SkipRecord(Io::kConsoleIn, 0);
    } catch (const ProgramEnd&) {
      return true;
    }
    return false;
  }

 private:
  StringSource in_;
  StringSink out_;
  StringSink err_;
  Io io_;
};

TEST(ZbracTest, ReferenceFlowWidensTheUpperEndOnce) {
  Console console("");
  float r1 = 0.0f;
  float r2 = 0.1f;
  bool found = false;
  zbrac(ReferenceFlow(), r1, r2, found, console.io());
  EXPECT_TRUE(found);
  EXPECT_EQ(Bits(r1), Bits(0.0f));
  EXPECT_EQ(Bits(r2), 0x3e851eb9u);  // 0.26000002
  EXPECT_EQ(console.out(), "");
}

TEST(ZbracTest, IntervalThatAlreadyBracketsIsLeftAlone) {
  struct Case {
    float r1;
    float r2;
  };
  const Case cases[] = {{0.0f, 0.26f}, {0.26f, 0.0f}, {-0.2f, 0.5f}};
  for (const Case& c : cases) {
    Console console("");
    float r1 = c.r1;
    float r2 = c.r2;
    bool found = false;
    zbrac(ReferenceFlow(), r1, r2, found, console.io());
    EXPECT_TRUE(found) << c.r1 << " " << c.r2;
    EXPECT_EQ(r1, c.r1);
    EXPECT_EQ(r2, c.r2);
    EXPECT_EQ(console.out(), "");
  }
}

TEST(ZbracTest, TinyValuesOfOppositeSignBracket) {
  // npv(0) = 2^-100 and npv(3) = -2^-101: their product is far below the
  // smallest single, yet the signs are strictly opposite.
  CashFlow tiny = Flow({-0x1p-100f, 0x1p-99f});
  Console console("");
  float r1 = 0.0f;
  float r2 = 3.0f;
  bool found = false;
  zbrac(tiny, r1, r2, found, console.io());
  EXPECT_TRUE(found);
  EXPECT_EQ(r1, 0.0f);
  EXPECT_EQ(r2, 3.0f);
  // The rate of return is exactly 1; the estimate ends on the non-positive
  // side, above it, after 12 halvings of 3.
  float rate = rtbis(tiny, r1, r2, 0.001f, console.io());
  EXPECT_EQ(Bits(rate), 0x3f801000u);  // 1 + 2^-11
  EXPECT_EQ(console.out(), "");
}

TEST(ZbracTest, EqualMagnitudesWidenTheUpperEndEveryTime) {
  // No years (both values 0) and one year (both values 4): the magnitudes
  // tie at every step, so r2 moves fifty times and r1 never.
  CashFlow no_years;
  CashFlow one_year = Flow({4.0f});
  for (const CashFlow* block1 : {&no_years, &one_year}) {
    Console console("");
    float r1 = 0.1f;
    float r2 = 0.2f;
    bool found = true;
    zbrac(*block1, r1, r2, found, console.io());
    EXPECT_FALSE(found);
    EXPECT_EQ(Bits(r1), Bits(0.1f));
    EXPECT_EQ(Bits(r2), 0x604280f2u);  // 5.6061873e19
    EXPECT_EQ(console.out(), "");
  }
}

TEST(ZbracTest, EndWithValueExactlyZeroIsMovedNotAccepted) {
  // npv(0) is exactly 0 and npv(0.1) negative: no bracket yet, and the
  // zero end, being the smaller in magnitude, moves to -0.16.
  Console console("");
  float r1 = 0.0f;
  float r2 = 0.1f;
  bool found = false;
  zbrac(Flow({-3.0f, 3.0f}), r1, r2, found, console.io());
  EXPECT_TRUE(found);
  EXPECT_EQ(Bits(r1), 0xbe23d70bu);  // -0.16000001
  EXPECT_EQ(Bits(r2), Bits(0.1f));
}

TEST(ZbracTest, EqualEndsWriteWrongArgumentAndNeverMove) {
  Console console("");
  float r1 = 0.1f;
  float r2 = 0.1f;
  bool found = true;
  zbrac(ReferenceFlow(), r1, r2, found, console.io());
  EXPECT_EQ(console.out(), " wrong argument\r\n");
  EXPECT_FALSE(found);
  EXPECT_EQ(Bits(r1), Bits(0.1f));
  EXPECT_EQ(Bits(r2), Bits(0.1f));
}

TEST(ZbracTest, ValueThatIsNotANumberNeverBracketsAndMovesTheUpperEnd) {
  // At a rate of -1 the flow (1, 0) is worth 1 + 0/0.
  Console console("");
  float r1 = -1.0f;
  float r2 = 0.0f;
  bool found = true;
  zbrac(Flow({1.0f, 0.0f}), r1, r2, found, console.io());
  EXPECT_FALSE(found);
  EXPECT_EQ(r1, -1.0f);
  EXPECT_GT(r2, 1e20f);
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
    Console console("");
    float r1 = 0.0f;
    float r2 = FromBits(c.r2_bits);
    bool found = !c.found;
    zbrac(ReferenceFlow(), r1, r2, found, console.io());
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(Bits(r1), Bits(0.0f));
    EXPECT_EQ(Bits(r2), c.widened_bits);
  }
  // The bracket left by the 50th widening is solved normally.
  Console console("");
  EXPECT_EQ(Bits(rtbis(ReferenceFlow(), 0.0f, FromBits(0x3e8f84b4), 0.0001f,
                       console.io())),
            0x3e1c0fecu);  // 0.15240449
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.err(), "");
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
    Console console("");
    float rate = rtbis(ReferenceFlow(), 0.0f, kWidened, c.acc, console.io());
    EXPECT_EQ(Bits(rate), c.bits) << c.acc;
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(console.err(), "");
  }
  // The ends may come in either order.
  Console console("");
  EXPECT_EQ(Bits(rtbis(ReferenceFlow(), kWidened, 0.0f, 0.0001f, console.io())),
            0x3e1c10a5u);
}

TEST(RtbisTest, NoSignChangeWarnsWaitsForOneLineAndStops) {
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
    Console console("\nleft over\n");
    try {
      rtbis(c.block1, c.r1, c.r2, 0.0001f, console.io());
      ADD_FAILURE() << "returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kStop);
      EXPECT_EQ(end.locus().line, 597);
      EXPECT_EQ(console.io().Finish(end), 0);
    }
    EXPECT_EQ(console.out(), kWarning);
    EXPECT_EQ(console.err(), "");
    EXPECT_TRUE(console.LinesLeft(1));
  }
}

TEST(RtbisTest, EqualEndsGiveWrongArgumentThenTheNotFeasibleStop) {
  // The realisation's sequence: widen, then solve, on the same two ends.
  Console console("\n");
  float r1 = 0.1f;
  float r2 = 0.1f;
  bool found = true;
  CashFlow block1 = ReferenceFlow();
  zbrac(block1, r1, r2, found, console.io());
  EXPECT_FALSE(found);
  try {
    rtbis(block1, r1, r2, 0.0001f, console.io());
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kStop);
    EXPECT_EQ(console.io().Finish(end), 0);
  }
  EXPECT_EQ(console.out(), std::string(" wrong argument\r\n") + kWarning);
  EXPECT_EQ(console.err(), "");
}

TEST(RtbisTest, EndedInputDuringTheWarningsWaitIsAnEndOfFileError) {
  Console console("");
  try {
    rtbis(ReferenceFlow(), 0.0f, 0.1f, 0.0001f, console.io());
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    EXPECT_EQ(end.locus().Text(), "At line 596 of file Kestrune (Unit 5)");
    EXPECT_EQ(end.message(), "End of file");
    EXPECT_EQ(console.io().Finish(end), 2);
  }
  EXPECT_EQ(console.out(), kWarning);
  EXPECT_EQ(console.err().rfind("At line 596 of file Kestrune (Unit 5)\n", 0),
            0u);
  EXPECT_TRUE(console.err().ends_with(": End of file\n"));
}

TEST(RtbisTest, AccuracyOfZeroOrLessPausesAfterFortyHalvings) {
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
    Console console("\nleft over\n");
    float rate = rtbis(c.block1, c.r1, c.r2, c.acc, console.io());
    EXPECT_EQ(Bits(rate), c.bits);
    EXPECT_EQ(console.err(), kPauseLine);
    EXPECT_EQ(console.out(), "");
    EXPECT_TRUE(console.LinesLeft(1));
  }
}

TEST(RtbisTest, EndedInputDuringThePauseIsAnEndOfFileErrorWithoutLocus) {
  Console console("");
  try {
    rtbis(ReferenceFlow(), 0.0f, kWidened, 0.0f, console.io());
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    EXPECT_EQ(end.locus().form, Locus::Form::kNone);
    EXPECT_EQ(end.message(), "End of file");
    EXPECT_EQ(console.io().Finish(end), 2);
  }
  const std::string& err = console.err();
  ASSERT_EQ(err.rfind(kPauseLine, 0), 0u);
  EXPECT_EQ(err.find("At line"), std::string::npos);
  EXPECT_TRUE(err.ends_with(": End of file\n"));
}

TEST(RtbisTest, MidpointWorthExactlyZeroEndsTheSearch) {
  // npv(-0.5) = 3 and npv(0.5) = -1; the first midpoint, 0, is worth
  // exactly 0 and is returned even though the accuracy is never reached.
  Console console("");
  float rate = rtbis(Flow({-3.0f, 3.0f}), -0.5f, 0.5f, 0.0f, console.io());
  EXPECT_EQ(Bits(rate), Bits(0.0f));
  EXPECT_EQ(console.err(), "");
}

TEST(RtbisTest, ValueThatIsNotANumberPassesAsFeasibleButNeverMovesTheEstimate) {
  {
    // npv(-1) is 1 + 0/0 and npv(0) is 1: no warning; the estimate starts
    // at r2 and no midpoint is worth 0 or less.
    Console console("");
    float rate = rtbis(Flow({1.0f, 0.0f}), -1.0f, 0.0f, 0.1f, console.io());
    EXPECT_EQ(Bits(rate), Bits(0.0f));
    EXPECT_EQ(console.out(), "");
  }
  {
    // npv(-2) = 3 and npv(0) = -1. The first midpoint, -1, is not a number
    // and is passed over; the estimate then closes in on -1 from above.
    Console console("");
    float rate =
        rtbis(Flow({1.0f, -2.0f, 0.0f}), -2.0f, 0.0f, 0.01f, console.io());
    EXPECT_EQ(rate, -0.9921875f);
    EXPECT_EQ(console.err(), "");
  }
}

}  // namespace
}  // namespace kestrune
