// End-to-end runs of the built program. Each folder under cases/ is one run:
//   args               optional command-line arguments, one per line (a
//                      scripted run); without it the run is the dialogue
//   stdin              what the user types (piped)
//   stdin-generated    in place of stdin, for input too big to keep: one
//                      piece a line, fed in order through a pipe:
//                        file NAME           the bytes of the case's file NAME
//                        repeat BYTE COUNT   the byte (decimal) COUNT times
//   input/             files the run starts with, copied into a fresh folder
//   modes              optional lines "<octal mode> <name>" applied to inputs
//   address-space      optional limit of the run's address space, in bytes
//                      (such cases form their own suite, AddressSpaceCases,
//                      which skips itself under the sanitizers)
//   same-run-input/    optional second set of inputs that must give the
//                      very same run
//   expected/stdout, expected/stderr, expected/exit-status
//   expected/file-NAME every file the run creates or changes
// Everything is compared byte for byte. With KESTRUNE_E2E_UPDATE=1 the
// expected files are rewritten from the run instead (check them by hand).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "textio/scratch_dir_testutil.h"

namespace {

namespace fs = std::filesystem;
using kestrune::ReadBytes;
using kestrune::WriteBytes;
using kestrune::e2e::Lines;
using kestrune::e2e::OpenCaseStdin;
using kestrune::e2e::RunProgramWithInput;
using kestrune::e2e::RunResult;

// The cases that run under a limit of the address space, or the others.
std::vector<std::string> CaseNames(bool address_limited) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KESTRUNE_CASES_DIR)) {
    if (entry.is_directory() &&
        fs::exists(entry.path() / "address-space") == address_limited) {
      names.push_back(entry.path().filename());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the case in `dir` with the files of `input` and compares the run with
// the case's expected files (or rewrites them when `update`).
void CheckCase(const fs::path& dir, const fs::path& input, bool update) {
  const fs::path expected = dir / "expected";
  const kestrune::ScratchDir scratch;
  const fs::path& work = scratch.path();
  std::set<std::string> inputs;
  if (fs::exists(input)) {
    fs::copy(input, work, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(input)) {
      inputs.insert(entry.path().filename());
    }
  }
  if (fs::exists(dir / "modes")) {
    std::ifstream modes(dir / "modes");
    std::string mode, name;
    while (modes >> mode >> name) {
      ::chmod((work / name).c_str(), std::stoi(mode, nullptr, 8));
    }
  }

  rlim_t address_space = RLIM_INFINITY;
  if (fs::exists(dir / "address-space")) {
    address_space = std::stoull(ReadBytes(dir / "address-space"));
  }
  pid_t feeder = -1;
  int in = OpenCaseStdin(dir, &feeder);
  RunResult run =
      RunProgramWithInput(work, in, feeder, address_space, Lines(dir / "args"));

  // Written: every file the run created, and every input it changed.
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(work)) {
    std::string name = entry.path().filename();
    if (!inputs.count(name) ||
        (entry.is_regular_file() &&
         ReadBytes(entry.path()) != ReadBytes(input / name))) {
      written.insert(name);
    }
  }
  if (update) {
    fs::remove_all(expected);
    fs::create_directories(expected);
    WriteBytes(expected / "stdout", run.out);
    WriteBytes(expected / "stderr", run.err);
    WriteBytes(expected / "exit-status", std::to_string(run.status) + "\n");
    for (const std::string& name : written) {
      fs::copy_file(work / name, expected / ("file-" + name));
    }
  } else {
    EXPECT_EQ(run.status, std::stoi(ReadBytes(expected / "exit-status")));
    EXPECT_EQ(run.out, ReadBytes(expected / "stdout"));
    EXPECT_EQ(run.err, ReadBytes(expected / "stderr"));
    std::set<std::string> wanted;
    for (const auto& entry : fs::directory_iterator(expected)) {
      std::string name = entry.path().filename();
      if (name.rfind("file-", 0) == 0) wanted.insert(name.substr(5));
    }
    EXPECT_EQ(written, wanted);
    for (const std::string& name : wanted) {
      if (written.count(name)) {
        EXPECT_EQ(ReadBytes(work / name),
                  ReadBytes(expected / ("file-" + name)))
            << "file " << name;
      }
    }
  }
}

class RunCase : public ::testing::TestWithParam<std::string> {};

TEST_P(RunCase, MatchesItsFixture) {
  const fs::path dir = fs::path(KESTRUNE_CASES_DIR) / GetParam();
#ifdef KESTRUNE_SANITIZED
  if (fs::exists(dir / "address-space")) {
    GTEST_SKIP() << "a limited address space leaves no room for the "
                    "sanitizer's shadow memory";
  }
#endif
  CheckCase(dir, dir / "input", std::getenv("KESTRUNE_E2E_UPDATE") != nullptr);
  // A case may hold a second set of inputs that must give the very same
  // run (a project file laid out differently, say).
  if (fs::exists(dir / "same-run-input")) {
    SCOPED_TRACE("same-run-input");
    CheckCase(dir, dir / "same-run-input", false);
  }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCase, ::testing::ValuesIn(CaseNames(false)),
                         TestName);
INSTANTIATE_TEST_SUITE_P(AddressSpaceCases, RunCase,
                         ::testing::ValuesIn(CaseNames(true)), TestName);

// On a terminal the program sets the window title, clears the screen and
// shows its code page 437 bytes as UTF-8.
TEST(Terminal, TitleClearAndUtf8Banner) {
  // Raw mode: no echo of the answers, and the program's own line ends
  // reach the test untouched.
  termios mode{};
  ::cfmakeraw(&mode);
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, &mode, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(60);
    ::execl(KESTRUNE_BINARY, KESTRUNE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string answers = "5\nexit\n";
  ASSERT_EQ(::write(master, answers.data(), answers.size()),
            static_cast<ssize_t>(answers.size()));
  std::string out = kestrune::e2e::ReadTerminal(master);
  EXPECT_EQ(kestrune::e2e::ExitStatusOf(pid), 0);

  const std::string control =
      "\x1b]0;kestrune: geothermal project\x07\x1b[H\x1b[2J";
  EXPECT_EQ(out.substr(0, control.size()), control);
  std::string rule;
  for (int i = 0; i < 37; ++i) rule += "\u2500";
  EXPECT_NE(out.find(" \u250C" + rule + "\u2510\r\n"), std::string::npos);
  EXPECT_NE(out.find(" \u2502 \u00B5 \u00B1  \u03C3 are assumed"),
            std::string::npos);
  EXPECT_NE(out.find(" \u2514" + rule + "\u2518\r\n Enter a random"),
            std::string::npos);
  EXPECT_EQ(out.find('\xC4'), std::string::npos);
}

}  // namespace

// A console that refuses the first banner record ends the program with the
// run-time error report; the banner has no statement line to show.
TEST(ConsoleOutput, RefusedByAFullDevice) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const kestrune::ScratchDir work;
  WriteBytes(work / "stdin", "5\nexit\n");
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open((work / "stdin").c_str(), O_RDONLY);
    int out = ::open("/dev/full", O_WRONLY);
    int err = ::open((work / "err").c_str(), O_WRONLY | O_CREAT, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(work.path().c_str()) != 0)
      _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(60);
    ::execl(KESTRUNE_BINARY, KESTRUNE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 2);
  EXPECT_EQ(ReadBytes(work / "err"),
            "No trace of the calling statements is available.\n"
            "Run-time error: No space left on device\n");
}
