/*
 * Checks the free-format spacing rules on short item lists and on a long run of text items.
 */
#include "textio/free_write.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune {
namespace {

TEST(FreeRecordTest, SpacingRules) {
  EXPECT_EQ(FreeRecord({}), "");
  EXPECT_EQ(FreeRecord({"abc"}), " abc");
  EXPECT_EQ(FreeRecord({"Commisioning in the", 5, "th year"}),
            " Commisioning in the 5 th year");
  // The text "th and " keeps its trailing blank, and the integer after it still gets its own
  // separator, so two blanks come before 7.
  EXPECT_EQ(FreeRecord(
                {"Make up wells in the", 3, "th and ", 7, "th year (", 4, ")"}),
            " Make up wells in the 3 th and  7 th year ( 4 )");
  EXPECT_EQ(FreeRecord({"a", "b"}), " ab");
  EXPECT_EQ(FreeRecord({-17}), " -17");
  EXPECT_EQ(FreeRecord({0, 12}), " 0 12");
  EXPECT_EQ(FreeRecord({"x ", 2}), " x  2");
}

TEST(FreeRecordTest, RuleLineOfSeventyEightDashes) {
  std::string dash = "-";
  std::string record = FreeRecord(
      {dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash,
       dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash,
       dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash,
       dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash,
       dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash,
       dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash, dash,
       dash, dash, dash, dash, dash, dash});
  // Seventy-eight text items in a row join with no blanks, which leaves only the leading one: 79
  // bytes in all.
  EXPECT_EQ(record, " " + std::string(78, '-'));
}

}  // namespace
}  // namespace kestrune
