// Scripted runs for the end-to-end tests of what a run writes: a project
// file made from the example, runs with limits, another user, signals or a
// mount namespace of their own, and snapshots of a folder to tell what a
// run changed.
#ifndef KESTRUNE_TESTS_E2E_SCRIPTED_TESTUTIL_H_
#define KESTRUNE_TESTS_E2E_SCRIPTED_TESTUTIL_H_

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "program_runner.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::e2e {

inline const fs::path kExampleProject =
    fs::path(KESTRUNE_CASES_DIR) / "../../../examples/Project01.dat";

// A project file copied into `dir` as `name`, with its realisation count
// (record 43) and, when not 0, its histogram classes (record 45) replaced.
inline void CopyProject(const fs::path& from, const fs::path& dir,
                        const std::string& name, int nreal = 0,
                        int nclass = 0) {
  std::string text = ReadBytes(from);
  std::istringstream in(text);
  std::string out;
  int record = 0;
  for (std::string line; std::getline(in, line);) {
    ++record;
    if (record == 43 && nreal != 0) line = std::to_string(nreal);
    if (record == 45 && nclass != 0) line = std::to_string(nclass);
    out += line + '\n';
  }
  WriteBytes(dir / name, out);
}

// What a folder holds, one line an entry in name order: its name, its
// kind and what tells it apart (a file's mode, inode and bytes, a link's
// text, a device's numbers). Two snapshots differ when anything in the
// folder was made, removed, replaced or changed.
inline std::string Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    std::ostringstream line;
    line << std::oct << (st.st_mode & 07777) << std::dec << ' ';
    if (S_ISREG(st.st_mode)) {
      line << "file " << st.st_ino << ' ' << st.st_nlink << ' '
           << std::hash<std::string>{}(ReadBytes(entry.path()));
    } else if (S_ISLNK(st.st_mode)) {
      line << "link " << fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(st.st_mode)) {
      line << "folder " << st.st_ino;
    } else if (S_ISFIFO(st.st_mode)) {
      line << "fifo " << st.st_ino;
    } else if (S_ISCHR(st.st_mode)) {
      line << "device " << major(st.st_rdev) << ',' << minor(st.st_rdev);
    } else {
      line << "other";
    }
    entries[entry.path().filename()] = line.str();
  }
  std::string text;
  for (const auto& [name, line] : entries) text += name + ' ' + line + '\n';
  return text;
}

// The names in `dir` that a run leaves only while it writes: its own
// temporary files (".kestrune-...") and those of older versions (NAME
// followed by a dot and six characters).
inline std::vector<std::string> Debris(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename();
    size_t dot = name.rfind('.');
    if (name.rfind(".kestrune-", 0) == 0 ||
        (dot != std::string::npos && name.size() - dot == 7 &&
         name.find('.') < dot)) {
      found.push_back(name);
    }
  }
  return found;
}

// Something a run's child does before the program starts: a limit, a
// user, a umask.
using ChildSetup = std::function<void()>;

// Starts the program in `work` with `args`: standard input from
// `stdin_path` (empty: nothing), standard output and error into `out` and
// `err` (or onto `out_fd` when it is not -1). Returns the child.
inline pid_t StartProgram(const fs::path& work,
                          const std::vector<std::string>& args,
                          const fs::path& out, const fs::path& err,
                          const ChildSetup& setup = {},
                          const fs::path& stdin_path = {}, int out_fd = -1) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int in = -1;
  if (stdin_path.empty()) {
    int ends[2];  // an input that ends at once
    if (::pipe(ends) == 0) {
      ::close(ends[1]);
      in = ends[0];
    }
  } else {
    in = ::open(stdin_path.c_str(), O_RDONLY);
  }
  int o = out_fd >= 0 ? out_fd : ::open(out.c_str(), O_WRONLY | O_CREAT, 0644);
  int e = ::open(err.c_str(), O_WRONLY | O_CREAT, 0644);
  if (in < 0 || o < 0 || e < 0 || ::chdir(work.c_str()) != 0) _exit(127);
  ::dup2(in, 0);
  ::dup2(o, 1);
  ::dup2(e, 2);
  ::alarm(120);  // a run that hangs fails instead of stalling the suite
  // No core file from a run that SIGQUIT ends.
  rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::signal(SIGPIPE, SIG_DFL);
  if (setup) setup();
  ExecProgram(args);
}

// Runs the program to its end (see StartProgram).
inline RunResult RunScriptedProgram(const fs::path& work,
                                    const std::vector<std::string>& args,
                                    const ChildSetup& setup = {},
                                    const fs::path& stdin_path = {}) {
  const ScratchDir capture;
  pid_t pid = StartProgram(work, args, capture / "out", capture / "err", setup,
                           stdin_path);
  RunResult run;
  run.status = ExitStatusOf(pid);
  run.out = ReadBytes(capture / "out");
  run.err = ReadBytes(capture / "err");
  return run;
}

