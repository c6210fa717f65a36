/*
 * Tests that changes are read the way the file reader reads values, that malformed or out-of-range
 * changes get their exact messages, and that applying changes records each value before and after.
 * It also checks the listing of differing quantities in table order, the mean-only base case, and
 * whether an in-memory change gives the same project as the file EditProjectText writes. Every
 * test starts from the CleanProjectLines fixture, whose values appear in the expectations: life
 * 30, wellmw 4 6 8, price 0.04 0.05 0.06, nreal 1000, capacity 55.
 */
#include "project/project_changes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "project/project_edit.h"
#include "project/project_file.h"
#include "project/project_fixture_testutil.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

// Covers the reader's own number forms: the D exponent letter, a leading point, a leading plus
// sign, and one value spread over a triple.
TEST(ProjectChangesTest, ParsesValuesAsTheReaderReadsThem) {
  struct Case {
    const char* text;
    Triple reals;
    int32_t integer;
  } cases[] = {
      {"capacity=60", {60, 0, 0}, 0},
      {"wellmw=5", {5, 5, 5}, 0},  // one value on a triple: all three
      {"wellmw=4,6.5,8", {4, 6.5f, 8}, 0},
      {"prepcost=-8,-10,-12", {-8, -10, -12}, 0},
      {"acc=1e-5", {1e-5f, 0, 0}, 0},
      {"r1=1.5D-2", {0.015f, 0, 0}, 0},  // the reader's exponent letters
      {"r2=.25", {0.25f, 0, 0}, 0},
      {"nreal=+2000", {0, 0, 0}, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    std::optional<QuantityChange> change = ParseChange(c.text, &error);
    ASSERT_TRUE(change) << error;
    // Triples are compared exactly; each expected float is the float the same literal gives.
    EXPECT_EQ(change->value.reals, c.reals);
    EXPECT_EQ(change->value.integer, c.integer);
  }
  // ChangeText prints values as ValueText writes them, not as they were typed: "6.50" comes back
  // as "6.5" and "1e-5" as "0.00001".
  std::string error;
  EXPECT_EQ(ChangeText(*ParseChange("wellmw=4,6.50,8", &error)),
            "wellmw=4,6.5,8");
  EXPECT_EQ(ChangeText(*ParseChange("acc=1e-5", &error)), "acc=0.00001");
}

// The cases cover no '=', an unknown name, the derived `target`, a wrong count of values, empty
// and malformed parts, non-finite reals, a non-whole or overflowing integer, and both range rules.
TEST(ProjectChangesTest, RefusesWhatAFileCouldNotHold) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"capacity", "'capacity': a change is NAME=VALUE"},
      {"capcity=6",
       "capcity=6: no quantity is named 'capcity' (kestrune describe lists "
       "them)"},
      {"target=6",
       "target=6: no quantity is named 'target' (kestrune describe lists "
       "them)"},
      {"wellmw=1,2",
       "wellmw=1,2: wellmw takes one value or three (LOW,MEAN,"
       "HIGH)"},
      {"capacity=1,2,3", "capacity=1,2,3: capacity takes one value"},
      {"capacity=", "capacity=: '' is not a number"},
      {"capacity=5x", "capacity=5x: '5x' is not a number"},
      {"capacity=5 6", "capacity=5 6: '5 6' is not a number"},
      {"capacity=3*5", "capacity=3*5: '3*5' is not a number"},
      {"capacity=inf", "capacity=inf: 'inf' is not a finite number"},
      {"wellmw=1,nan,3", "wellmw=1,nan,3: 'nan' is not a finite number"},
      {"nreal=10.5", "nreal=10.5: '10.5' is not a whole number"},
      {"nreal=2147483648",
       "nreal=2147483648: '2147483648' is not a whole "
       "number"},
      {"nclass=60",
       "nclass=60: Number of histogram classes must be from 1 to 50, got 60"},
      {"life=-1", "life=-1: Plant life must be 0 or more years, got -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseChange(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // The refusal comes at the third text, after the first two have been accepted, and names the
  // quantity rather than the text.
  std::vector<std::string> twice = {"life=20", "nreal=5", "life=25"};
  EXPECT_FALSE(ParseChanges(twice, &error));
  EXPECT_EQ(error, "life is changed twice");
}

// Only the scanned values are kept; the scan's findings are dropped, which is fine for a clean
// fixture.
ProjectValues ValuesOf(const std::string& text) {
  return ScanProject(ProjectText(text)).values;
}

TEST(ProjectChangesTest, ApplyRecordsWhatChanged) {
  // The fixture's life is 30 and its wellmw is 4 6 8, which are the `before` values checked below.
  ProjectValues values = ValuesOf(JoinLines(CleanProjectLines()));
  std::string error;
  std::vector<std::string> texts = {"life=25", "wellmw=5"};
  std::vector<QuantityChange> changes = *ParseChanges(texts, &error);
  std::vector<ChangeRecord> record = ApplyChanges(values, changes);
  ASSERT_EQ(record.size(), 2u);
  EXPECT_STREQ(record[0].quantity->name, "life");
  EXPECT_EQ(record[0].before.integer, 30);
  EXPECT_EQ(record[0].after.integer, 25);
  EXPECT_EQ(record[1].before.reals, (Triple{4, 6, 8}));
  EXPECT_EQ(record[1].after.reals, (Triple{5, 5, 5}));
  // ProjectOf builds the project record from the changed values, so the change reaches the record
  // a run uses.
  EXPECT_EQ(ProjectOf(values).life, 25);
  EXPECT_EQ(ProjectOf(values).wellmw, (Triple{5, 5, 5}));
}

