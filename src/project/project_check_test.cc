/*
 * Tests the check against the clean fixture. Each case replaces one record's text or changes the
 * layout of the lines, then compares the exact lines the check prints. ReaderTakes runs the
 * program's own reader on the same text, and the tests confirm that errors appear exactly when
 * that reader refuses the file. A last test covers the counting words of the summary and a finding
 * without names.
 */
#include "project/project_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project_file.h"
#include "project/project_fixture_testutil.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

// The check's lines for `text`, without the summary.
std::vector<std::string> CheckLines(const std::string& text) {
  std::vector<std::string> lines;
  // Findings come in CheckProject's order, by record.
  for (const Finding& f : CheckProject(ProjectText(text))) {
    lines.push_back(FindingLine("p.dat", f));
  }
  return lines;
}

// True when the program's reader takes the file.
bool ReaderTakes(const std::string& text) {
  ScratchDir dir;
  WriteBytes(dir / "p.dat", text);
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  // The reader reports a refusal by throwing ProgramEnd, which is caught here; any other exception
  // is not caught and fails the test.
  try {
    ReadProjectFile(io, (dir / "p.dat").string());
  } catch (const ProgramEnd&) {
    return false;
  }
  return true;
}

struct Case {
  const char* what;
  // Records are numbered from 1, so record R is lines[R - 1].
  int record;           // the record replaced (0: none)
  const char* replace;  // its new text
  std::vector<std::string> lines;
};

