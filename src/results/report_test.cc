/*
 * Runs the report writers through an Io that uses string sinks for the console and a real file in
 * a scratch folder as unit 2. Both copies are then compared byte for byte, with every record
 * ending in CR LF. MakeOutcomes builds realisations whose rates and yearly flows are chosen, so
 * the expected means, spreads and class counts can be worked out by hand. ComputeReportFigures
 * turns these into the figures that WriteResults writes. A sink that refuses writes, and a
 * read-only file, check that a failed write throws ProgramEnd naming the statement line and unit
 * of the record that failed.
 */
#include "results/report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "run/outcomes.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

// A free record starts with a blank, so a rule line is one blank followed by the 78 dashes.
const std::string kRule = " " + std::string(78, '-') + "\r\n";

// A class line: the three fields, a blank, then the bar padded to column 79.
std::string ClassLine(const std::string& fields_and_bar) {
  // The line is 7 + 6 + 7 + 1 columns of fields plus the A58 bar, 79 in all. fields_and_bar must
  // therefore be at most 79 characters long.
  return fields_and_bar + std::string(79 - fields_and_bar.size(), ' ') + "\r\n";
}

// An empty file in a scratch folder, gone when the test ends.
class TempFile {
 public:
  // Creates the file empty, so the later open with status unknown finds an existing file.
  TempFile() { WriteBytes(name_, ""); }
  const std::string& name() const { return name_; }
  std::string Contents() const { return ReadBytes(name_); }

 private:
  ScratchDir dir_;
  // This relies on dir_ being declared before name_, so the folder exists when the name is built
  // from it.
  std::string name_ = dir_ / "report.txt";
};

// Realisations whose rates are given and whose years 1..flows.size() have,
// year by year, the flows mean + a and mean - a in turn.
struct Year {
  float mean;
  float a;
};
Outcomes MakeOutcomes(const std::vector<float>& rates,
                      std::initializer_list<Year> years) {
  const auto nreal = static_cast<int32_t>(rates.size());
  Outcomes outcomes(nreal);
  for (int32_t k = 1; k <= nreal; ++k) {
    outcomes.irr(k) = rates[k - 1];
    if (rates[k - 1] <= outcomes.irrmin) outcomes.irrmin = rates[k - 1];
    if (rates[k - 1] >= outcomes.irrmax) outcomes.irrmax = rates[k - 1];
    // All 60 years are zeroed first, so any year past the ones given has a flow of zero.
    for (int i = 1; i <= 60; ++i) outcomes.cfs(i, k) = 0.0f;
    int i = 1;
    for (const Year& year : years) {
      // Odd realisations get mean + a and even ones get mean - a. With an even count the mean is
      // exact, and the sample deviation is a times sqrt(n / (n - 1)). For 20 realisations, a =
      // 1.462 gives 1.462 × 1.026 ≈ 1.50.
      outcomes.cfs(i++, k) =
          k % 2 == 1 ? year.mean + year.a : year.mean - year.a;
    }
  }
  return outcomes;
}

// With five classes over 0.05 to 0.25, each class is 0.04 wide, with mids 0.07 to 0.23. The counts
// are 1, 3, 8, 5 and 3. The exceedance after a class is 1 - cumulative / 20, for example 1 - 12 /
// 20 = 0.400. Bars scale to 58 for the largest count and are truncated, so 5 gives 58 × 5 / 8 =
// 36.25 and becomes 36.
const std::vector<float> kTwentyRates = {0.05f,  0.10f,  0.115f, 0.125f, 0.135f,
                                         0.14f,  0.145f, 0.15f,  0.155f, 0.16f,
                                         0.162f, 0.168f, 0.175f, 0.18f,  0.19f,
                                         0.2f,   0.205f, 0.22f,  0.235f, 0.25f};

