/*
 * Tests how DialogueEvents plays one realisation's solve result on a console held in strings. Each
 * test types some input and plays a SolveResult through PlaySolveEvents. It then checks the output
 * and error bytes, how many typed lines the events left unread, and, for stops and ended input,
 * the ProgramEnd thrown and the status Finish gives it.
 */
#include "dialogue/dialogue_events.h"

#include <gtest/gtest.h>

#include <string>

#include "economics/solver.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// The written text as it reaches the console: free output adds one leading space and ends the
// record with CR LF.
constexpr char kWarning[] = "  WARNING : Project is not feasible !\r\n";
// The pause's line goes to the error stream and ends with a plain LF.
constexpr char kPauseLine[] =
    "PAUSE too many bisections statement executed.  Hit Return to continue\n";

// A console over strings: typed input in, console and error bytes out.
class Console {
 public:
  // io_ is declared after the streams, so they exist when it is constructed over them.
  explicit Console(std::string typed)
      : in_(std::move(typed)), io_(in_, out_, err_, /*terminal=*/false) {}
  Io& io() { return io_; }
  const std::string& out() const { return out_.data(); }
  const std::string& err() const { return err_.data(); }

  // True when exactly `lines` typed lines are left: one skip per line
  // succeeds, the next meets the end of the input.
  bool LinesLeft(int lines) {
    try {
      // For example, with lines = 1 and input "left over\n", this loop skips that line, and the
      // extra skip below meets the end and throws, giving true. If a second line were left, the
      // extra skip would succeed and give false.
      for (int k = 0; k < lines; ++k) io_.SkipRecord(kConsoleInUnit, 0);
    } catch (const ProgramEnd&) {
      return false;
    }
    try {
      io_.SkipRecord(kConsoleInUnit, 0);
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

// Plays one realisation's solve on the dialogue's console; returns whether
// the realisation has a rate of return.
bool Play(const SolveResult& solve, Console& console) {
  DialogueEvents events(console.io());
  // The realisation number only identifies the realisation; the handlers ignore it.
  return PlaySolveEvents(solve, 1, events);
}

TEST(DialogueEventsTest, SolveWithARateWritesAtMostWrongArgument) {
  struct Case {
    SolveResult result;
    const char* out;
  };
  const Case cases[] = {
      {{.irr = 0.125f}, ""},
      {{.irr = 0.125f, .wrong_argument = true}, " wrong argument\r\n"},
  };
  for (const Case& c : cases) {
    // A solve with a rate never waits, so this typed line must stay unread.
    Console console("left over\n");
    EXPECT_TRUE(Play(c.result, console));
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(console.err(), "");
    EXPECT_TRUE(console.LinesLeft(1));
  }
}

TEST(DialogueEventsTest, NoRateWarnsWaitsForOneLineAndStops) {
  struct Case {
    SolveResult result;
    std::string out;
  };
  const Case cases[] = {
      {{.not_feasible = true}, kWarning},
      {{.wrong_argument = true, .not_feasible = true},
       std::string(" wrong argument\r\n") + kWarning},
  };
  for (const Case& c : cases) {
    // The empty first line is the one the warning's wait consumes; "left over" must remain.
    Console console("\nleft over\n");
    try {
      Play(c.result, console);
      ADD_FAILURE() << "returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kStop);
      EXPECT_EQ(end.cause(), Cause::kStop);
      EXPECT_EQ(end.locus().line, 597);
      // A stop finishes with status 0.
      EXPECT_EQ(console.io().Finish(end), 0);
    }
    EXPECT_EQ(console.out(), c.out);
    EXPECT_EQ(console.err(), "");
    EXPECT_TRUE(console.LinesLeft(1));
  }
}

TEST(DialogueEventsTest, EndedInputDuringTheWarningsWaitIsAnEndOfFileError) {
  // With no typed input, the wait after the warning meets the end; the warning has already been
  // written by then.
  Console console("");
  try {
    Play({.not_feasible = true}, console);
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    EXPECT_EQ(end.locus().Text(), "At line 596 of file Kestrune (Unit 5)");
    EXPECT_EQ(end.message(), "End of file");
    // A run-time error finishes with status 2, and its report on the error stream starts with the
    // locus and ends with the message.
    EXPECT_EQ(console.io().Finish(end), 2);
  }
  EXPECT_EQ(console.out(), kWarning);
  EXPECT_EQ(console.err().rfind("At line 596 of file Kestrune (Unit 5)\n", 0),
            0u);
  EXPECT_TRUE(console.err().ends_with(": End of file\n"));
}

TEST(DialogueEventsTest, TooManyBisectionsPausesForOneLine) {
  Console console("\nleft over\n");
  EXPECT_TRUE(Play({.irr = 0.15f, .too_many_bisections = true}, console));
  EXPECT_EQ(console.err(), kPauseLine);
  EXPECT_EQ(console.out(), "");
  EXPECT_TRUE(console.LinesLeft(1));
}

TEST(DialogueEventsTest, WrongArgumentComesBeforeThePause) {
  // The pause consumes the only typed line. A negative rate still counts as a rate, and the
  // wrong-argument message reaches output before the pause's line.
  Console console("\n");
  EXPECT_TRUE(
      Play({.irr = -0.5f, .wrong_argument = true, .too_many_bisections = true},
           console));
  EXPECT_EQ(console.out(), " wrong argument\r\n");
  EXPECT_EQ(console.err(), kPauseLine);
  EXPECT_TRUE(console.LinesLeft(0));
}

TEST(DialogueEventsTest,
     EndedInputDuringThePauseIsAnEndOfFileErrorWithoutLocus) {
  Console console("");
  try {
    Play({.irr = 0.15f, .too_many_bisections = true}, console);
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
    // Unlike the warning's wait, the pause has no locus, so its report has no "At line" part.
    EXPECT_EQ(end.locus().form, Locus::Form::kNone);
    EXPECT_EQ(end.message(), "End of file");
    EXPECT_EQ(console.io().Finish(end), 2);
  }
  const std::string& err = console.err();
  ASSERT_EQ(err.rfind(kPauseLine, 0), 0u);
  EXPECT_EQ(err.find("At line"), std::string::npos);
  EXPECT_TRUE(err.ends_with(": End of file\n"));
}

}  // namespace
}  // namespace kestrune
