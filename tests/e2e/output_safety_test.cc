// What a scripted run writes, and what it leaves alone: the project file,
// a file named twice, devices, FIFOs, links and modes, interrupted and
// failed runs, concurrent runs, and refusals that must come before the run.
// Devices are made in a mount namespace of the test's own; those cases
// skip themselves where that cannot be had (not root).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scripted_testutil.h"

namespace kestrune::e2e {
namespace {

constexpr char kOld[] = "old content\n";

// Waits until `reached` holds (true), or about `seconds` have passed.
bool WaitUntil(const std::function<bool()>& reached, double seconds = 60) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!reached()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

off_t SizeOf(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Whether process `pid` waits for a file's lock (as /proc/locks shows).
bool WaitsForALock(pid_t pid) {
  std::istringstream locks(ReadBytes("/proc/locks"));
  const std::string owner = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("-> FLOCK") != std::string::npos &&
        line.find(owner) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class OutputSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyProject(kExampleProject, work_.path(), "p.dat", 40);
  }

  RunResult Run(const std::vector<std::string>& args,
                const ChildSetup& setup = {}) {
    return RunScriptedProgram(work_.path(), args, setup);
  }
  // The old content in each of `names`.
  void Old(const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteBytes(work_ / name, kOld);
  }

  const ScratchDir work_;
};

TEST_F(OutputSafety, TheProjectFileIsNeverAnOutput) {
  ASSERT_EQ(::symlink("p.dat", (work_ / "link").c_str()), 0);
  ASSERT_EQ(::link((work_ / "p.dat").c_str(), (work_ / "hard").c_str()), 0);
  const std::vector<std::string> outputs[] = {
      {"--json", "p.dat"},
      {"--csv", "p.dat"},
      {"--html", "p.dat"},
      {"--report", "p.dat"},
      {"--json", "./p.dat"},
      {"--report", "link"},
      {"--csv", "hard"},
      {"--html", "../" + work_.path().filename().string() + "/p.dat"}};
  const std::string before = Snapshot(work_.path());
  for (const auto& output : outputs) {
    SCOPED_TRACE(output[0] + " " + output[1]);
    RunResult run = Run({"-q", output[0], output[1], "p.dat"});
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.err, "kestrune: " + output[0] + " " + output[1] +
                           " names the project file p.dat\n");
    EXPECT_EQ(Snapshot(work_.path()), before);
  }
  // Read from standard input, the project is still the file it came from.
  RunResult piped = RunScriptedProgram(
      work_.path(), {"-q", "--json", "p.dat", "-"}, {}, work_ / "p.dat");
  EXPECT_EQ(piped.status, 6);
  EXPECT_EQ(piped.err, "kestrune: --json p.dat names the project file -\n");
  EXPECT_EQ(Snapshot(work_.path()), before);
}

TEST_F(OutputSafety, OneFileNamedByTwoOutputsIsRefused) {
  ASSERT_EQ(::symlink("o", (work_ / "l").c_str()), 0);
  ASSERT_TRUE(fs::create_directory(work_ / "sub"));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--csv", "o", "--json", "o"}, "--csv o and --json o"},
      {{"--report", "o", "--csv", "o"}, "--csv o and --report o"},
      {{"--json", "o", "--csv", "./o"}, "--csv ./o and --json o"},
      {{"--json", "l", "--html", "o"}, "--json l and --html o"},
      {{"--csv", "sub/../o", "--report", "o"}, "--csv sub/../o and --report o"},
  };
  // A name that is not there yet, and one that is.
  for (bool there : {false, true}) {
    if (there) Old({"o"});
    const std::string before = Snapshot(work_.path());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.err + (there ? ", there" : ", new"));
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-q", "p.dat"});
      RunResult run = Run(args);
      EXPECT_EQ(run.status, 6);
      EXPECT_EQ(run.err, "kestrune: " + c.err + " name the same file\n");
      EXPECT_EQ(Snapshot(work_.path()), before);
    }
  }
}