// Twenty realisations over three years: means -12.34, -40.10 and 11.00
// (8.25 once a quarter is deducted), spreads about 1.50, 5.20 and 2.10.
Outcomes TwentyRealisations() {
  return MakeOutcomes(kTwentyRates,
                      {{-12.34f, 1.462f}, {-40.10f, 5.068f}, {11.0f, 2.047f}});
}

Project TwentyRealisationProject() {
  Project project;
  project.nreal = 20;
  project.nclass = 5;
  project.deduct = 0.25f;
  return project;
}

TEST(ReportTest, HeadingOnBothChannels) {
  TempFile file;
  StringSource in("");
  StringSink out, err;
  {
    Io io(in, out, err, /*terminal=*/false);
    io.Open(2, file.name(), OpenStatus::kUnknown, 111);
    WriteReportHeading(io);
    io.Close(2, 470);
  }
  const std::string heading = "\r\n Results (3% decline assumed) :\r\n" + kRule;
  EXPECT_EQ(out.data(), heading);
  EXPECT_EQ(file.Contents(), heading);
  EXPECT_EQ(err.data(), "");
}

TEST(ReportTest, WellRecordsOnBothChannels) {
  struct Case {
    WellField field;
    const char* records;
  };
  const Case cases[] = {
      {{.nprod = 1, .totmw = 15.0f, .brine = 90.0f, .ninj = 3, .totinj = 90.0f},
       "  1 production wells    15.0 MW    90.0 t/h brine\r\n"
       "  3 reinjection wells for    90.0 t/h brine\r\n"},
      {{.nprod = 3, .totmw = 15.0f, .brine = 30.0f, .ninj = 3, .totinj = 30.0f},
       "  3 production wells    15.0 MW    30.0 t/h brine\r\n"
       "  3 reinjection wells for    30.0 t/h brine\r\n"},
  };
  for (const Case& c : cases) {
    TempFile file;
    StringSource in("");
    StringSink out, err;
    {
      Io io(in, out, err, /*terminal=*/false);
      io.Open(kReportFileUnit, file.name(), OpenStatus::kUnknown, 111);
      WriteProductionWells(c.field, io);
      WriteReinjectionWells(c.field, io);
      io.Close(kReportFileUnit, 470);
    }
    EXPECT_EQ(out.data(), c.records);
    EXPECT_EQ(file.Contents(), c.records);
    EXPECT_EQ(err.data(), "");
  }
}