// Waits until `path` holds `text` (true), or about `seconds` have passed.
inline bool WaitForText(const fs::path& path, const std::string& text,
                        double seconds = 60) {
  for (double waited = 0; waited < seconds; waited += 0.01) {
    if (ReadBytes(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A limit for the child (see ChildSetup).
inline ChildSetup Limit(int resource, rlim_t value) {
  return [resource, value] {
    rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) _exit(127);
  };
}

// Runs of the program as another user than root: user and group 65534
// (nobody's), with no supplementary groups. That user starts a copy of the
// program in a scratch folder that every user may enter, for the build's
// own folders may be closed to others (a clone inside a folder of mode
// 0700). The program links the C++ runtime in and takes the rest of what
// it needs from the system's folders, so the copy is all it takes. Only
// root can switch users; where runs as another user cannot be had,
// unavailable() says why.
class AnotherUser {
 public:
  static constexpr uid_t kId = 65534;

  AnotherUser() {
    if (::geteuid() != 0) {
      unavailable_ = "needs root, to run the program as another user";
      return;
    }
    std::error_code failed;
    fs::permissions(folder_.path(), fs::perms(0755), failed);
    if (!failed) fs::copy_file(ProgramPath(), program_, failed);
    if (!failed) fs::permissions(program_, fs::perms(0755), failed);
    if (failed) {
      ADD_FAILURE() << "cannot copy " << ProgramPath() << " to " << program_
                    << ": " << failed.message();
      unavailable_ = "no copy of the program";
      return;
    }
    pid_t probe = ::fork();
    if (probe == 0) {
      if (!Become()) _exit(1);
      _exit(::access(program_.c_str(), X_OK) == 0 ? 0 : 2);
    }
    int status = ExitStatusOf(probe);
    if (status == 1) {
      unavailable_ = "cannot become user 65534 (not in this namespace?)";
    } else if (status != 0) {
      unavailable_ = "user 65534 cannot start a program in " +
                     folder_.path().parent_path().string();
    }
  }

  // Why runs as another user cannot be had here; empty when they can.
  const std::string& unavailable() const { return unavailable_; }

  // Runs the copy as that user in `work` (a folder that user may enter),
  // as RunScriptedProgram runs the program. A copy that did not start
  // fails the test, saying why, and its status is -1: never taken for one
  // of the program's own.
  RunResult Run(const fs::path& work,
                const std::vector<std::string>& args) const {
    const char* program = program_.c_str();
    RunResult run = RunScriptedProgram(work, args, [&] {
      if (!Become()) {
        const std::string why = std::string("cannot switch to user 65534: ") +
                                std::strerror(errno) + "\n";
        (void)!::write(2, why.data(), why.size());
        _exit(127);
      }
      ExecProgram(args, program);  // the copy, in place of the build's own
    });
    // What a shell gives for a program that cannot be started.
    if (run.status == 126 || run.status == 127) {
      ADD_FAILURE() << "the program did not start as user 65534 (status "
                    << run.status << "): " << run.err;
      run.status = -1;
    }
    return run;
  }

 private:
  // Makes this (child) process the other user; false if it cannot.
  static bool Become() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kId) == 0 &&
           ::setuid(kId) == 0;
  }

  const ScratchDir folder_;
  const fs::path program_ = folder_ / "kestrune";
  std::string unavailable_;
};

// Runs the program in a mount namespace of its own, in which `work`/dev is
// a fresh tmpfs holding null (1,3) and full (1,7) devices and a stdout
// link to /proc/self/fd/1; standard output goes to `stdout_name` there
// when it is not empty. Returns the run and, in `dev`, the snapshot of
// that folder after it (the folder is gone once the namespace is).
// Skips the test where no namespace can be had.
inline RunResult RunWithOwnDevices(const fs::path& work,
                                   const std::vector<std::string>& args,
                                   std::string* dev,
                                   const std::string& stdout_name = "") {
  const ScratchDir capture;
  fs::create_directory(work / "dev");
  pid_t child = ::fork();
  if (child == 0) {
    const fs::path d = work / "dev";
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", d.c_str(), "tmpfs", 0, "mode=0755") != 0) {
      _exit(77);
    }
    ::umask(0);
    if (::mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod((d / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
        ::symlink("/proc/self/fd/1", (d / "stdout").c_str()) != 0) {
      _exit(77);
    }
    ::umask(022);
    int out = -1;
    if (!stdout_name.empty()) {
      out = ::open((work / stdout_name).c_str(), O_WRONLY);
      if (out < 0) _exit(78);
    }
    pid_t program =
        StartProgram(work, args, capture / "out", capture / "err", {}, {}, out);
    int status = ExitStatusOf(program);
    WriteBytes(capture / "status", std::to_string(status));
    WriteBytes(capture / "dev", Snapshot(d));
    _exit(0);
  }
  int status = ExitStatusOf(child);
  if (status == 77) return {"", "skipped", -77};
  EXPECT_EQ(status, 0);
  *dev = ReadBytes(capture / "dev");
  return {ReadBytes(capture / "out"), ReadBytes(capture / "err"),
          std::stoi("0" + ReadBytes(capture / "status"))};
}

}  // namespace kestrune::e2e

#endif  // KESTRUNE_TESTS_E2E_SCRIPTED_TESTUTIL_H_
