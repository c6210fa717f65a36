// Scripted runs checked against the dialogue and against their own report:
// the report file is the dialogue's to the byte, the data files agree with
// the report to its printed digits, and the progress line shows only on a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "project_files.h"
#include "results/statistics.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using e2e::CopyProject;
using e2e::RunProgram;
using e2e::RunResult;
using e2e::SplitLines;

const fs::path kCases = KESTRUNE_CASES_DIR;
const fs::path& kExample = e2e::kExampleProject;

TEST(ScriptedRunTest, ReportFileIsTheDialoguesReport) {
  struct Case {
    fs::path project;
    int seed;
    int status;  // of the scripted run; the dialogue's is 0
  } cases[] = {
      {kExample, 42, 0},
      {kExample, -7, 0},
      {kCases / "one-realisation/input/one.dat", 9, 0},
      {kCases / "sixty-years/input/long.dat", 4, 0},
      {kCases / "too-many-bisections/input/acc.dat", 8, 0},
      {kCases / "not-feasible-equal-ends/input/eq.dat", 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project.string() + " " + std::to_string(c.seed));
    const ScratchDir work;
    CopyProject(c.project, work.path(), "p.dat");
    // Enough lines for every pause and the final prompt.
    WriteBytes(work / "answers",
               std::to_string(c.seed) + "\np.dat\ndialogue.txt\n\n\n\n\n\n");
    RunResult dialogue = RunProgram(work.path(), work / "answers");
    EXPECT_EQ(dialogue.status, 0);
    WriteBytes(work / "empty", "");
    RunResult scripted = RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                                    {"--seed", std::to_string(c.seed),
                                     "--report", "scripted.txt", "p.dat"});
    EXPECT_EQ(scripted.status, c.status) << scripted.err;
    std::string report = ReadBytes(work / "dialogue.txt");
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(ReadBytes(work / "scripted.txt"), report);
    // Standard output holds the same records as plain lines, then, for a
    // completed run, a line of the headline rates of return, two of the
    // decision figures and one on the precision of P50.
    std::string lines;
    for (char ch : report) {
      if (ch != '\r') lines += ch;
    }
    ASSERT_GE(scripted.out.size(), lines.size());
    EXPECT_EQ(scripted.out.substr(0, lines.size()), lines);
    std::string after = scripted.out.substr(lines.size());
    if (c.status == 0) {
      EXPECT_EQ(after.rfind("Rate of return, sample quantiles of ", 0), 0u)
          << after;
      std::vector<std::string> summary = SplitLines(after);
      ASSERT_EQ(summary.size(), 4u) << after;
      EXPECT_EQ(summary[1].rfind("NPV at 10 %: P50 ", 0), 0u) << summary[1];
      EXPECT_EQ(summary[2].rfind("P(rate of return < 10 %) = ", 0), 0u)
          << summary[2];
      EXPECT_TRUE(summary[3].rfind("P50 ", 0) == 0 ||
                  summary[3].rfind("With ", 0) == 0)
          << summary[3];
    } else {
      EXPECT_EQ(after, "");
    }
  }
}

// Pinned to one processor, the program runs on one thread and gives the
// very same results.
TEST(ScriptedRunTest, PinnedToOneProcessor) {
  const ScratchDir work;
  CopyProject(kExample, work.path(), "p.dat", 3000);
  WriteBytes(work / "empty", "");
  const std::vector<std::string> args = {"--seed", "5", "--json", "-", "p.dat"};
  RunResult pinned =
      RunProgram(work.path(), work / "empty", RLIM_INFINITY, args, 0);
  RunResult free = RunProgram(work.path(), work / "empty", RLIM_INFINITY, args);
  EXPECT_EQ(pinned.status, 0) << pinned.err;
  EXPECT_EQ(pinned.out, free.out);
  EXPECT_NE(pinned.out.find("\"realisations\": 3000"), std::string::npos);
}