// Alternatives show the inputs that differ from the first, in table order,
// whatever order the changes came in; a change to the same value is none.
TEST(ProjectChangesTest, DifferingQuantitiesInTableOrder) {
  const ProjectValues first = ValuesOf(JoinLines(CleanProjectLines()));
  ProjectValues other = first;
  std::string error;
  std::vector<std::string> texts = {"price=0.1", "life=30", "nreal=500"};
  // "life=30" repeats the fixture's own value, so only price and nreal differ in the result.
  ApplyChanges(other, *ParseChanges(texts, &error));
  std::vector<std::string> seen;
  for (const ChangeRecord& d : DifferingQuantities(first, other)) {
    seen.push_back(std::string(d.quantity->name) + ": " +
                   ValueText(*d.quantity, d.before) + " -> " +
                   ValueText(*d.quantity, d.after));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"price: 0.04 0.05 0.06 -> 0.1 0.1 0.1",
                                      "nreal: 1000 -> 500"}));
  // A project compared with itself differs in nothing.
  EXPECT_TRUE(DifferingQuantities(first, first).empty());
}

TEST(ProjectChangesTest, DeterministicSetsEveryTripleToItsMean) {
  std::vector<std::string> lines = CleanProjectLines();
  // Index 35 is record 36; with no spread already, omesc has to be missing from the names below.
  lines[35] = "0.03 0.03 0.03";  // omesc has no spread already
  ProjectValues values = ValuesOf(JoinLines(lines));
  std::vector<QuantityChange> changes = DeterministicChanges(values);
  std::vector<std::string> names;
  for (const QuantityChange& c : changes) names.push_back(c.quantity->name);
  // Only triples take part, in table order; capacity and the other single values never appear.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "prepdur", "prepcost", "wellmw", "dryness", "reinjcap",
                       "welldur", "wellcost", "plantdur", "plantcost", "capfac",
                       "priceesc", "price", "omcost"}));
  ApplyChanges(values, changes);
  Project p = ProjectOf(values);
  // The file gives prepdur in months (mean 24); ProjectOf converts it to years, so the mean-only
  // triple is 2 2 2.
  EXPECT_EQ(p.prepdur, (Triple{2, 2, 2}));
  EXPECT_EQ(p.wellmw, (Triple{6, 6, 6}));
  EXPECT_EQ(p.capfac, (Triple{0.9f, 0.9f, 0.9f}));
  EXPECT_EQ(p.omcost, (Triple{2.5f, 2.5f, 2.5f}));
  // Single values are left as they were: the fixture's capacity is 55.
  EXPECT_EQ(p.capacity, 55.0f);
}

// A project changed in memory is the project read from the file that set
// writes with the same changes: the same values, the same record.
TEST(ProjectChangesTest, InMemoryEqualsTheFileSetWrites) {
  // Each list has up to four changes, with nullptr ending the shorter lists. They include month
  // durations and values with several digits, so any rounding in the edited text or in the
  // month-to-year conversion would show up.
  const char* lists[][4] = {
      {"capacity=60", "deadline=50.5", "acc=3e-5", nullptr},
      {"prepdur=17.3,24.1,31.7", "plantdur=19", "welldur=1.1,2.2,3.3", nullptr},
      {"price=0.041,0.05,0.072", "nreal=20", "r1=0.01", "r2=0.4"},
  };
  for (const auto& list : lists) {
    std::vector<std::string> texts;
    for (const char* t : list) {
      if (t != nullptr) texts.push_back(t);
    }
    SCOPED_TRACE(texts.front());
    std::string error;
    std::vector<QuantityChange> changes = *ParseChanges(texts, &error);
    std::string original = JoinLines(CleanProjectLines());
    std::optional<std::string> edited =
        EditProjectText(ProjectText(original), changes, &error);
    ASSERT_TRUE(edited) << error;

    ScratchDir dir;
    WriteBytes(dir / "p.dat", *edited);
    StringSource in("");
    StringSink out, err;
    Io io(in, out, err, false);
    // The edited file is read back from disk through ReadProjectValues, as a run reads it.
    ProjectValues from_file = ReadProjectValues(io, (dir / "p.dat").string());

    ProjectValues in_memory = ValuesOf(original);
    ApplyChanges(in_memory, changes);
    // Every quantity is compared with SameValue, the rule DifferingQuantities uses, and the
    // failing quantity's name is reported.
    for (const ProjectQuantity& q : ProjectQuantities()) {
      EXPECT_TRUE(SameValue(q, from_file[QuantityIndex(q)],
                            in_memory[QuantityIndex(q)]))
          << q.name;
    }
    Project a = ProjectOf(from_file);
    Project b = ProjectOf(in_memory);
    // The two records are compared byte for byte, so the derived `target` and every converted
    // duration have to match as well.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  }
}

}  // namespace
}  // namespace kestrune