TEST_F(OutputSafety, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask) {
  Old({"j.json", "c.csv"});
  ::chmod((work_ / "j.json").c_str(), 0600);
  ::chmod((work_ / "c.csv").c_str(), 0664);
  RunResult run = Run(
      {"-q", "--json", "j.json", "--csv", "c.csv", "--html", "h.html", "p.dat"},
      [] { ::umask(027); });
  ASSERT_EQ(run.status, 0) << run.err;
  auto mode = [&](const char* name) {
    struct stat st;
    EXPECT_EQ(::stat((work_ / name).c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("j.json"), 0600u);
  EXPECT_EQ(mode("c.csv"), 0664u);
  EXPECT_EQ(mode("h.html"), 0640u);
  EXPECT_EQ(ReadBytes(work_ / "j.json").substr(0, 1), "{");
}

TEST_F(OutputSafety, LinksAreFollowedAndHardLinksStayLinked) {
  Old({"target.json", "a.csv"});
  ASSERT_EQ(::symlink("target.json", (work_ / "link.json").c_str()), 0);
  ASSERT_EQ(::symlink("made.html", (work_ / "dangling.html").c_str()), 0);
  ASSERT_EQ(::link((work_ / "a.csv").c_str(), (work_ / "b.csv").c_str()), 0);
  RunResult run = Run({"-q", "--json", "link.json", "--html", "dangling.html",
                       "--csv", "b.csv", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fs::read_symlink(work_ / "link.json"), "target.json");
  EXPECT_EQ(fs::read_symlink(work_ / "dangling.html"), "made.html");
  EXPECT_EQ(ReadBytes(work_ / "target.json").substr(0, 1), "{");
  EXPECT_EQ(ReadBytes(work_ / "made.html").substr(0, 15), "<!DOCTYPE html>");
  // The two names of the CSV are still one file, with the new rows.
  EXPECT_TRUE(fs::equivalent(work_ / "a.csv", work_ / "b.csv"));
  EXPECT_EQ(fs::hard_link_count(work_ / "a.csv"), 2u);
  EXPECT_EQ(ReadBytes(work_ / "a.csv").substr(0, 12), "realisation,");
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
}

TEST_F(OutputSafety, AFifoIsWrittenNotReplaced) {
  ASSERT_EQ(::mkfifo((work_ / "fifo").c_str(), 0644), 0);
  // A reader that takes whatever comes through the FIFO.
  pid_t reader = ::fork();
  if (reader == 0) {
    ::alarm(30);
    int fd = ::open((work_ / "fifo").c_str(), O_RDONLY);
    int out = ::open((work_ / "read").c_str(), O_WRONLY | O_CREAT, 0644);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
      if (::write(out, buffer, static_cast<size_t>(n)) != n) _exit(1);
    }
    _exit(0);
  }
  RunResult run = Run({"-q", "--json", "fifo", "p.dat"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ExitStatusOf(reader), 0);
  struct stat st;
  ASSERT_EQ(::lstat((work_ / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  RunResult direct = Run({"-q", "--json", "-", "p.dat"});
  EXPECT_EQ(ReadBytes(work_ / "read"), direct.out);
}

constexpr char kOwnDevices[] =
    "full 666 device 1,7\n"
    "null 666 device 1,3\n"
    "stdout 777 link /proc/self/fd/1\n";

#define SKIP_WITHOUT_NAMESPACE(run)                                       \
  if ((run).status == -77) {                                              \
    GTEST_SKIP() << "no mount namespace of its own here (not root?): no " \
                    "device can be made safely";                          \
  }

// What the run of p.dat (the example project, 40 realisations) says of
// its draws before any output is written.
const std::string kImpossibleDrawsOf40 =
    "kestrune: p.dat: Capacity factor: 2 of 40 realisations drew a value "
    "outside its physical range (0 to 1 fraction); the draws are not "
    "clipped\n"
    "kestrune: p.dat: Output of a make-up well: 1 of 40 realisations drew a "
    "value outside its physical range (at least 0 MW); the draws are not "
    "clipped\n";

TEST_F(OutputSafety, DevicesAndTheStandardOutputLinkStayWhatTheyAre) {
  std::string dev;
  RunResult to_null = RunWithOwnDevices(
      work_.path(), {"-q", "--json", "dev/null", "p.dat"}, &dev);
  SKIP_WITHOUT_NAMESPACE(to_null);
  EXPECT_EQ(to_null.status, 0) << to_null.err;
  EXPECT_EQ(dev, kOwnDevices);

  RunResult to_full = RunWithOwnDevices(
      work_.path(), {"-q", "--json", "dev/full", "p.dat"}, &dev);
  EXPECT_EQ(to_full.status, 6);
  EXPECT_EQ(to_full.err,
            kImpossibleDrawsOf40 +
                "kestrune: cannot write dev/full: No space left on device\n");
  EXPECT_EQ(dev, kOwnDevices);

  // Standard output's own file, through the link: the JSON goes there,
  // and the report's lines do not mix with it.
  RunResult to_stdout =
      RunWithOwnDevices(work_.path(), {"--json", "dev/stdout", "p.dat"}, &dev);
  EXPECT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_EQ(dev, kOwnDevices);
  RunResult direct = Run({"-q", "--json", "-", "p.dat"});
  EXPECT_EQ(to_stdout.out, direct.out);
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
}

TEST_F(OutputSafety, ARefusedOutputLeavesEveryOldFileAsItWas) {
  // The JSON goes to standard output, a full device: the page and the rows
  // written before it must not replace the old ones.
  Old({"h.html", "c.csv"});
  std::string before = Snapshot(work_.path());
  std::string dev;
  RunResult full = RunWithOwnDevices(
      work_.path(),
      {"--html", "h.html", "--csv", "c.csv", "--json", "-", "p.dat"}, &dev,
      "dev/full");
  SKIP_WITHOUT_NAMESPACE(full);
  EXPECT_EQ(full.status, 6);
  EXPECT_EQ(full.err,
            kImpossibleDrawsOf40 +
                "kestrune: cannot write -: No space left on device\n");
  fs::remove(work_ / "dev");
  EXPECT_EQ(Snapshot(work_.path()), before);
}

TEST_F(OutputSafety, AFileBeyondTheSizeLimitIsRefusedAndNothingIsReplaced) {
  // The page (about 130 kB) fits under the limit, the rows (about 630 kB)
  // do not.
  CopyProject(kExampleProject, work_.path(), "p.dat", 1000);
  Old({"h.html", "c.csv", "j.json", "r.txt"});
  const std::string before = Snapshot(work_.path());
  RunResult run = Run({"-q", "--html", "h.html", "--csv", "c.csv", "--json",
                       "j.json", "--report", "r.txt", "p.dat"},
                      Limit(RLIMIT_FSIZE, 200000));
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err,
            "kestrune: p.dat: Capacity factor: 20 of 1000 realisations drew a "
            "value outside its physical range (0 to 1 fraction); the draws "
            "are not clipped\n"
            "kestrune: p.dat: Output of a make-up well: 10 of 1000 "
            "realisations drew a value outside its physical range (at least "
            "0 MW); the draws are not clipped\n"
            "kestrune: cannot write c.csv: File too large\n");
  EXPECT_EQ(Snapshot(work_.path()), before);
}

// The outputs of a run that a signal ends while the realisations run.
class SignalledRun : public OutputSafety,
                     public ::testing::WithParamInterface<int> {};

TEST_P(SignalledRun, LeavesEveryOldFileAndNoTemporaryFile) {
  const int signal_number = GetParam();
  CopyProject(kExampleProject, work_.path(), "p.dat", 2000000);
  Old({"r.txt", "c.csv", "j.json", "h.html"});
  const std::string before = Snapshot(work_.path());
  const ScratchDir capture;
  pid_t pid =
      StartProgram(work_.path(),
                   {"--threads", "1", "--report", "r.txt", "--csv", "c.csv",
                    "--json", "j.json", "--html", "h.html", "p.dat"},
                   capture / "out", capture / "err");
  // The well lines come just before the realisations.
  EXPECT_TRUE(WaitForText(capture / "out", "reinjection wells"));
  ::kill(pid, signal_number);
  EXPECT_EQ(ExitStatusOf(pid), 128 + signal_number);
  EXPECT_EQ(ReadBytes(capture / "err"), "");
  EXPECT_EQ(Snapshot(work_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalledRun,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT));

TEST_F(OutputSafety, APipeClosedEarlyEndsTheRunAsSigpipeDoes) {
  CopyProject(kExampleProject, work_.path(), "p.dat", 3000);
  Old({"j.json"});
  const std::string before = Snapshot(work_.path());
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const ScratchDir capture;
  pid_t pid =
      StartProgram(work_.path(), {"--csv", "-", "--json", "j.json", "p.dat"},
                   capture / "out", capture / "err", {}, {}, ends[1]);
  ::close(ends[1]);
  char head[100];
  EXPECT_EQ(::read(ends[0], head, sizeof head), 100);
  ::close(ends[0]);
  EXPECT_EQ(ExitStatusOf(pid), 141);
  EXPECT_EQ(Snapshot(work_.path()), before);
}

TEST_F(OutputSafety, AnInterruptedRunErasesItsProgressLine) {
  CopyProject(kExampleProject, work_.path(), "p.dat", 2000000);
  termios mode{};
  ::cfmakeraw(&mode);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, &mode, nullptr);
  if (pid == 0) {
    int out = ::open((work_ / "out").c_str(), O_WRONLY | O_CREAT, 0644);
    if (out < 0 || ::chdir(work_.path().c_str()) != 0) _exit(127);
    ::dup2(out, 1);
    ::alarm(120);
    ExecProgram({"--threads", "1", "--csv", "c.csv", "p.dat"});
  }
  // Read until the line shows (after about a second), then interrupt.
  std::string terminal;
  char buffer[4096];
  while (terminal.find(" realisations (") == std::string::npos) {
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    terminal.append(buffer, static_cast<size_t>(got));
  }
  ::kill(pid, SIGINT);
  terminal += ReadTerminal(master);
  EXPECT_EQ(ExitStatusOf(pid), 130);
  ASSERT_GE(terminal.size(), 4u);
  EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\x1b[K");
  EXPECT_NE(terminal.find(" of 2,000,000 realisations ("), std::string::npos);
  EXPECT_FALSE(fs::exists(work_ / "c.csv"));
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
}

TEST_F(OutputSafety, ConcurrentRunsNeverMixAReport) {
  // Two projects whose reports differ in length: a report written over a
  // longer one in place would keep the other's tail.
  CopyProject(kExampleProject, work_.path(), "a.dat", 300, 30);
  CopyProject(kExampleProject, work_.path(), "b.dat", 300, 5);
  std::string reports[2];
  for (int i = 0; i < 2; ++i) {
    const std::string project = i == 0 ? "a.dat" : "b.dat";
    RunResult alone = Run({"-q", "--report", project + ".txt", project});
    ASSERT_EQ(alone.status, 0);
    reports[i] = ReadBytes(work_ / (project + ".txt"));
  }
  ASSERT_NE(reports[0].size(), reports[1].size());
  const ScratchDir capture;
  for (int round = 0; round < 16; ++round) {
    pid_t a = StartProgram(work_.path(), {"-q", "--report", "r.txt", "a.dat"},
                           capture / "out", capture / "err");
    pid_t b = StartProgram(work_.path(), {"-q", "--report", "r.txt", "b.dat"},
                           capture / "out", capture / "err");
    EXPECT_EQ(ExitStatusOf(a), 0);
    EXPECT_EQ(ExitStatusOf(b), 0);
    std::string report = ReadBytes(work_ / "r.txt");
    EXPECT_TRUE(report == reports[0] || report == reports[1])
        << "round " << round << ": a mixed report of " << report.size()
        << " bytes";
  }
}

// Many runs, racing each other or a signal: label "long", as they take
// minutes under the sanitizers.
class OutputRaces : public OutputSafety {};

// A file with two hard links, rewritten in place, and a signal at one
// moment or another of the run: both names show the old rows or the new,
// never part of each.
TEST_F(OutputRaces, ASignalNeverLeavesAHardLinkedFileHalfRewritten) {
  CopyProject(kExampleProject, work_.path(), "p.dat", 50000);
  ASSERT_EQ(Run({"--threads", "1", "-q", "--csv", "new.csv", "p.dat"}).status,
            0);
  const std::string fresh = ReadBytes(work_ / "new.csv");
  fs::remove(work_ / "new.csv");
  ASSERT_GT(fresh.size(), 10000000u);  // long enough to copy for a while
  Old({"h.csv"});
  ASSERT_EQ(::link((work_ / "h.csv").c_str(), (work_ / "k.csv").c_str()), 0);
  const ScratchDir capture;
  pid_t pid = -1;
  const off_t old_size = static_cast<off_t>(sizeof kOld - 1);
  auto temporary_written = [&] {
    for (const std::string& name : Debris(work_.path())) {
      if (SizeOf(work_ / name) > 0) return true;
    }
    return false;
  };
  const struct Moment {
    std::string what;
    int signal_number;
    bool locked;  // this test holds the file's lock from before the run
    std::function<bool()> reached;
    std::vector<std::string> after;  // what the file may hold then
  } moments[] = {
      {"waiting for another writer's lock",
       SIGINT,
       true,
       [&] { return WaitsForALock(pid); },
       {kOld}},
      {"while the rows go to the temporary file",
       SIGTERM,
       false,
       temporary_written,
       {kOld, fresh}},
      {"as the copy begins",
       SIGHUP,
       false,
       [&] { return SizeOf(work_ / "h.csv") > old_size; },
       {fresh}},
      {"half way through the copy",
       SIGINT,
       false,
       [&] {
         return SizeOf(work_ / "h.csv") > static_cast<off_t>(fresh.size() / 2);
       },
       {fresh}},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    // The run is stopped as soon as it is seen there, and given the signal
    // if it was still going; one that ended first is run again.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      WriteBytes(work_ / "h.csv", kOld);  // in place: both names
      const int lock = ::open((work_ / "h.csv").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(lock, 0);
      if (m.locked) {
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
      }
      pid = StartProgram(work_.path(),
                         {"--threads", "1", "-q", "--csv", "h.csv", "p.dat"},
                         capture / "out", capture / "err");
      const bool reached = WaitUntil(m.reached);
      ::kill(pid, SIGSTOP);
      int wstatus = 0;
      ASSERT_EQ(::waitpid(pid, &wstatus, WUNTRACED), pid);
      if (WIFSTOPPED(wstatus)) {
        caught = reached;
        ::kill(pid, m.signal_number);
        ::kill(pid, SIGCONT);
        EXPECT_EQ(ExitStatusOf(pid), 128 + m.signal_number);
      }
      ::close(lock);
      ASSERT_TRUE(reached) << "never reached";
      const std::string h = ReadBytes(work_ / "h.csv");
      EXPECT_TRUE(std::find(m.after.begin(), m.after.end(), h) != m.after.end())
          << h.size() << " bytes, " << fresh.size() << " new, "
          << (h.substr(0, 4) == "old " ? "old" : "new") << " start";
      EXPECT_TRUE(ReadBytes(work_ / "k.csv") == h) << "the other name";
      EXPECT_TRUE(fs::equivalent(work_ / "h.csv", work_ / "k.csv"));
      EXPECT_EQ(fs::hard_link_count(work_ / "h.csv"), 2u);
      EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
    }
    EXPECT_TRUE(caught) << "the run ended before this moment 5 times";
  }
}

// A run that finds another writer's lock on a file with several links
// waits for it, then writes the file whole.
TEST_F(OutputSafety, AHardLinkedFileWaitsForAnotherWritersLock) {
  RunResult direct = Run({"-q", "--json", "-", "p.dat"});
  ASSERT_EQ(direct.status, 0);
  Old({"h.json"});
  ASSERT_EQ(::link((work_ / "h.json").c_str(), (work_ / "k.json").c_str()), 0);
  const int lock = ::open((work_ / "h.json").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const ScratchDir capture;
  pid_t pid = StartProgram(work_.path(), {"-q", "--json", "h.json", "p.dat"},
                           capture / "out", capture / "err");
  EXPECT_TRUE(WaitUntil([&] { return WaitsForALock(pid); }));
  EXPECT_TRUE(ReadBytes(work_ / "k.json") == kOld) << "written while locked";
  ::close(lock);
  EXPECT_EQ(ExitStatusOf(pid), 0);
  EXPECT_TRUE(ReadBytes(work_ / "h.json") == direct.out);
  EXPECT_TRUE(ReadBytes(work_ / "k.json") == direct.out);
}

TEST_F(OutputRaces, ConcurrentRunsNeverMixAHardLinkedFile) {
  // Two seeds whose rows differ in length: rows written over longer ones
  // would keep the other's tail.
  CopyProject(kExampleProject, work_.path(), "p.dat", 2000);
  std::string rows[2];
  for (int i = 0; i < 2; ++i) {
    RunResult alone =
        Run({"-q", "--seed", std::to_string(i + 1), "--csv", "-", "p.dat"});
    ASSERT_EQ(alone.status, 0);
    rows[i] = alone.out;
  }
  ASSERT_NE(rows[0].size(), rows[1].size());
  Old({"h.csv"});
  ASSERT_EQ(::link((work_ / "h.csv").c_str(), (work_ / "k.csv").c_str()), 0);
  const ScratchDir capture;
  int mixed = 0;
  for (int round = 0; round < 200; ++round) {
    pid_t runs[2];
    for (int i = 0; i < 2; ++i) {
      runs[i] = StartProgram(
          work_.path(),
          {"-q", "--seed", std::to_string(i + 1), "--csv", "h.csv", "p.dat"},
          capture / "out", capture / "err");
    }
    for (pid_t run : runs) EXPECT_EQ(ExitStatusOf(run), 0);
    const std::string h = ReadBytes(work_ / "h.csv");
    if (h != rows[0] && h != rows[1]) ++mixed;
    EXPECT_EQ(fs::hard_link_count(work_ / "h.csv"), 2u);
  }
  EXPECT_EQ(mixed, 0) << "of 200 rounds";
  EXPECT_EQ(ReadBytes(work_ / "k.csv"), ReadBytes(work_ / "h.csv"));
  EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
}

// set and new without --force never replace a file, even one that another
// command makes at the same moment: of two at once, one makes the file and
// the other is refused.
TEST_F(OutputRaces, TwoCommandsMakingOneFileGiveOneFileAndOneRefusal) {
  const std::vector<std::string> set_a = {"set", "p.dat", "nreal=111", "-o",
                                          "race.dat"};
  const std::vector<std::string> set_b = {"set", "p.dat", "nreal=222", "-o",
                                          "race.dat"};
  const std::vector<std::string> make = {"new", "race.dat"};
  const std::vector<std::string> pairs[][2] = {{set_a, set_b}, {make, set_b}};
  const std::string refusals[] = {
      "kestrune: race.dat exists; give --force to replace it\n",
      "kestrune: cannot write race.dat: File exists\n"};
  const ScratchDir capture;
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair[0][0] + " and " + pair[1][0]);
    std::string made[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(Run(pair[i]).status, 0);
      made[i] = ReadBytes(work_ / "race.dat");
      fs::remove(work_ / "race.dat");
    }
    ASSERT_NE(made[0], made[1]);
    std::string other_outcomes;  // both made, or both refused
    for (int round = 0; round < 150; ++round) {
      pid_t runs[2];
      for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        fs::remove(capture / ("err" + n));
        runs[i] = StartProgram(work_.path(), pair[i], capture / ("out" + n),
                               capture / ("err" + n));
      }
      const int status[2] = {ExitStatusOf(runs[0]), ExitStatusOf(runs[1])};
      const int winner = status[0] == 0 ? 0 : 1;
      const int loser = 1 - winner;
      if (status[winner] != 0 || status[loser] != 6) {
        other_outcomes +=
            " " + std::to_string(status[0]) + "," + std::to_string(status[1]);
      } else {
        EXPECT_TRUE(ReadBytes(work_ / "race.dat") == made[winner])
            << "round " << round;
        const std::string err =
            ReadBytes(capture / ("err" + std::to_string(loser)));
        EXPECT_TRUE(err == refusals[0] || err == refusals[1]) << err;
      }
      EXPECT_EQ(Debris(work_.path()), std::vector<std::string>{});
      fs::remove(work_ / "race.dat");
    }
    EXPECT_EQ(other_outcomes, "") << "statuses of 150 rounds";
  }
}

// While a run goes on, its temporary files are there from before the
// realisations: each has its output's mode, an old file's (even where the
// umask would give more) or a new file's.
TEST_F(OutputSafety, ATemporaryFileNeverShowsMoreThanItsOutput) {
  CopyProject(kExampleProject, work_.path(), "p.dat", 2000000);
  Old({"j.json", "k.csv"});
  ::chmod((work_ / "j.json").c_str(), 0600);
  ::chmod((work_ / "k.csv").c_str(), 0640);
  ASSERT_EQ(::link((work_ / "k.csv").c_str(), (work_ / "k2.csv").c_str()), 0);
  const std::string before = Snapshot(work_.path());
  const ScratchDir capture;
  pid_t pid =
      StartProgram(work_.path(),
                   {"--threads", "1", "--json", "j.json", "--csv", "k.csv",
                    "--html", "n.html", "p.dat"},
                   capture / "out", capture / "err", [] { ::umask(022); });
  EXPECT_TRUE(WaitForText(capture / "out", "reinjection wells"));
  std::vector<mode_t> modes;
  for (const std::string& name : Debris(work_.path())) {
    struct stat st;
    ASSERT_EQ(::stat((work_ / name).c_str(), &st), 0);
    modes.push_back(st.st_mode & 07777);
  }
  std::sort(modes.begin(), modes.end());
  EXPECT_EQ(modes, (std::vector<mode_t>{0600, 0640, 0644}));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(ExitStatusOf(pid), 128 + SIGTERM);
  EXPECT_EQ(Snapshot(work_.path()), before);
}

// A FIFO whose name goes to a regular file while the run goes on: the file
// is never written over. The run's rows go first to a second FIFO, which
// holds the run until the name has changed.
TEST_F(OutputSafety, AFifoReplacedByAFileDuringTheRunIsNotWrittenOver) {
  const RunResult direct = Run({"-q", "--json", "-", "p.dat"});
  for (bool read_before : {false, true}) {
    SCOPED_TRACE(read_before ? "read from before the run" : "no reader yet");
    ASSERT_EQ(::mkfifo((work_ / "gate").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((work_ / "fifo").c_str(), 0644), 0);
    int reader = -1;
    if (read_before) {
      reader = ::open((work_ / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
    }
    const ScratchDir capture;
    pid_t pid =
        StartProgram(work_.path(), {"--csv", "gate", "--json", "fifo", "p.dat"},
                     capture / "out", capture / "err");
    // The outputs are checked and opened before the first line.
    EXPECT_TRUE(WaitForText(capture / "out", "reinjection wells"));
    WriteBytes(work_ / "file", kOld);
    ASSERT_EQ(::rename((work_ / "file").c_str(), (work_ / "fifo").c_str()), 0);
    pid_t gate_reader = ::fork();
    if (gate_reader == 0) {
      ::alarm(30);
      int fd = ::open((work_ / "gate").c_str(), O_RDONLY);
      char buffer[4096];
      while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
      }
      _exit(fd >= 0 ? 0 : 1);
    }
    std::string json;
    if (read_before) {
      ::fcntl(reader, F_SETFL, 0);
      char buffer[4096];
      for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
        json.append(buffer, static_cast<size_t>(n));
      }
      ::close(reader);
    }
    const int status = ExitStatusOf(pid);
    EXPECT_EQ(ExitStatusOf(gate_reader), 0);
    EXPECT_TRUE(ReadBytes(work_ / "fifo") == kOld) << "written over";
    if (read_before) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(json == direct.out) << json.size() << " bytes";
    } else {
      EXPECT_EQ(status, 6);
      EXPECT_EQ(ReadBytes(capture / "err"),
                kImpossibleDrawsOf40 +
                    "kestrune: cannot write fifo: the FIFO was removed or "
                    "replaced during the run\n");
    }
    fs::remove(work_ / "gate");
    fs::remove(work_ / "fifo");
  }
}

TEST_F(OutputSafety, EveryOutputIsCheckedBeforeTheRun) {
  WriteBytes(work_ / "plain", "");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--report", "nofile/"},
       "cannot write report file nofile/: No such file or directory"},
      {{"--csv", "nofile/"}, "cannot write nofile/: No such file or directory"},
      {{"--json", "plain/"}, "cannot write plain/: Not a directory"},
      {{"--report", "plain/r.txt"},
       "cannot write report file plain/r.txt: Not a directory"},
      {{"--html", "."}, "cannot write .: Is a directory"},
      {{"--html", std::string(256, 'h')},
       "cannot write " + std::string(256, 'h') + ": File name too long"},
  };
  const std::string before = Snapshot(work_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::vector<std::string> args = c.args;
    args.push_back("p.dat");
    RunResult run = Run(args);
    EXPECT_EQ(run.status, 6);
    // Refused before the first report line.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kestrune: " + c.err + "\n");
    EXPECT_EQ(Snapshot(work_.path()), before);
  }
}

TEST_F(OutputSafety, NamesUpToTheFoldersLimitWorkForEveryOutput) {
  for (size_t length : {249u, 255u}) {
    SCOPED_TRACE(length);
    std::vector<std::string> args = {"-q"};
    for (const char* option : {"--report", "--csv", "--json", "--html"}) {
      args.push_back(option);
      args.push_back(std::string(length - 2, option[2]) + ".x");
    }
    args.push_back("p.dat");
    RunResult run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    for (size_t i = 2; i < args.size() - 1; i += 2) {
      EXPECT_GT(fs::file_size(work_ / args[i]), 0u) << args[i - 1];
    }
  }
}

// Folders that refuse another user: root's sticky folder that everyone may
// write holds root's file, which another user may not rename over; root's
// plain folder takes no new file from another user. Both are refused
// before the run, which takes its time here.
TEST_F(OutputSafety, AnotherUsersFoldersRefuseBeforeTheRun) {
  const AnotherUser other;
  if (!other.unavailable().empty()) GTEST_SKIP() << other.unavailable();
  CopyProject(kExampleProject, work_.path(), "p.dat", 300000);
  fs::create_directory(work_ / "shared");
  fs::create_directory(work_ / "locked");
  ::chmod(work_.path().c_str(), 0755);
  ::chmod((work_ / "p.dat").c_str(), 0644);
  ::chmod((work_ / "shared").c_str(), 01777);
  Old({"shared/t.json"});
  ::chmod((work_ / "shared/t.json").c_str(), 0666);
  const std::string before = Snapshot(work_.path());
  const struct {
    std::string name, why;
  } cases[] = {{"shared/t.json",
                "Operation not permitted (another user's file in a sticky "
                "folder)"},
               {"locked/t.json", "Permission denied"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = other.Run(work_.path(), {"--json", c.name, "p.dat"});
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.out, "");  // not a record of the run
    EXPECT_EQ(run.err,
              "kestrune: cannot write " + c.name + ": " + c.why + "\n");
    EXPECT_EQ(Snapshot(work_.path()), before);
  }
}

}  // namespace
}  // namespace kestrune::e2e
