// Runs the built program for the end-to-end tests: in a given folder, with
// given arguments and standard input, capturing standard output, standard
// error and the exit status.
#ifndef KESTRUNE_TESTS_E2E_PROGRAM_RUNNER_H_
#define KESTRUNE_TESTS_E2E_PROGRAM_RUNNER_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "textio/scratch_dir_testutil.h"

namespace kestrune::e2e {

namespace fs = std::filesystem;

struct RunResult {
  std::string out, err;
  int status = -1;
};

// The lines of `path` (none when it does not exist).
inline std::vector<std::string> Lines(const fs::path& path) {
  std::vector<std::string> lines;
  if (!fs::exists(path)) return lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Writes all of `data` to `fd`; false once the reader has gone.
inline bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t written = ::write(fd, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

// Feeds the pieces of `dir`/stdin-generated into `fd` (the child that does
// it ends when the program stops reading).
inline void FeedGenerated(const fs::path& dir, int fd) {
  ::signal(SIGPIPE, SIG_IGN);
  std::istringstream pieces(ReadBytes(dir / "stdin-generated"));
  std::string line;
  while (std::getline(pieces, line)) {
    std::istringstream piece(line);
    std::string kind;
    piece >> kind;
    if (kind == "file") {
      std::string name;
      if (!(piece >> name) || !fs::is_regular_file(dir / name)) _exit(126);
      std::string bytes = ReadBytes(dir / name);
      if (!WriteAll(fd, bytes.data(), bytes.size())) return;
    } else if (kind == "repeat") {
      int byte = 0;
      unsigned long long count = 0;
      if (!(piece >> byte >> count)) _exit(126);
      const std::string block(size_t{1} << 20, static_cast<char>(byte));
      while (count > 0) {
        size_t n = std::min<unsigned long long>(count, block.size());
        if (!WriteAll(fd, block.data(), n)) return;
        count -= n;
      }
    } else if (!kind.empty()) {
      _exit(126);  // a piece this harness does not know
    }
  }
}

// The standard input of the case in `dir`, ready to read: its stdin file,
// or a pipe that a child process (`*feeder`, else -1) fills from
// stdin-generated.
inline int OpenCaseStdin(const fs::path& dir, pid_t* feeder) {
  *feeder = -1;
  if (!fs::exists(dir / "stdin-generated")) {
    return ::open((dir / "stdin").c_str(), O_RDONLY | O_CLOEXEC);
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  // A wider pipe takes fewer switches between feeder and program.
  (void)::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  *feeder = ::fork();
  if (*feeder == 0) {
    ::close(ends[0]);
    FeedGenerated(dir, ends[1]);
    _exit(0);
  }
  ::close(ends[1]);
  return ends[0];
}

// The program under test: the one built beside the tests, or the one that
// KESTRUNE_E2E_PROGRAM names (to see an older build fail the tests of the
// faults it had).
inline const char* ProgramPath() {
  const char* other = std::getenv("KESTRUNE_E2E_PROGRAM");
  return other != nullptr && *other != '\0' ? other : KESTRUNE_BINARY;
}

// Replaces this (child) process by the program, or by the copy of it at
// `program`, with `args`. One that cannot be started says why on standard
// error and ends with status 127, which the program never returns.
[[noreturn]] inline void ExecProgram(const std::vector<std::string>& args,
                                     const char* program = ProgramPath()) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  ::execv(program, argv.data());
  const std::string why = std::string("cannot start ") + program + ": " +
                          std::strerror(errno) + "\n";
  (void)!::write(2, why.data(), why.size());
  _exit(127);
}

// Everything a pseudo-terminal's master side receives until the program on
// it has ended (the read then fails with EIO); closes the master.
inline std::string ReadTerminal(int master) {
  std::string received;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  ::close(master);
  return received;
}

// The exit status of child `pid` once it has ended (128 + the signal for a
// child that a signal ended).
inline int ExitStatusOf(pid_t pid) {
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Runs the program in `work` with `args`, reading standard input from `in`
// (which it closes; `feeder` is the child that fills it, or -1), within
// `address_space` bytes and, when `only_cpu` is not -1, on that processor
// alone.
inline RunResult RunProgramWithInput(const fs::path& work, int in, pid_t feeder,
                                     rlim_t address_space = RLIM_INFINITY,
                                     const std::vector<std::string>& args = {},
                                     int only_cpu = -1) {
  const kestrune::ScratchDir capture;
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open((capture / "out").c_str(), O_WRONLY | O_CREAT, 0644);
    int err = ::open((capture / "err").c_str(), O_WRONLY | O_CREAT, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(work.c_str()) != 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(120);  // a run that hangs fails instead of stalling the suite
    if (address_space != RLIM_INFINITY) {
      rlimit limit{address_space, address_space};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (only_cpu >= 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(only_cpu, &one);
      if (::sched_setaffinity(0, sizeof one, &one) != 0) _exit(127);
    }
    ExecProgram(args);
  }
  if (in >= 0) ::close(in);
  RunResult run;
  run.status = ExitStatusOf(pid);
  if (feeder > 0) {
    int feeder_status = 0;
    ::waitpid(feeder, &feeder_status, 0);
    EXPECT_TRUE(WIFEXITED(feeder_status) && WEXITSTATUS(feeder_status) == 0)
        << "stdin-generated could not be fed";
  }
  run.out = kestrune::ReadBytes(capture / "out");
  run.err = kestrune::ReadBytes(capture / "err");
  return run;
}

// The same with standard input read from the file `stdin_path`.
inline RunResult RunProgram(const fs::path& work, const fs::path& stdin_path,
                            rlim_t address_space = RLIM_INFINITY,
                            const std::vector<std::string>& args = {},
                            int only_cpu = -1) {
  int in = ::open(stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
  return RunProgramWithInput(work, in, -1, address_space, args, only_cpu);
}

}  // namespace kestrune::e2e

#endif  // KESTRUNE_TESTS_E2E_PROGRAM_RUNNER_H_
