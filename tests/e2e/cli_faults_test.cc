// Scripted runs at the edges of the command line and of the machine: the
// options' values, names that are not UTF-8, a project that is not a
// regular file, threads and storage the system refuses, a refused standard
// output, and the JSON's numbers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "scripted_testutil.h"

namespace kestrune::e2e {
namespace {

class CliFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyProject(kExampleProject, work_.path(), "p.dat", 40);
  }
  RunResult Run(const std::vector<std::string>& args,
                const ChildSetup& setup = {}, const fs::path& in = {}) {
    return RunScriptedProgram(work_.path(), args, setup, in);
  }

  const ScratchDir work_;
};

TEST_F(CliFaults, BadValuesAreUsageErrorsThatCreateNothing) {
  WriteBytes(work_ / "A.dat", "project A\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;  // without "kestrune: " and " (see kestrune --help)"
  } cases[] = {
      {{"--csv", "", "p.dat"}, "--csv: empty value"},
      {{"--json=", "A.dat", "p.dat"}, "--json: empty value"},
      {{"--report=", "p.dat"}, "--report: empty value"},
      {{"--json", "--csv", "x", "p.dat"},
       "--json: --csv looks like an option, not a file name (write ./--csv "
       "for a file of that name)"},
      {{"--seed", "--quiet", "p.dat"},
       "--seed: --quiet looks like an option, not a value"},
      {{"--seed", "99999999999999999999", "p.dat"},
       "--seed: 99999999999999999999 is outside -2147483647 to 2147483647"},
      {{"--seed", "-2147483648", "p.dat"},
       "--seed: -2147483648 is outside -2147483647 to 2147483647"},
      {{"--seed", "0x10", "p.dat"}, "--seed: 0x10 is not a whole number"},
      {{"--threads", "1025", "p.dat"}, "--threads: 1025 is outside 1 to 1024"},
      {{"--threads", "1073741823", "p.dat"},
       "--threads: 1073741823 is outside 1 to 1024"},
      {{"--threads", "10000000", "p.dat"},
       "--threads: 10000000 is outside 1 to 1024"},
      {{"--threads", "0", "p.dat"}, "--threads: 0 is outside 1 to 1024"},
  };
  const std::string before = Snapshot(work_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    RunResult run = Run(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kestrune: " + c.err + " (see kestrune --help)\n");
    EXPECT_EQ(Snapshot(work_.path()), before);
  }
}

TEST_F(CliFaults, SeedsAndCountsAreDecimalAsInTheDialogue) {
  const std::pair<std::string, std::string> same[] = {
      {"010", "10"}, {"08", "8"}, {"+5", "5"}, {"-0042", "-42"}};
  for (const auto& [typed, plain] : same) {
    SCOPED_TRACE(typed);
    RunResult a = Run({"--seed", typed, "--threads", "02", "p.dat"});
    RunResult b = Run({"--seed", plain, "p.dat"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
  }
  RunResult json = Run({"--seed", "010", "--json", "-", "p.dat"});
  EXPECT_NE(json.out.find("\"seed\": 10,"), std::string::npos);
}

TEST_F(CliFaults, NamesThatAreNotUtf8AreWrittenWithReplacementCharacters) {
  const std::string folder = "M\xfcller";
  fs::create_directory(work_ / folder);
  CopyProject(kExampleProject, work_ / folder, "P.dat", 40);
  RunResult run = Run({"-q", "--json", "j.json", "--html", "h.html", "--csv",
                       "c.csv", folder + "/P.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string json = ReadBytes(work_ / "j.json");
  EXPECT_NE(json.find("\"project\": \"M\xEF\xBF\xBDller/P.dat\""),
            std::string::npos);
  EXPECT_TRUE(nlohmann::json::accept(json));
  EXPECT_GT(fs::file_size(work_ / "h.html"), 0u);
  EXPECT_GT(fs::file_size(work_ / "c.csv"), 0u);
}

// Every command reads its project file alike: a FIFO is refused at once,
// before anything waits for a writer that never comes.
TEST_F(CliFaults, AProjectThatIsNotARegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((work_ / "fifo.dat").c_str(), 0644), 0);
  const std::string refused =
      "cannot read project file fifo.dat: not a regular file\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"fifo.dat"}, "kestrune: " + refused},
      {{"check", "fifo.dat"}, "kestrune: " + refused},
      {{"describe", "fifo.dat"}, "kestrune: " + refused},
      {{"describe", "--json", "fifo.dat"}, "kestrune: " + refused},
      {{"set", "fifo.dat", "life=25", "-o", "q.dat"}, "kestrune: " + refused},
      {{"compare", "p.dat", "fifo.dat"},
       "kestrune: alternative fifo (fifo.dat): " + refused},
  };
  const std::string before = Snapshot(work_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    // Nobody writes to the FIFO: a command that read it would wait for
    // ever, and the alarm would end it.
    RunResult fifo = Run(c.args, [] { ::alarm(20); });
    EXPECT_EQ(fifo.status, 3);
    EXPECT_EQ(fifo.out, "");
    EXPECT_EQ(fifo.err, c.err);
    EXPECT_EQ(Snapshot(work_.path()), before);
  }
  // A link to a regular file is that file.
  ASSERT_EQ(::symlink("p.dat", (work_ / "link.dat").c_str()), 0);
  EXPECT_EQ(Run({"-q", "link.dat"}).status, 0);
  EXPECT_EQ(Run({"check", "link.dat"}).status, 0);
}

// A project file is at most a mebibyte, from a file or standard input, for
// every command: a larger one is refused before it is read into memory.
TEST_F(CliFaults, AProjectBeyondTheLimitIsRefused) {
  std::string big = ReadBytes(work_ / "p.dat");
  big += std::string((size_t{1} << 20) + 1 - big.size(), '\n');
  WriteBytes(work_ / "big.dat", big);
  big.pop_back();  // exactly at the limit: read, and run
  WriteBytes(work_ / "limit.dat", big);
  const std::string too_large = "File too large";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"big.dat"},
        {"check", "big.dat"},
        {"describe", "big.dat"},
        {"set", "big.dat", "life=25", "-o", "q.dat"}}) {
    SCOPED_TRACE(args.front());
    RunResult run = Run(args);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "kestrune: cannot read project file big.dat: " +
                           too_large + "\n");
  }
  RunResult piped = Run({"-"}, {}, work_ / "big.dat");
  EXPECT_EQ(piped.status, 3);
  EXPECT_EQ(piped.err,
            "kestrune: cannot read project file -: " + too_large + "\n");
  EXPECT_EQ(Run({"-q", "limit.dat"}).status, 0);
  EXPECT_EQ(Run({"-q", "-"}, {}, work_ / "limit.dat").status, 0);
}

