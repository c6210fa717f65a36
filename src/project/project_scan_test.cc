/*
 * Tests the scan against the reader. The tests cover ProjectText's record split and where
 * LocateItems places each item of one read. They check that ReadRecordAt's values and failures
 * equal the free-format read's, and that the example project scans without findings and gives the
 * same values as ReadProjectValues. A last test checks that a line added near the top moves the
 * rest of the scan down by one instead of failing every later record.
 */
#include "project/project_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project_file.h"
#include "project/project_fixture_testutil.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

using Form = ItemSource::Form;

TEST(ProjectTextTest, RecordsAndTheirEnds) {
  // Offsets: "a\r\n" 0..2, "b\n" 3..4, "\n" 5, "c\r" 6..7.
  ProjectText text("a\r\nb\n\nc\r");
  ASSERT_EQ(text.record_count(), 4);
  EXPECT_EQ(text.Record(1), "a");
  EXPECT_EQ(text.Record(2), "b");
  EXPECT_EQ(text.Record(3), "");
  EXPECT_EQ(text.Record(4), "c\r");  // no line feed: the return stays
  EXPECT_EQ(text.RecordAt(0), 1);
  EXPECT_EQ(text.RecordAt(2), 1);
  EXPECT_EQ(text.RecordAt(3), 2);
  EXPECT_EQ(text.RecordAt(5), 3);
  EXPECT_EQ(text.RecordAt(8), 4);  // past the end: the last record
  EXPECT_EQ(ProjectText("").record_count(), 0);
  EXPECT_EQ(ProjectText("x\n").record_count(), 1);
  EXPECT_EQ(ProjectText("x\ny").record_count(), 2);
}