TEST(ReportTest, ThreeYearReportOnBothChannels) {
  TempFile file;
  StringSource in("");
  StringSink out, err;
  const Project project = TwentyRealisationProject();
  const Outcomes outcomes = TwentyRealisations();
  {
    Io io(in, out, err, /*terminal=*/false);
    io.Open(2, file.name(), OpenStatus::kUnknown, 111);
    WriteReportHeading(io);
    // The well records come from the field sizing, between the heading and
    // the results; written here so that both copies are complete.
    const char kProduction[] =
        "(I3,\" production wells \",F7.1,\" MW \",F7.1,\" t/h brine\")";
    const char kReinjection[] =
        "(I3,\" reinjection wells for \",F7.1,\" t/h brine\")";
    // The well records use the report's own statement lines, on unit 6 for the console and unit 2
    // for the file.
    io.WriteFormatted(6, 132, kProduction, {5, 62.3f, 512.4f});
    io.WriteFormatted(2, 134, kProduction, {5, 62.3f, 512.4f});
    io.WriteFormatted(6, 145, kReinjection, {3, 600.0f});
    io.WriteFormatted(2, 147, kReinjection, {3, 600.0f});
    // The expected text shows tcom = 1.5 giving commissioning in year 3, with make-up years 10 and
    // 18. Across the three tests, the make-up years fall 7 and 15 years after the commissioning
    // year.
    WriteResults(ComputeReportFigures(project, outcomes.table(), /*nyear=*/3,
                                      /*tcom=*/1.5f,
                                      /*nmakeup=*/2),
                 io);
    io.Close(2, 470);
  }

  const std::string heading =
      "\r\n"
      " Results (3% decline assumed) :\r\n" +
      kRule +
      "  5 production wells    62.3 MW   512.4 t/h brine\r\n"
      "  3 reinjection wells for   600.0 t/h brine\r\n"
      "\r\n"
      " Cash flow million USD as a function of year : \r\n";
  const std::string histogram =
      kRule + ClassLine("  0.070     1  0.950 *******") +
      ClassLine("  0.110     3  0.800 *********************") +
      ClassLine(
          "  0.150     8  0.400 "
          "**********************************************************") +
      ClassLine("  0.190     5  0.150 ************************************") +
      ClassLine("  0.230     3  0.000 *********************") + kRule +
      " IRR: pesimistic(P90),conservative(P50),speculative(P10) :\r\n"
      "   0.083   0.140   0.203\r\n";

  EXPECT_EQ(
      out.data(),
      heading +
          " 1  -12.34 \xF1     1.50\r\n"
          " 2  -40.10 \xF1     5.20\r\n"
          " 3    8.25 \xF1     2.10\r\n"
          "\r\n"
          " Commisioning in the 3 th year\r\n"
          " Make up wells in the 10 th and  18 th year ( 2 )\r\n"
          "\r\n"
          " IRR : \r\n"
          " Mid.,freq.,cumm.prob., histogram normalized to max freq.\r\n" +
          histogram);
  EXPECT_EQ(
      file.Contents(),
      heading +
          " 1  -12.34 +/-     1.50\r\n"
          " 2  -40.10 +/-     5.20\r\n"
          " 3    8.25 +/-     2.10\r\n"
          "\r\n"
          " Commisioning in the 3 th year\r\n"
          " Make up wells in  10 th and  18 th year ( 2  wells)\r\n"
          "\r\n"
          " Mid.,freq.,cumm.prob., histogram normalized to max freq.\r\n" +
          histogram);
  EXPECT_EQ(err.data(), "");
}

TEST(ReportTest, SingleRealisationHasNoSpreadAndOneClass) {
  StringSource in("");
  StringSink out, err;
  TempFile file;
  Project project;
  project.nreal = 1;
  project.nclass = 3;
  project.deduct = 0.25f;
  // A single realisation has flow 4.5 + (-0.5) = 4.0. With a quarter deducted that is 3.00. Its
  // spread is NaN, since there is only one value.
  const Outcomes outcomes = MakeOutcomes({0.1f}, {{4.5f, -0.5f}});
  {
    Io io(in, out, err, /*terminal=*/false);
    io.Open(2, file.name(), OpenStatus::kUnknown, 111);
    WriteResults(ComputeReportFigures(project, outcomes.table(), /*nyear=*/1,
                                      /*tcom=*/0.25f,
                                      /*nmakeup=*/0),
                 io);
    io.Close(2, 470);
  }
  EXPECT_EQ(out.data(),
            "\r\n"
            " Cash flow million USD as a function of year : \r\n"
            " 1    3.00 \xF1      NaN\r\n"
            "\r\n"
            " Commisioning in the 2 th year\r\n"
            " Make up wells in the 9 th and  17 th year ( 0 )\r\n"
            "\r\n"
            " IRR : \r\n"
            " Mid.,freq.,cumm.prob., histogram normalized to max freq.\r\n" +
                kRule +
                ClassLine("  0.100     1  0.000 " + std::string(58, '*')) +
                ClassLine("  0.100     0  0.000 ") +
                ClassLine("  0.100     0  0.000 ") + kRule +
                " IRR: pesimistic(P90),conservative(P50),speculative(P10) :\r\n"
                "   0.100   0.100   0.100\r\n");
  EXPECT_NE(file.Contents().find(" 1    3.00 +/-      NaN\r\n"),
            std::string::npos);
}