TEST_F(CliFaults, TheProjectMayComeFromStandardInput) {
  RunResult named = Run({"--seed", "3", "--json", "-", "p.dat"});
  RunResult piped =
      Run({"--seed", "3", "--json", "-", "-"}, {}, work_ / "p.dat");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(piped.out.find("\"realisations\"")),
            named.out.substr(named.out.find("\"realisations\"")));
  EXPECT_NE(piped.out.find("\"project\": \"-\""), std::string::npos);
  // An error names the project "-", with its record.
  WriteBytes(work_ / "bad.dat", "title\nlabels\n55 x 48 0.1 0.3\n");
  RunResult bad = Run({"-"}, {}, work_ / "bad.dat");
  EXPECT_EQ(bad.status, 4);
  EXPECT_EQ(bad.err,
            "kestrune: -: record 3: Bad real number in item 2 of list "
            "input\n");
}

// Every number of the JSON is the shortest text that reads back to its
// value: for a single-precision result, the single's shortest decimal.
TEST_F(CliFaults, JsonNumbersAreShortest) {
  CopyProject(kExampleProject, work_.path(), "e.dat");
  RunResult run = Run({"--seed", "1", "--json", "-", "e.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Year 29's mean, 16.3116932f, printed as 16.311693000000002 before.
  EXPECT_NE(run.out.find("\"mean\": 16.311693,\n"), std::string::npos);
  // The significant digits of a number's text.
  auto digits = [](std::string_view text) {
    std::string d;
    for (char ch : text.substr(0, text.find('e'))) {
      if (ch >= '0' && ch <= '9') d += ch;
    }
    d.erase(0, d.find_first_not_of('0'));
    d.erase(d.find_last_not_of('0') + 1);
    return d;
  };
  const std::regex number(R"(: (-?[0-9][0-9.e+-]*))");
  int checked = 0;
  for (std::sregex_iterator it(run.out.begin(), run.out.end(), number), end;
       it != end; ++it) {
    const std::string text = (*it)[1];
    double value = std::strtod(text.c_str(), nullptr);
    if (text.find_first_of(".e") == std::string::npos || value == 0) continue;
    char shortest[64];
    auto result = std::to_chars(shortest, shortest + sizeof shortest, value,
                                std::chars_format::scientific);
    EXPECT_EQ(digits(text),
              digits(std::string_view(
                  shortest, static_cast<size_t>(result.ptr - shortest))))
        << text;
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

// Standard output that refuses the report's lines ends the run with
// status 1 and writes no file; so does help that cannot be shown, and
// whatever a command on a project file prints.
TEST_F(CliFaults, ARefusedStandardOutputIsStatusOne) {
  std::string dev;
  RunResult lines = RunWithOwnDevices(
      work_.path(), {"--json", "j.json", "p.dat"}, &dev, "dev/full");
  if (lines.status == -77) {
    GTEST_SKIP() << "no mount namespace of its own here (not root?): no "
                    "device can be made safely";
  }
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.err,
            "kestrune: cannot write to standard output: No space left on "
            "device\n");
  EXPECT_FALSE(fs::exists(work_ / "j.json"));
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
  RunResult help =
      RunWithOwnDevices(work_.path(), {"--help"}, &dev, "dev/full");
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.err,
            "kestrune: cannot write to standard output: No space left on "
            "device\n");
  // The commands on project files say so too.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"describe", "p.dat"},
        {"check", "p.dat"},
        {"schema"},
        {"describe", "--help"}}) {
    SCOPED_TRACE(args.front());
    RunResult refused = RunWithOwnDevices(work_.path(), args, &dev, "dev/full");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "kestrune: cannot write to standard output: No space left on "
              "device\n");
  }
  // A device as the project is refused too.
  RunResult device = RunWithOwnDevices(work_.path(), {"dev/null"}, &dev);
  EXPECT_EQ(device.status, 3);
  EXPECT_EQ(device.err,
            "kestrune: cannot read project file dev/null: not a regular "
            "file\n");
}