// One value record read from the first record of `bytes`: where each item
// takes its value from, as the reader takes it.
TEST(ProjectScanTest, ItemsOfOneRead) {
  // Each case reads from file record 1, so `last` counts lines from the start of `bytes`.
  struct Case {
    const char* bytes;
    int record;  // of the table: 3 (5 reals), 6 (3 reals), 43 (1 integer)
    bool ok;
    std::vector<Form> forms;
    std::vector<std::string> tokens;  // of the token items
    int continued_item;
    int failed_item;
    int64_t last;
  } cases[] = {
      {"18 24 30 months\nx\n",
       6,
       true,
       {Form::kToken, Form::kToken, Form::kToken},
       {"18", "24", "30"},
       0,
       0,
       1},
      {"55, 7.5,48 ,0.1 0.3 words",
       3,
       true,
       {Form::kToken, Form::kToken, Form::kToken, Form::kToken, Form::kToken},
       {"55", "7.5", "48", "0.1", "0.3"},
       0,
       0,
       1},
      {"55,,48 / 9",
       3,
       true,
       {Form::kToken, Form::kNull, Form::kToken, Form::kSlashed,
        Form::kSlashed},
       {"55", "48"},
       0,
       0,
       1},
      {",5 6",
       6,
       true,
       {Form::kNull, Form::kToken, Form::kToken},
       {"5", "6"},
       0,
       0,
       1},
      {"3*0.5",
       6,
       true,
       {Form::kRepeated, Form::kRepeated, Form::kRepeated},
       {"3*0.5", "3*0.5", "3*0.5"},
       0,
       0,
       1},
      {"2*,7",
       6,
       true,
       {Form::kNull, Form::kNull, Form::kToken},
       {"7"},
       0,
       0,
       1},
      {"4 6\n8 x\n",
       6,
       true,
       {Form::kToken, Form::kToken, Form::kToken},
       {"4", "6", "8"},
       3,
       0,
       2},
      {"\n\n18 24 30\n",
       6,
       true,
       {Form::kToken, Form::kToken, Form::kToken},
       {"18", "24", "30"},
       1,
       0,
       3},
      {"4 6\nlabel\n",
       6,
       false,
       {Form::kToken, Form::kToken, Form::kToken},
       {"4", "6", "label"},
       3,
       3,
       2},
      {"4 6\n",
       6,
       false,
       {Form::kToken, Form::kToken, Form::kMissing},
       {"4", "6"},
       3,
       3,
       1},
      {"18 x 30",
       6,
       false,
       {Form::kToken, Form::kToken, Form::kToken},
       {"18", "x", "30"},
       0,
       2,
       1},
      {"0*6 1 2",
       6,
       false,
       {Form::kRepeated, Form::kToken, Form::kToken},
       {"0*6", "1", "2"},
       0,
       1,
       1},
      {"1000.", 43, false, {Form::kToken}, {"1000."}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ProjectText text(c.bytes);
    ProjectValues values{};
    RecordRead read = ReadRecordAt(text, c.record, 1, values);
    EXPECT_EQ(read.ok(), c.ok) << read.result.message;
    ASSERT_EQ(read.items.size(), c.forms.size());
    std::vector<std::string> tokens;
    for (size_t i = 0; i < read.items.size(); ++i) {
      const ItemSource& s = read.items[i];
      EXPECT_EQ(s.form, c.forms[i]) << "item " << i + 1;
      // Only token and repeated items have text, which is why a case can list fewer tokens than
      // items.
      if (s.form == Form::kToken || s.form == Form::kRepeated) {
        tokens.push_back(text.bytes().substr(s.begin, s.end - s.begin));
      }
    }
    EXPECT_EQ(tokens, c.tokens);
    // "\n\n18 24 30\n" reads ok, yet its continued item is 1, because the first value lies on
    // record 3.
    EXPECT_EQ(read.continued_item, c.continued_item);
    EXPECT_EQ(read.failed_item, c.failed_item);
    EXPECT_EQ(read.last, c.last);
  }
}

TEST(ProjectScanTest, ValuesAndFailuresAreTheReaders) {
  ProjectValues values{};
  ProjectText repeated("2*,7");
  // "2*" leaves the first two values 0 and the third takes 7. The values stay in months, as read.
  ASSERT_TRUE(ReadRecordAt(repeated, 6, 1, values).ok());
  EXPECT_EQ(values[QuantityIndex(*FindQuantity("prepdur"))].reals,
            (Triple{0, 0, 7}));

  ProjectText short_record("x\n4 6\nlabel\n");
  // Record 12 holds three reals. Starting at file record 2, the third value would come from
  // "label" on record 3.
  RecordRead read = ReadRecordAt(short_record, 12, 2, values);
  EXPECT_EQ(read.result.message, "Bad real number in item 3 of list input");
  EXPECT_EQ(read.result.record, 3);  // the file's record, not the read's
  EXPECT_EQ(FoundText(short_record, read, 3), "the end of the record");
  EXPECT_EQ(FoundText(short_record, read, 1), "\"4\"");

  // With no line feed, the values run out at the end of input, not on a next record.
  ProjectText ended("4 6");
  read = ReadRecordAt(ended, 12, 1, values);
  EXPECT_EQ(read.result.outcome, ReadResult::Outcome::kEndOfInput);
  EXPECT_EQ(read.result.message, "End of file");
}

// The example project walked with the table: every value record holds
// exactly its items on its own line, every free-text record is skipped,
// and the values are the reader's.
TEST(ProjectScanTest, TheTableWalksTheExampleFile) {
  const std::string path =
      std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat";
  ProjectText text(ReadBytes(path));
  ASSERT_EQ(text.record_count(), kProjectRecords);
  ProjectScan scan = ScanProject(text);
  EXPECT_TRUE(scan.readable);
  EXPECT_TRUE(scan.findings.empty());
  // 22 of the 49 table records hold values; the rest are free text.
  ASSERT_EQ(scan.reads.size(), 22u);
  size_t next = 0;
  for (int record = 1; record <= kProjectRecords; ++record) {
    SCOPED_TRACE(record);
    std::span<const ProjectQuantity> on = QuantitiesOnRecord(record);
    float ignored = 0;
    // A free-text record of the example never reads as a number.
    bool numeric = ReadToken(text.Record(record), ReadItem::Real(ignored)).ok();
    if (on.empty()) {
      EXPECT_FALSE(numeric) << text.Record(record);
      continue;
    }
    const RecordRead& read = scan.reads[next++];
    EXPECT_EQ(read.record, record);
    // In a file without findings, each value record's read starts and ends on its own line number.
    EXPECT_EQ(read.first, record);
    EXPECT_EQ(read.last, record);
    size_t items = 0;
    for (const ProjectQuantity& q : on) items += ValueCount(q);
    EXPECT_EQ(read.items.size(), items);
    for (const ItemSource& s : read.items) EXPECT_EQ(s.form, Form::kToken);
    // Nothing stands after the values.
    EXPECT_EQ(read.stop, text.RecordBegin(record) + text.Record(record).size());
  }

  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  // The reader's values must equal the scan's quantity by quantity, as SameValue judges them.
  ProjectValues read = ReadProjectValues(io, path);
  for (const ProjectQuantity& q : ProjectQuantities()) {
    EXPECT_TRUE(
        SameValue(q, scan.values[QuantityIndex(q)], read[QuantityIndex(q)]))
        << q.name;
  }
}

// After values found a line away from their place, every later record is
// read where it stands.
TEST(ProjectScanTest, ReadsOnWhereTheValuesStand) {
  std::vector<std::string> lines = CleanProjectLines();
  lines.insert(lines.begin() + 3, "an added comment");
  ProjectScan scan = ScanProject(ProjectText(JoinLines(lines)));
  EXPECT_FALSE(scan.readable);
  ASSERT_EQ(scan.findings.size(), 1u);
  EXPECT_EQ(scan.findings[0].record, 6);
  ASSERT_EQ(scan.reads.size(), 22u);
  EXPECT_EQ(scan.reads[1].first, 7);    // prepdur
  EXPECT_EQ(scan.reads[21].first, 50);  // acc
  // With the shift applied, acc and prepcost come out as they would from a file without the added
  // line.
  EXPECT_EQ(ProjectOf(scan.values).acc, 0.0001f);
  EXPECT_EQ(ProjectOf(scan.values).prepcost, (Triple{-8, -10, -12}));
}

}  // namespace
}  // namespace kestrune