// The report's field on a line, blanks trimmed.
std::string Field(const std::string& line, size_t from, size_t width) {
  std::string field = line.substr(from, width);
  field.erase(0, field.find_first_not_of(' '));
  return field;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

TEST(ScriptedRunTest, DataFilesAgreeWithTheReport) {
  const ScratchDir work;
  const int nreal = 700;
  CopyProject(kExample, work.path(), "p.dat", nreal);
  WriteBytes(work / "empty", "");
  RunResult run =
      RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                 {"--seed", "11", "--quiet", "--report", "r.txt", "--csv",
                  "rows.csv", "--json", "out.json", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::vector<std::string> report = SplitLines(ReadBytes(work / "r.txt"));
  nlohmann::json json = nlohmann::json::parse(ReadBytes(work / "out.json"));

  // Yearly means and spreads: the report's own to its two decimals, and
  // the exact ones within a unit of those decimals (the report sums in
  // single precision).
  size_t first_year = 0;
  while (report[first_year].find("Cash flow") == std::string::npos) {
    ++first_year;
  }
  ++first_year;
  const nlohmann::json& years = json["cash_flow_musd"];
  ASSERT_GT(years.size(), 30u);
  size_t report_years = 0;
  for (size_t i = 0; i < years.size(); ++i) {
    if (!years[i].contains("report")) continue;
    ++report_years;
    const std::string& line = report[first_year + i];
    SCOPED_TRACE(line);
    EXPECT_EQ(std::stoi(line.substr(0, 2)), years[i]["year"].get<int>());
    const nlohmann::json& own = years[i]["report"];
    EXPECT_EQ(Field(line, 2, 8), Fixed(own["mean"].get<float>(), 2));
    EXPECT_EQ(Field(line, 15, 8), Fixed(own["spread"].get<float>(), 2));
    EXPECT_NEAR(years[i]["mean"].get<double>(), own["mean"].get<double>(),
                0.01);
    EXPECT_NEAR(years[i]["spread"].get<double>(), own["spread"].get<double>(),
                0.01);
  }
  EXPECT_EQ(first_year + report_years + 1,
            static_cast<size_t>(std::find_if(report.begin(), report.end(),
                                             [](const std::string& l) {
                                               return l.find("Commisioning") !=
                                                      std::string::npos;
                                             }) -
                                report.begin()));
  // The report's thresholds, to three decimals.
  const std::string& thresholds = report.back();
  const nlohmann::json& rates = json["rate_of_return"]["report"];
  EXPECT_EQ(Field(thresholds, 0, 8), Fixed(rates["p90"].get<float>(), 3));
  EXPECT_EQ(Field(thresholds, 8, 8), Fixed(rates["p50"].get<float>(), 3));
  EXPECT_EQ(Field(thresholds, 16, 8), Fixed(rates["p10"].get<float>(), 3));
  EXPECT_EQ(json["realisations"].get<int>(), nreal);
  EXPECT_EQ(json["seed"].get<int>(), 11);

  // One row per realisation, in order; the rates, counted into the
  // report's classes, give the report's counts.
  std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
  ASSERT_EQ(rows.size(), static_cast<size_t>(nreal) + 1);
  EXPECT_EQ(rows[0].rfind("realisation,rate_of_return_per_year,"
                          "commissioning_time_years,make_up_wells,years,"
                          "npv_musd,levelised_cost_usd_per_kwh,payback_years,"
                          "discounted_payback_years,energy_mwh,year_1_musd,",
                          0),
            0u);
  std::vector<float> irr;
  for (size_t k = 1; k < rows.size(); ++k) {
    std::istringstream row(rows[k]);
    std::string number, rate;
    std::getline(row, number, ',');
    std::getline(row, rate, ',');
    EXPECT_EQ(number, std::to_string(k));
    irr.push_back(std::strtof(rate.c_str(), nullptr));
  }
  const nlohmann::json& histogram = json["histogram"];
  Histogram h = BuildHistogram(irr, histogram["lowest_rate"].get<float>(),
                               histogram["highest_rate"].get<float>(),
                               json["classes"].get<int>());
  size_t first_class = 0;
  while (report[first_class].find("Mid.,freq.") == std::string::npos) {
    ++first_class;
  }
  first_class += 2;  // the rule line
  for (size_t j = 0; j < h.freq.size(); ++j) {
    const std::string& line = report[first_class + j];
    SCOPED_TRACE(line);
    EXPECT_EQ(std::stoi(line.substr(7, 6)), h.freq[j]);
    EXPECT_EQ(histogram["classes"][j]["count"].get<int>(), h.freq[j]);
  }
}

// A new project runs; a project written by set runs as the same project
// edited by hand.
TEST(ProjectCommandsTest, NewAndChangedProjectsRun) {
  const ScratchDir work;
  WriteBytes(work / "empty", "");
  RunResult made = RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                              {"new", "new.dat"});
  ASSERT_EQ(made.status, 0) << made.err;
  RunResult run = RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                             {"--seed", "1", "--quiet", "new.dat"});
  EXPECT_EQ(run.status, 0);
  // Standard error holds at most warnings of draws outside a quantity's
  // physical range (a rare make-up well of negative output).
  for (const std::string& line : SplitLines(run.err)) {
    EXPECT_NE(line.find("outside its physical range"), std::string::npos)
        << line;
  }

  CopyProject(kExample, work.path(), "p.dat", 200);
  RunResult set = RunProgram(
      work.path(), work / "empty", RLIM_INFINITY,
      {"set", "p.dat", "life=25", "price=0.045,0.05,0.065", "-o", "q.dat"});
  ASSERT_EQ(set.status, 0) << set.err;
  std::string text = ReadBytes(work / "p.dat");
  text.replace(text.find("\n30\n") + 1, 2, "25");
  text.replace(text.find("0.04 0.05 0.06"), 14, "0.045 0.05 0.065");
  WriteBytes(work / "r.dat", text);
  EXPECT_EQ(ReadBytes(work / "q.dat"), text);
  RunResult changed = RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                                 {"--seed", "3", "q.dat"});
  RunResult edited = RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                                {"--seed", "3", "r.dat"});
  EXPECT_EQ(changed.status, 0);
  EXPECT_NE(changed.out.find("IRR"), std::string::npos);
  EXPECT_EQ(changed.out, edited.out);
}