// Each case changes one record of a clean project in one way a person
// might get it wrong; the check says exactly this of it. Its errors are
// there exactly when the reader refuses the file.
TEST(ProjectCheckTest, EachMistakeGivesItsLine) {
  // Several expectations show worked numbers. "0,04 0,05 0,06" reads as 0 4 0, because commas
  // separate values and only the first three are taken. With life 58 and commissioning in year 5,
  // the cash flow runs to year 63, past the 60 years the model holds. A price of 40 per MWh is
  // 0.04 per kWh. A rate interval written in percent gives one notice each for r1 and r2.
  const Case cases[] = {
      {"clean", 0, "", {}},
      {"value missing at the end of its record",
       12,
       "4 6",
       {"p.dat: record 12: error: wellmw: Bad real number in item 3 of list "
        "input; expected a number (MW), found the end of the record (the "
        "program reads item 3 from record 13)"}},
      {"a word for a number",
       6,
       "18 24 x",
       {"p.dat: record 6: error: prepdur: Bad real number in item 3 of list "
        "input; expected a number (months), found \"x\""}},
      {"a whole number with a point",
       43,
       "1000.",
       {"p.dat: record 43: error: nreal: Bad integer for item 1 in list "
        "input; expected a whole number of 1 or more (count), found "
        "\"1000.\""}},
      {"no realisations",
       43,
       "0",
       {"p.dat: record 43: error: nreal: Number of realisations must be 1 "
        "or more, got 0; expected a whole number of 1 or more (count), "
        "found \"0\""}},
      {"too many classes",
       45,
       "51",
       {"p.dat: record 45: error: nclass: Number of histogram classes must "
        "be from 1 to 50, got 51; expected a whole number from 1 to 50 "
        "(count), found \"51\""}},
      {"decimal commas",
       38,
       "0,04 0,05 0,06",
       {"p.dat: record 38: notice: price: \"0,04 0,05 0,06\" reads as 0 4 "
        "0: a comma separates values; with decimal points it would read "
        "0.04 0.05 0.06"}},
      {"thousands separator",
       43,
       "1,000",
       {"p.dat: record 43: notice: nreal: \"1,000\" reads as 1: a comma "
        "separates values; without the commas it would read 1000"}},
      {"positive plant cost",
       27,
       "60 70 85",
       {"p.dat: record 27: notice: plantcost: 60, 70 and 85 are positive, "
        "but costs are negative: they are added to the cash flow as "
        "drawn"}},
      {"negative O&M cost",
       40,
       "-2 -2.5 -3",
       {"p.dat: record 40: notice: omcost: -2, -2.5 and -3 are negative, "
        "but this cost is positive: it is subtracted from each year's "
        "revenue"}},
      {"escalation in percent",
       34,
       "0 1 2",
       {"p.dat: record 34: notice: priceesc: 1 and 2 lie outside the "
        "plausible range -0.1 to 0.25 (fraction per year); a percentage? 1 "
        "% is 0.01"}},
      {"deduction in percent",
       3,
       "55 7.5 48 0.1 30",
       {"p.dat: record 3: notice: deduct: 30 lies outside the plausible "
        "range 0 to 1 (fraction); a percentage? 30 % is 0.3"}},
      {"price per MWh",
       38,
       "40 50 60",
       {"p.dat: record 38: notice: price: 40, 50 and 60 lie outside the "
        "plausible range 0.005 to 1 (USD per kWh); a price per MWh? 40 USD "
        "per MWh is 0.04 USD per kWh"}},
      {"plant cost the other way round",
       27,
       "-85 -70 -60",
       {"p.dat: record 27: notice: plantcost: -85 -70 -60 runs the other "
        "way from plantdur 20 24 30: one draw sets both, so a longer stage "
        "would cost less"}},
      {"capacity factor above 1",
       32,
       "0.9 0.95 1.05",
       {"p.dat: record 32: notice: capfac: 1.05 lies outside the plausible "
        "range 0 to 1 (fraction)",
        "p.dat: record 32: notice: capfac: 31 % of the draws give a "
        "capacity factor outside 0 to 1; draws are not clipped"}},
      {"mean outside its spread",
       14,
       "0.2 0.35 0.3",
       {"p.dat: record 14: notice: dryness: the mean 0.35 does not lie "
        "between the other two values, 0.2 and 0.3"}},
      {"durations drawn negative",
       6,
       "2 24 46",
       {"p.dat: record 6: notice: prepdur: 14 % of the draws give a "
        "negative duration; draws are not clipped"}},
      {"equal rate interval ends",
       47,
       "0.1 0.1",
       {"p.dat: record 47: notice: r1, r2: the two ends are equal, so the "
        "interval cannot be widened and no rate of return is found"}},
      {"rate interval the wrong way round",
       47,
       "0.25 0.05",
       {"p.dat: record 47: notice: r1, r2: the ends are the wrong way "
        "round: r1 0.25 lies above r2 0.05"}},
      {"rate interval missing the usual rates",
       47,
       "0.08 0.3",
       {"p.dat: record 47: notice: r1, r2: the first interval, 0.08 to 0.3, "
        "does not enclose the usual rates of return, 0.05 to 0.2"}},
      {"rate interval in percent",
       47,
       "5 25",
       {"p.dat: record 47: notice: r1: 5 lies outside the plausible range "
        "-0.5 to 1 (fraction per year); a percentage? 5 % is 0.05",
        "p.dat: record 47: notice: r2: 25 lies outside the plausible range "
        "-0.5 to 1 (fraction per year); a percentage? 25 % is 0.25"}},
      {"a field beyond the model's wells",
       3,
       "600 7.5 48 0.1 0.3",
       {"p.dat: record 3: notice: capacity: at the mean values the field "
        "needs about 150 production wells and about 68 reinjection wells, "
        "more than the 58 wells the model holds; a run stops once its "
        "field needs more"}},
      {"a cash flow beyond the model's years",
       30,
       "58",
       {"p.dat: record 30: notice: life: at the mean durations the plant is "
        "commissioned in year 5 and the cash flow runs to year 63, beyond "
        "the 60 years the model holds; a run stops there"}},
      {"a number left over",
       12,
       "4 6 8 10",
       {"p.dat: record 12: notice: wellmw: the number 10 after the 3 values "
        "is ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = CleanProjectLines();
    // Record 0 leaves the clean fixture as it is.
    if (c.record > 0) lines[c.record - 1] = c.replace;
    std::string text = JoinLines(lines);
    EXPECT_EQ(CheckLines(text), c.lines);
    bool errors = false;
    for (const std::string& line : c.lines) {
      // An error is recognised by the ": error: " that FindingLine writes; cases with notices only
      // must be taken by the reader.
      errors = errors || line.find(": error: ") != std::string::npos;
    }
    // This ties the check to the real reader: a notice never makes the reader refuse the file, and
    // every error does.
    EXPECT_EQ(ReaderTakes(text), !errors);
  }
}

// Mistakes of the layout: lines added, dropped, cut or split; and a check
// that goes on after the reader's first error.
TEST(ProjectCheckTest, MistakesOfTheLayout) {
  std::vector<std::string> clean = CleanProjectLines();
  std::vector<std::string> added = clean;
  // The inserted line sits before record 4 and pushes every later record down by one.
  added.insert(added.begin() + 3, "# a comment");
  std::vector<std::string> dropped = clean;
  // Removing record 5 pulls every later record up by one.
  dropped.erase(dropped.begin() + 4);
  // Only the first 30 records are kept, where a project file has 49.
  std::vector<std::string> cut(clean.begin(), clean.begin() + 30);
  std::vector<std::string> empty;
  std::vector<std::string> split = clean;
  // Record 3 loses its last three values to record 4, whose own text is overwritten, so the file
  // keeps its count of lines but reads one record behind from here on.
  split[2] = "55 7.5";
  split[3] = "48 0.1 0.3";
  std::vector<std::string> two = clean;
  two[5] = "18 24 x";
  // There are two independent errors, showing that the check goes on after the reader's first
  // refusal.
  two[42] = "none";
  struct Layout {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
  } layouts[] = {
      {"a line added",
       added,
       {"p.dat: record 6: error: prepdur: Bad real number in item 1 of list "
        "input; expected a number (months), found \"preparation\"; its "
        "values stand on record 7, as if a line too many stood above"}},
      {"a line dropped",
       dropped,
       {"p.dat: record 6: error: prepdur: Bad real number in item 1 of list "
        "input; expected a number (months), found \"preparation\"; its "
        "values stand on record 5, as if a line were missing above"}},
      {"cut short",
       cut,
       {"p.dat: record 31: error: End of file: the file ends after record "
        "30, where a project file has 49 records"}},
      {"empty",
       empty,
       {"p.dat: record 1: error: End of file: the file is empty, where a "
        "project file has 49 records"}},
      {"values split over two lines",
       split,
       {"p.dat: record 3: notice: deadline: the record ends before item 3, "
        "which the program takes from record 4, so every later record is "
        "read further down than it stands",
        "p.dat: record 7: error: prepdur: Bad real number in item 1 of list "
        "input; expected a number (months), found \"preparation\"; its "
        "values stand on record 6, as if a line were missing above"}},
      {"two errors",
       two,
       {"p.dat: record 6: error: prepdur: Bad real number in item 3 of list "
        "input; expected a number (months), found \"x\"",
        "p.dat: record 43: error: nreal: Bad integer for item 1 in list "
        "input; expected a whole number of 1 or more (count), found "
        "\"none\""}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    EXPECT_EQ(CheckLines(JoinLines(l.lines)), l.expected);
    // Every layout is refused by the reader, including the split one, whose first finding is only
    // a notice but which has an error at record 7.
    EXPECT_FALSE(ReaderTakes(JoinLines(l.lines)));
  }
}

TEST(ProjectCheckTest, Summary) {
  // The fields are, in order, the severity, the record, the names and the text.
  Finding error{Finding::Severity::kError, 3, "capacity", "x"};
  Finding notice{Finding::Severity::kNotice, 4, "", "y"};
  EXPECT_EQ(CheckSummary("p.dat", {}), "p.dat: no errors, no notices");
  EXPECT_EQ(CheckSummary("p.dat", {error, notice, notice}),
            "p.dat: 1 error, 2 notices");
  EXPECT_EQ(CheckSummary("p.dat", {error, error, notice}),
            "p.dat: 2 errors, 1 notice");
  // The path is printed as given, blank included, and an empty `names` leaves out the name part.
  EXPECT_EQ(FindingLine("a b.dat", notice), "a b.dat: record 4: notice: y");
}

}  // namespace
}  // namespace kestrune
