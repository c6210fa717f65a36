/*
 * Tests the project file reader end to end. Each test builds the 49 records as strings, writes
 * them to one scratch file and reads it with ReadProjectFile, using an Io whose streams are
 * in-memory. A successful read is checked field by field against the converted project record. A
 * failing read must throw ProgramEnd, which Finish turns into exit status 2 and the run-time error
 * report in the error sink.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "project/project_fixture_testutil.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// The 49 records of a valid project file with the example's capacity
// factor; record r is lines[r - 1].
std::vector<std::string> ExampleLines() {
  std::vector<std::string> lines = CleanProjectLines();
  // Record 32 is capfac, so only the third capacity factor differs from the fixture's.
  lines[31] = "0.85 0.9 0.95";
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  // Every line gets the terminator, the last line too, so the text ends with a line end unless the
  // caller strips it.
  for (const std::string& line : lines) text += line + end;
  return text;
}

class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFileTest() : in_(""), io_(in_, out_, err_, false) {}
  Project ReadText(const std::string& text) {
    WriteBytes(path_, text);
    return ReadProjectFile(io_, path_.string());
  }

  // Reads `text`, which must fail; returns the error report.
  std::string Failure(const std::string& text) {
    try {
      ReadText(text);
    } catch (const ProgramEnd& end) {
      // Whatever the read wrote to the error sink is dropped, so the returned text is only what
      // Finish writes for the ending.
      err_.clear();
      EXPECT_EQ(io_.Finish(end), 2);
      return err_.data();
    }
    ADD_FAILURE() << "the file was accepted";
    return {};
  }

  StringSource in_;
  StringSink out_, err_;
  Io io_;
  ScratchDir dir_;
  fs::path path_ = dir_ / "p.dat";
};

TEST_F(ProjectFileTest, ReadsAndConvertsTheRecord) {
  Project p = ReadText(Join(ExampleLines(), "\n"));
  EXPECT_EQ(p.capacity, 55.0f);
  // The file holds no target: 66 is what ProjectOf derives from capacity 55.
  EXPECT_EQ(p.target, 66.0f);
  EXPECT_EQ(p.steamrate, 7.5f);
  // The 48 months of the deadline become 4 years. In the same way, prepdur's 18 24 30 months
  // become 1.5 2 2.5, and plantdur's 20 months become 20/12.
  EXPECT_EQ(p.deadline, 4.0f);
  EXPECT_EQ(p.penalty, 0.1f);
  EXPECT_EQ(p.deduct, 0.3f);
  EXPECT_EQ(p.prepdur, (Triple{1.5f, 2.0f, 2.5f}));
  EXPECT_EQ(p.prepcost, (Triple{-8, -10, -12}));
  EXPECT_EQ(p.wellfac, 0.8f);
  EXPECT_EQ(p.wellmw, (Triple{4, 6, 8}));
  EXPECT_EQ(p.dryness, (Triple{0.2f, 0.25f, 0.3f}));
  EXPECT_EQ(p.reinjcap, (Triple{200, 300, 400}));
  EXPECT_EQ(p.welldur, (Triple{1.5f, 2, 3}));  // stays in months
  EXPECT_EQ(p.wellcost, (Triple{-2.5f, -3, -3.5f}));
  EXPECT_EQ(p.unused, 10);
  EXPECT_EQ(p.plantdur, (Triple{20.0f / 12.0f, 2.0f, 2.5f}));
  EXPECT_EQ(p.plantcost, (Triple{-60, -70, -85}));
  EXPECT_EQ(p.life, 30);
  EXPECT_EQ(p.capfac, (Triple{0.85f, 0.9f, 0.95f}));
  EXPECT_EQ(p.priceesc, (Triple{0, 0.01f, 0.02f}));
  EXPECT_EQ(p.omesc, (Triple{0.02f, 0.03f, 0.04f}));
  EXPECT_EQ(p.price, (Triple{0.04f, 0.05f, 0.06f}));
  EXPECT_EQ(p.omcost, (Triple{2, 2.5f, 3}));
  EXPECT_EQ(p.nreal, 1000);
  EXPECT_EQ(p.nclass, 20);
  EXPECT_EQ(p.r1, 0.05f);
  EXPECT_EQ(p.r2, 0.25f);
  EXPECT_EQ(p.acc, 0.0001f);
  EXPECT_EQ(out_.data(), "");
}

TEST_F(ProjectFileTest, LayoutsThatReadTheSame) {
  std::vector<std::string> lines = ExampleLines();
  // Commas with or without blanks around them, and words after the five values, read as the plain
  // record does.
  lines[2] = "55, 7.5,48 ,0.1 0.3 capacity steam deadline penalty deduct";
  lines[0] = "";           // an empty free-text record
  // Record 21 is free text, so these numbers are skipped, and `unused` still reads 10 from record
  // 22.
  lines[20] = "12 34 56";  // a free-text record holding numbers
  // A 50th line is never reached, because the reader stops after record 49.
  lines.push_back("anything after the last record: x y z");
  for (const char* end : {"\n", "\r\n"}) {
    Project p = ReadText(Join(lines, end));
    EXPECT_EQ(p.capacity, 55.0f);
    EXPECT_EQ(p.deduct, 0.3f);
    EXPECT_EQ(p.unused, 10);
    EXPECT_EQ(p.acc, 0.0001f);
  }
  // No line feed after the last value.
  std::string text = Join(ExampleLines(), "\n");
  text.pop_back();
  EXPECT_EQ(ReadText(text).acc, 0.0001f);
}

TEST_F(ProjectFileTest, ValuesLeftUnsetAreZero) {
  std::vector<std::string> lines = ExampleLines();
  // The doubled comma leaves steamrate null, and the slash leaves penalty and deduct unset.
  // Deadline still reads 48 months, which is 4 years.
  lines[2] = "55,,48 /";
  // A repeat count with no value makes all three prepdur items null, and reading goes on with
  // prepcost at record 8.
  lines[5] = "3*";
  Project p = ReadText(Join(lines, "\n"));
  EXPECT_EQ(p.capacity, 55.0f);
  EXPECT_EQ(p.steamrate, 0.0f);
  EXPECT_EQ(p.deadline, 4.0f);
  EXPECT_EQ(p.penalty, 0.0f);
  EXPECT_EQ(p.deduct, 0.0f);
  EXPECT_EQ(p.prepdur, (Triple{0, 0, 0}));
  EXPECT_EQ(p.prepcost, (Triple{-8, -10, -12}));
}

TEST_F(ProjectFileTest, FailuresNameTheRecordLine) {
  struct Case {
    int record;           // 1-based record to replace, 0: cut the file
    const char* text;     // replacement, or the number of records kept
    int line;             // statement line in the report
    const char* message;  // after the label
  } cases[] = {
      {0, "1", 76, "End of file"},    // ends at the skip of record 2
      {0, "2", 76, "End of file"},    // ends at the values of record 3
      {0, "48", 105, "End of file"},  //
      {3, "55 7.5 48 O.1 0.3", 76, "Bad real number in item 4 of list input"},
      {3, "capacity MW", 76, "Bad real number in item 1 of list input"},
      {6, "18 24", 80, "Bad real number in item 3 of list input"},
      {43, "1000.", 102, "Bad integer for item 1 in list input"},
      {30, "2147483648", 96, "Integer overflow while reading item 1"},
      {22, "realisations", 89, "Bad integer for item 1 in list input"},
      {12, "0*6", 84, "Zero repeat count in item 1 of list input"},
      {30, "-1", 96, "Plant life must be 0 or more years, got -1"},
      {43, "0", 102, "Number of realisations must be 1 or more, got 0"},
      {45, "0", 103, "Number of histogram classes must be from 1 to 50, got 0"},
      {45, "51", 103,
       "Number of histogram classes must be from 1 to 50, got 51"},
  };
  // Each case starts from the valid file and changes one record, or keeps only the first N records
  // when the record is 0. Each report therefore comes from exactly one fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.record) + " " + c.text);
    std::vector<std::string> lines = ExampleLines();
    if (c.record == 0) {
      lines.resize(std::stoi(c.text));
    } else {
      lines[c.record - 1] = c.text;
    }
    EXPECT_EQ(Failure(Join(lines, "\n")),
              "At line " + std::to_string(c.line) +
                  " of file Kestrune (Unit 12 \"" + path_.string() +
                  "\")\nNo trace of the calling statements is available.\n"
                  "Run-time error: " +
                  c.message + "\n");
  }
}

// Each value sits exactly on the edge of its range, so an off-by-one in the reader's checks would
// make this read fail.
TEST_F(ProjectFileTest, AcceptedLimits) {
  std::vector<std::string> lines = ExampleLines();
  lines[29] = "0";   // life
  lines[42] = "1";   // nreal
  lines[44] = "50";  // nclass
  Project p = ReadText(Join(lines, "\n"));
  EXPECT_EQ(p.life, 0);
  EXPECT_EQ(p.nreal, 1);
  EXPECT_EQ(p.nclass, 50);
}

}  // namespace
}  // namespace kestrune
