/*
 * Tests the progress line's text and timing. A clock held in a local variable is moved by hand at
 * each step, and a StringSink stands in for the terminal so the tests can check exactly which
 * bytes reach it.
 */
#include "run/progress.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(ProgressLineTest, Text) {
  EXPECT_EQ(ProgressLine::Text(250000, 1000000, 2.0),
            "250,000 of 1,000,000 realisations (25 %), 125,000 a second, 6 s "
            "left");
  // 999 done in 0.5 s gives 1998 a second; the one remaining realisation takes about 0.0005 s,
  // which ceil raises to 1 s.
  EXPECT_EQ(ProgressLine::Text(999, 1000, 0.5),
            "999 of 1,000 realisations (99 %), 1,998 a second, 1 s left");
  EXPECT_EQ(ProgressLine::Text(0, 7, 0.0), "0 of 7 realisations (0 %)");
}

TEST(ProgressLineTest, ShownAfterASecondRefreshedAndErased) {
  double now = 10.0;
  StringSink terminal;
  ProgressLine line(terminal, true, [&] { return now; });
  now = 10.5;
  line.Update(100, 1000);  // too early
  EXPECT_EQ(terminal.data(), "");
  now = 11.0;
  line.Update(200, 1000);
  EXPECT_EQ(terminal.data(),
            "\r200 of 1,000 realisations (20 %), 200 a second, 4 s "
            "left\x1b[K");
  terminal.clear();
  now = 11.1;
  line.Update(300, 1000);  // refreshed at most five times a second
  EXPECT_EQ(terminal.data(), "");
  // 0.25 s after the last showing at 11.0, past the 0.2 s refresh gap, so the line is rewritten.
  now = 11.25;
  line.Update(500, 1000);
  EXPECT_EQ(terminal.data().substr(0, 5), "\r500 ");
  terminal.clear();
  line.Erase();
  EXPECT_EQ(terminal.data(), "\r\x1b[K");
  terminal.clear();
  line.Erase();  // nothing shown, nothing to erase
  EXPECT_EQ(terminal.data(), "");

  // A new run starts its second again.
  line.Start();
  // Start read the clock at 11.25, so 11.5 is only a quarter second into the new run and nothing
  // is shown.
  now = 11.5;
  line.Update(10, 1000);
  EXPECT_EQ(terminal.data(), "");
}

TEST(ProgressLineTest, NothingWhenNotATerminal) {
  double now = 0.0;
  StringSink channel;
  {
    ProgressLine line(channel, false, [&] { return now; });
    now = 100.0;
    line.Update(5, 10);
    line.Erase();
  }
  EXPECT_EQ(channel.data(), "");
}

TEST(ProgressLineTest, ErasedWhenItGoes) {
  double now = 0.0;
  StringSink terminal;
  {
    ProgressLine line(terminal, true, [&] { return now; });
    now = 2.0;
    line.Update(5, 10);
  }
  EXPECT_EQ(terminal.data().substr(terminal.data().size() - 4), "\r\x1b[K");
}

}  // namespace
}  // namespace kestrune