// Under a limit of the address space (not under the sanitizers, whose
// shadow memory needs more).
class AddressSpaceCli : public CliFaults {
 protected:
  void SetUp() override {
#ifdef KESTRUNE_SANITIZED
    GTEST_SKIP() << "a limited address space leaves no room for the "
                    "sanitizer's shadow memory";
#endif
    CliFaults::SetUp();
  }
};

TEST_F(AddressSpaceCli, ARefusedThreadEndsTheRunWithStatusOne) {
  // 1024 stacks of 8 MB do not fit in 1 GB.
  RunResult run = Run({"-q", "--threads", "1024", "--json", "j.json", "p.dat"},
                      Limit(RLIMIT_AS, rlim_t{1} << 30));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kestrune: p.dat: a thread for the realisations could not be "
            "started: Resource temporarily unavailable\n");
  EXPECT_FALSE(fs::exists(work_ / "j.json"));
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
}

TEST_F(AddressSpaceCli, StorageThatGrowsWithTheRunIsRefusedWithStatusOne) {
  // The cash flows of 10^7 realisations (2.4 GB) fit, the drawn quantities
  // kept for the data files (600 MB) do not.
  CopyProject(kExampleProject, work_.path(), "p7.dat", 10000000);
  RunResult run = Run({"-q", "--threads", "1", "--json", "j.json", "p7.dat"},
                      Limit(RLIMIT_AS, rlim_t{2600000} * 1024));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kestrune: p7.dat: storage for the run could not be had: Cannot "
            "allocate memory\n");
  EXPECT_FALSE(fs::exists(work_ / "j.json"));
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
}

// The rows of a million realisations are written as they are made: the
// run fits in what its log takes, far below the text of the rows (about
// 560 MB).
// What that run needs, with room to spare: the cash flows (244 MB) and the
// log (68 MB) of the realisations, their analysis and the program.
constexpr rlim_t kCsvAddressSpace = rlim_t{700} << 20;

TEST_F(AddressSpaceCli, TheCsvNeedsNoRoomOfItsOwn) {
  CopyProject(kExampleProject, work_.path(), "p6.dat", 1000000);
  RunResult run = Run({"-q", "--threads", "1", "--csv", "c.csv", "p6.dat"},
                      Limit(RLIMIT_AS, kCsvAddressSpace));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GT(fs::file_size(work_ / "c.csv"), 500000000u);
}

}  // namespace
}  // namespace kestrune::e2e