// Runs the program with standard error on a pseudo-terminal and standard
// output into `out_file`; returns what the terminal received.
std::string RunOnTerminal(const fs::path& work, const fs::path& stdin_path,
                          const fs::path& out_file,
                          const std::vector<std::string>& args, int* status) {
  termios mode{};
  ::cfmakeraw(&mode);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, &mode, nullptr);
  if (pid == 0) {
    int in = ::open(stdin_path.c_str(), O_RDONLY);
    int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::chdir(work.c_str()) != 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::alarm(120);
    e2e::ExecProgram(args);
  }
  std::string terminal = e2e::ReadTerminal(master);
  *status = e2e::ExitStatusOf(pid);
  return terminal;
}

// A run long enough (well over a second) to show the progress line.
constexpr int kLongRun = 1000000;

TEST(TerminalProgressTest, ShownOnATerminalOnlyAndErasedAtTheEnd) {
  const ScratchDir work;
  CopyProject(kExample, work.path(), "p.dat", kLongRun);
  WriteBytes(work / "empty", "");
  const std::vector<std::string> args = {"--threads", "1", "p.dat"};
  int status = -1;
  std::string terminal =
      RunOnTerminal(work.path(), work / "empty", work / "out", args, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(terminal.find("\rof"), 0u);
  EXPECT_NE(terminal.find(" of 1,000,000 realisations ("), std::string::npos)
      << terminal;
  EXPECT_NE(terminal.find(" a second, "), std::string::npos);
  // Erased before anything else is written there (the warnings on draws
  // outside their physical range, which a pipe gets alike): nothing of it
  // is left on a line.
  RunResult piped =
      RunProgram(work.path(), work / "empty", RLIM_INFINITY, args);
  EXPECT_EQ(piped.status, 0);
  const size_t erased = terminal.rfind("\r\x1b[K");
  ASSERT_NE(erased, std::string::npos);
  EXPECT_EQ(terminal.substr(erased + 4), piped.err);
  EXPECT_EQ(terminal.find('\n'), erased + 4 + piped.err.find('\n'));
  for (const std::string& line : SplitLines(piped.err)) {
    EXPECT_NE(line.find(" drew a value outside its physical range "),
              std::string::npos)
        << line;
  }

  // Standard output is what it is without a terminal, and with standard
  // error on a pipe no progress is shown there.
  EXPECT_EQ(piped.err.find('\r'), std::string::npos);
  EXPECT_EQ(ReadBytes(work / "out"), piped.out);
}

TEST(TerminalProgressTest, DialogueShowsItWithoutChangingItsBytes) {
  const ScratchDir work;
  CopyProject(kExample, work.path(), "p.dat", kLongRun);
  WriteBytes(work / "answers", "5\np.dat\nr.txt\n\n");
  int status = -1;
  std::string terminal =
      RunOnTerminal(work.path(), work / "answers", work / "out", {}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(terminal.find(" of 1,000,000 realisations ("), std::string::npos);
  EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\x1b[K");
  std::string report = ReadBytes(work / "r.txt");

  RunResult piped = RunProgram(work.path(), work / "answers");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(ReadBytes(work / "out"), piped.out);
  EXPECT_EQ(ReadBytes(work / "r.txt"), report);
}

// Values changed on the command line give the run of the file edited by
// hand; the outputs say what was changed.
TEST(ProjectCommandsTest, SetOnTheCommandLineIsTheEditedFile) {
  const ScratchDir work;
  WriteBytes(work / "empty", "");
  CopyProject(kExample, work.path(), "p.dat", 300);
  std::string text = ReadBytes(work / "p.dat");
  text.replace(text.find("0.04 0.05 0.06"), 14, "0.045 0.05 0.065");
  text.replace(text.find("\n30\n") + 1, 2, "25");
  WriteBytes(work / "edited.dat", text);
  RunResult changed =
      RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                 {"--seed", "4", "--set", "price=0.045,0.05,0.065", "--set",
                  "life=25", "--json", "changed.json", "p.dat"});
  RunResult edited =
      RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                 {"--seed", "4", "--json", "edited.json", "edited.dat"});
  ASSERT_EQ(changed.status, 0) << changed.err;
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(changed.out, edited.out);
  nlohmann::json a = nlohmann::json::parse(ReadBytes(work / "changed.json"));
  nlohmann::json b = nlohmann::json::parse(ReadBytes(work / "edited.json"));
  EXPECT_EQ(a["inputs"]["quantities"], b["inputs"]["quantities"]);
  // The changes in the order given.
  EXPECT_EQ(a["inputs"]["changes"], nlohmann::json::parse(R"([
              {"name": "price", "before": "0.04 0.05 0.06",
               "after": "0.045 0.05 0.065"},
              {"name": "life", "before": "30", "after": "25"}])"));
  EXPECT_EQ(b["inputs"]["changes"], nlohmann::json::array());
  for (const char* key : {"rate_of_return", "cash_flow_musd", "metrics"}) {
    EXPECT_EQ(a[key], b[key]) << key;
  }
  EXPECT_EQ(a["inputs"]["title"],
            "Example project: 55 MW single-flash geothermal power plant");

  // A bad change is a usage error, and nothing runs.
  RunResult bad = RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                             {"--set", "pricey=1", "p.dat"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
}

// The base case: every triple at its mean, every realisation the same.
TEST(ProjectCommandsTest, DeterministicRunHasOneRate) {
  const ScratchDir work;
  WriteBytes(work / "empty", "");
  CopyProject(kExample, work.path(), "p.dat", 50);
  RunResult run =
      RunProgram(work.path(), work / "empty", RLIM_INFINITY,
                 {"--deterministic", "--quiet", "--csv", "rows.csv", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
  ASSERT_EQ(rows.size(), 51u);
  const std::string first = e2e::Fields(rows[1])[1];
  for (size_t k = 2; k < rows.size(); ++k) {
    EXPECT_EQ(e2e::Fields(rows[k])[1], first) << k;
  }
}

}  // namespace
}  // namespace kestrune
