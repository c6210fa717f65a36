/*
 * Checks the signal handling in forked children, so that a signal's default action ends only the
 * child. An ending signal removes a remembered temporary file but not a forgotten one, and ends
 * the child by that signal. Held signals land when HeldSignals ends, and a signal ignored
 * beforehand stays ignored.
 */
#include "cli/interruption.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process with the handlers installed; returns the
// signal that ended it, or 1000 + its exit status.
int InChild(const std::function<void()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    InstallInterruptionHandlers(false);
    body();
    _exit(0);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // Example: a child killed by SIGTERM yields its number, while _exit(1) in the body yields 1001,
  // so a signal death is told apart from any exit.
  return WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 1000 + WEXITSTATUS(wstatus);
}

TEST(InterruptionTest, AnEndingSignalRemovesTheTemporaryFilesAndEndsByIt) {
  const ScratchDir dir;
  const std::string removed = dir / "removed", kept = dir / "kept";
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    WriteBytes(removed, "");
    WriteBytes(kept, "");
    int ended = InChild([&] {
      // SIGQUIT's default action dumps core; a zero core limit keeps the child from writing one.
      rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      RemovedOnSignal remove(removed.c_str());
      RemovedOnSignal forgotten(kept.c_str());
      // Forget clears the slot, so the handler must leave `kept` in place.
      forgotten.Forget();
      ::raise(signal_number);
      _exit(1);  // not reached
    });
    EXPECT_EQ(ended, signal_number);
    EXPECT_FALSE(fs::exists(removed)) << signal_number;
    EXPECT_TRUE(fs::exists(kept)) << signal_number;
  }
}

TEST(InterruptionTest, HeldSignalsTakeEffectWhenReleased) {
  const ScratchDir dir;
  const std::string mark = dir / "mark";
  int ended = InChild([&] {
    {
      const HeldSignals held;
      ::raise(SIGTERM);
      // Reached only because SIGTERM stays pending while `held` lives; its destructor restores the
      // mask and the signal then ends the child.
      WriteBytes(mark, "after the signal");
    }
    _exit(1);  // not reached
  });
  EXPECT_EQ(ended, SIGTERM);
  EXPECT_EQ(ReadBytes(mark), "after the signal");
}

// nohup's SIGHUP stays ignored; a write beyond the file-size limit fails
// with EFBIG instead of ending the process.
TEST(InterruptionTest, IgnoredSignalsStayIgnoredAndFileSizeIsAnError) {
  const ScratchDir dir;
  const std::string big = dir / "big";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGHUP, SIG_IGN);
    InstallInterruptionHandlers(false);
    ::raise(SIGHUP);
    rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    char bytes[100] = {};
    ssize_t first = ::write(fd, bytes, sizeof bytes);  // up to the limit
    ssize_t second = ::write(fd, bytes, sizeof bytes);
    _exit(first == 10 && second == -1 && errno == EFBIG ? 0 : 1);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus)) << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

}  // namespace
}  // namespace kestrune