TEST(ReportTest, NoYearsAndNegativeSummaryYears) {
  StringSource in("");
  StringSink out, err;
  TempFile file;
  const Project project = TwentyRealisationProject();
  const Outcomes outcomes = TwentyRealisations();
  {
    Io io(in, out, err, /*terminal=*/false);
    io.Open(2, file.name(), OpenStatus::kUnknown, 111);
    // With nyear = 0 the heading of the yearly cash flow is still written, but no year records
    // follow. A negative tcom and nmakeup are printed as they come.
    WriteResults(ComputeReportFigures(project, outcomes.table(), /*nyear=*/0,
                                      /*tcom=*/-10.5f,
                                      /*nmakeup=*/-1),
                 io);
    io.Close(2, 470);
  }
  const std::string console_start =
      "\r\n"
      " Cash flow million USD as a function of year : \r\n"
      "\r\n"
      " Commisioning in the -8 th year\r\n"
      " Make up wells in the -1 th and  7 th year ( -1 )\r\n"
      "\r\n"
      " IRR : \r\n";
  const std::string file_start =
      "\r\n"
      " Cash flow million USD as a function of year : \r\n"
      "\r\n"
      " Commisioning in the -8 th year\r\n"
      " Make up wells in  -1 th and  7 th year ( -1  wells)\r\n"
      "\r\n"
      " Mid.,";
  EXPECT_EQ(out.data().substr(0, console_start.size()), console_start);
  EXPECT_EQ(file.Contents().substr(0, file_start.size()), file_start);
}

// A console that takes `accepted` records and refuses the next.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(int accepted) : accepted_(accepted) {}
  int Write(const char*, size_t) override {
    // Each call to Write counts as one record. The first `accepted` calls return 0, and every call
    // after that returns a nonzero error.
    return accepted_-- > 0 ? 0 : 5;  // EIO
  }

 private:
  int accepted_;
};

TEST(ReportTest, FailedConsoleWriteNamesItsStatementLine) {
  struct Case {
    int accepted;  // console records written before the one that fails
    int line;
  };
  const Case cases[] = {
      {0, 357},  {1, 358},  {2, 369},  {4, 369},  {5, 373},  {6, 375},
      {7, 376},  {8, 407},  {9, 408},  {10, 409}, {11, 412}, {12, 431},
      {16, 431}, {17, 434}, {18, 466}, {19, 467},
  };
  const Project project = TwentyRealisationProject();
  const Outcomes outcomes = TwentyRealisations();
  for (const Case& c : cases) {
    TempFile file;
    StringSource in("");
    FailingSink out(c.accepted);
    StringSink err;
    Io io(in, out, err, /*terminal=*/false);
    io.Open(2, file.name(), OpenStatus::kUnknown, 111);
    try {
      WriteResults(ComputeReportFigures(project, outcomes.table(), 3, 1.5f, 2),
                   io);
      ADD_FAILURE() << "no failure after " << c.accepted << " records";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
      EXPECT_EQ(end.locus().line, c.line) << "after " << c.accepted;
      // Unit 6 is the console.
      EXPECT_EQ(end.locus().unit, 6);
    }
    // Closed after the throw, so the next case starts with a fresh Io and file.
    io.Close(2, 470);
  }
}

TEST(ReportTest, FailedFileWriteNamesItsStatementLine) {
  const Project project = TwentyRealisationProject();
  const Outcomes outcomes = TwentyRealisations();
  struct Case {
    bool heading;
    int line;
  };
  for (const Case c : {Case{true, 116}, Case{false, 359}}) {
    TempFile file;
    ASSERT_EQ(::chmod(file.name().c_str(), 0444), 0);
    StringSource in("");
    StringSink out, err;
    Io io(in, out, err, /*terminal=*/false);
    io.Open(2, file.name(), OpenStatus::kUnknown, 111);
    try {
      if (c.heading) {
        WriteReportHeading(io);
      } else {
        WriteResults(
            ComputeReportFigures(project, outcomes.table(), 3, 1.5f, 2), io);
      }
      ADD_FAILURE() << "a read-only report file took a record";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.locus().line, c.line);
      EXPECT_EQ(end.locus().unit, 2);
    }
  }
}

}  // namespace
}  // namespace kestrune
