/*
 * Exercises EditProjectText on the fixture project. Edits must touch only the records of changed
 * quantities, across several line-end styles and item separators. Records with repeat counts or
 * empty values must be written out whole. Unreadable files, repeat records spread over lines and
 * unchanged out-of-range values must be refused with exact messages.
 */
#include "project/project_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project_fixture_testutil.h"

namespace kestrune {
namespace {

// Parses name=value texts into changes, failing the test on a parse error and then returning none.
std::vector<QuantityChange> Changes(std::vector<std::string> texts) {
  std::string error;
  std::optional<std::vector<QuantityChange>> changes =
      ParseChanges(texts, &error);
  EXPECT_TRUE(changes) << error;
  return changes ? *changes : std::vector<QuantityChange>{};
}

// The records of `bytes` with their line ends.
std::vector<std::string> Pieces(const std::string& bytes) {
  // A final piece without a line feed is kept as is, so a missing last line end shows up as a
  // differing piece.
  std::vector<std::string> pieces;
  size_t begin = 0;
  while (begin < bytes.size()) {
    size_t end = bytes.find('\n', begin);
    end = end == std::string::npos ? bytes.size() : end + 1;
    pieces.push_back(bytes.substr(begin, end - begin));
    begin = end;
  }
  return pieces;
}

// Only the named records change, to the given text; everything else, line
// ends included, stays; and the new file reads back to the changed values.
TEST(ProjectEditTest, OnlyTheChangedValuesChange) {
  std::vector<std::string> words = CleanProjectLines();
  // Record 3 mixes commas, spaces and a tab between values and keeps trailing words; record 38 has
  // trailing words that contain a comma.
  words[2] = "55, 7.5,48 ,0.1\t0.3 capacity steam deadline penalty deduct";
  words[37] = "0.04 0.05 0.06 USD/kWh, 2024 prices";
  struct Case {
    const char* what;
    std::string input;
  } inputs[] = {
      {"line feeds", JoinLines(CleanProjectLines())},
      {"carriage returns", JoinLines(CleanProjectLines(), "\r\n")},
      {"no line end at the last line",
       JoinLines(CleanProjectLines())
           .substr(0, JoinLines(CleanProjectLines()).size() - 1)},
      {"words and commas", JoinLines(words)},
  };
  // deadline, price and acc sit on records 3, 38 and 49, the only pieces expected to differ below.
  std::vector<QuantityChange> changes =
      Changes({"deadline=36", "price=0.045,0.055,0.07", "acc=0.00002"});
  for (const Case& c : inputs) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::optional<std::string> edited =
        EditProjectText(ProjectText(c.input), changes, &error);
    ASSERT_TRUE(edited) << error;
    std::vector<std::string> before = Pieces(c.input);
    std::vector<std::string> after = Pieces(*edited);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      // Pieces are counted from 0 and records from 1.
      int record = static_cast<int>(i) + 1;
      if (record == 3 || record == 38 || record == 49) {
        EXPECT_NE(before[i], after[i]) << record;
      } else {
        EXPECT_EQ(before[i], after[i]) << record;
      }
    }
    ProjectScan scan = ScanProject(ProjectText(*edited));
    ASSERT_TRUE(scan.readable);
    Project p = ProjectOf(scan.values);
    // The file holds the deadline as 36, which reads into the project as 36 / 12 = 3.
    EXPECT_EQ(p.deadline, 36.0f / 12.0f);
    EXPECT_EQ(p.price, (Triple{0.045f, 0.055f, 0.07f}));
    EXPECT_EQ(p.acc, 0.00002f);
    // Capacity, unchanged but on the edited record 3, must still read as 55.
    EXPECT_EQ(p.capacity, 55.0f);
  }
  std::string error;
  std::optional<std::string> edited =
      EditProjectText(ProjectText(JoinLines(words)), changes, &error);
  std::vector<std::string> records = Pieces(*edited);
  // Only the deadline token changed; the commas, spacing, tab and words around it survive.
  EXPECT_EQ(records[2],
            "55, 7.5,36 ,0.1\t0.3 capacity steam deadline penalty deduct\n");
  EXPECT_EQ(records[37], "0.045 0.055 0.07 USD/kWh, 2024 prices\n");
  EXPECT_EQ(records[48], "0.00002\n");
}

// A record with repeat counts or empty values has all its values written
// out; the values not changed read as before.
TEST(ProjectEditTest, RepeatCountsAndEmptyValuesAreWrittenOut) {
  std::vector<std::string> lines = CleanProjectLines();
  lines[2] = "55,,48 / the rest is 0";
  lines[11] = "3*6 output";
  std::string error;
  std::optional<std::string> edited =
      EditProjectText(ProjectText(JoinLines(lines)),
                      Changes({"capacity=60", "wellmw=4,6,8"}), &error);
  ASSERT_TRUE(edited) << error;
  std::vector<std::string> records = Pieces(*edited);
  // The empty second value and the two values the slash left unset are all written as 0.
  EXPECT_EQ(records[2], "60 0 48 0 0 the rest is 0\n");
  // "3*6" is replaced by the new triple written out one value at a time.
  EXPECT_EQ(records[11], "4 6 8 output\n");
}

TEST(ProjectEditTest, Refusals) {
  std::vector<std::string> bad = CleanProjectLines();
  bad[17] = "1.5 2x 3";
  std::vector<std::string> spread = CleanProjectLines();
  spread[11] = "2*6";
  // Record 12's triple now starts with "2*6" and takes its third value from the next line, so it
  // cannot be rewritten in place.
  spread.insert(spread.begin() + 12, "8");  // the file still reads
  std::vector<std::string> classes = CleanProjectLines();
  // nclass on record 45 is set outside 1 to 50, so the edit is refused unless nclass itself is
  // among the changes.
  classes[44] = "60";
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> changes;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"a file that does not read",
       bad,
       {"capacity=60"},
       "record 18: error: welldur: Bad real number in item 2 of list input; "
       "expected a number (months), found \"2x\""},
      {"repeat counts over two lines",
       spread,
       {"wellmw=5"},
       "record 12: its values use repeat counts or empty values and run "
       "over several lines; change them by hand"},
      {"a value a run cannot use",
       classes,
       {"life=20"},
       "record 45: error: nclass: Number of histogram classes must be from "
       "1 to 50, got 60; expected a whole number from 1 to 50 (count), "
       "found \"60\""},
      {"the value a run cannot use, changed", classes, {"nclass=20"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::optional<std::string> edited = EditProjectText(
        ProjectText(JoinLines(c.lines)), Changes(c.changes), &error);
    if (c.error == nullptr) {
      EXPECT_TRUE(edited) << error;
    } else {
      EXPECT_FALSE(edited);
      EXPECT_EQ(error, c.error);
    }
  }
}

}  // namespace
}  // namespace kestrune
