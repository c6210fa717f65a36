// Runs the built program for the end-to-end tests: in a given folder, with
// given arguments and standard input, capturing standard output, standard
// error and the exit status.
#ifndef KESTRUNE_TESTS_E2E_PROGRAM_RUNNER_H_
#define KESTRUNE_TESTS_E2E_PROGRAM_RUNNER_H_

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// Runs the program in `work` with `args` and `stdin_path` as its standard
// input, within `address_space` bytes and, when `only_cpu` is not -1, on
// that processor alone.
inline RunResult RunProgram(const fs::path& work, const fs::path& stdin_path,
                            rlim_t address_space = RLIM_INFINITY,
                            const std::vector<std::string>& args = {},
                            int only_cpu = -1) {
  const kestrune::ScratchDir capture;
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(stdin_path.c_str(), O_RDONLY);
    int out = ::open((capture / "out").c_str(), O_WRONLY | O_CREAT, 0644);
    int err = ::open((capture / "err").c_str(), O_WRONLY | O_CREAT, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(work.c_str()) != 0) _exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(120);  // a run that hangs fails instead of stalling the suite
    if (only_cpu >= 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(only_cpu, &one);
      if (::sched_setaffinity(0, sizeof one, &one) != 0) _exit(127);
    }
    if (address_space != RLIM_INFINITY) {
      rlimit limit{address_space, address_space};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    std::vector<char*> argv{const_cast<char*>(KESTRUNE_BINARY)};
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(KESTRUNE_BINARY, argv.data());
    _exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  RunResult run;
  run.status =
      WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = kestrune::ReadBytes(capture / "out");
  run.err = kestrune::ReadBytes(capture / "err");
  return run;
}

}  // namespace kestrune::e2e

#endif  // KESTRUNE_TESTS_E2E_PROGRAM_RUNNER_H_
