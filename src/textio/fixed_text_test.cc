/*
 * Checks that FixedCopy cuts or pads to a length, and that TextEquals ignores trailing blanks but
 * not case.
 */
#include "textio/fixed_text.h"

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(FixedTextTest, CopyCutsOrPads) {
  EXPECT_EQ(FixedCopy("exit", 20), "exit                ");
  EXPECT_EQ(FixedCopy("abcdefghijklmnopqrstuvwxy", 20), "abcdefghijklmnopqrst");
  EXPECT_EQ(FixedCopy("", 3), "   ");
}

TEST(FixedTextTest, ComparisonIgnoresTrailingBlanksButNotCase) {
  EXPECT_TRUE(TextEquals("EXIT                ", "EXIT"));
  EXPECT_FALSE(TextEquals("EXIT                ", "exit"));
  EXPECT_FALSE(TextEquals("Exit", "exit"));
  EXPECT_TRUE(TextEquals("exit", "exit  "));
  EXPECT_FALSE(TextEquals("exit x", "exit"));
  // A leading blank is not a trailing one, so the texts differ.
  EXPECT_FALSE(TextEquals(" exit", "exit"));
  EXPECT_TRUE(TextEquals("", "   "));
}

}  // namespace
}  // namespace kestrune
