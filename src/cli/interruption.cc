#include "cli/interruption.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kestrune {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The process-wide state (see the header): the temporary files to remove,
// and whether the progress line may be on standard error.
std::atomic<const char*> removed_paths[RemovedOnSignal::kSlots];
volatile sig_atomic_t erase_line_on_signal = 0;

static_assert(std::atomic<const char*>::is_always_lock_free,
              "a signal handler may only use lock-free atomics");

// Only async-signal-safe calls from here on.
void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  for (std::atomic<const char*>& slot : removed_paths) {
    const char* path = slot.load();
    if (path != nullptr) ::unlink(path);
  }
  if (erase_line_on_signal != 0) {
    static constexpr char kErase[] = "\r\x1b[K";
    (void)!::write(STDERR_FILENO, kErase, sizeof kErase - 1);
  }
  // The signal's own default action ends the process once the handler
  // returns, so that the parent sees the signal, not an exit status.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  errno = saved_errno;
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

}  // namespace

void InstallInterruptionHandlers(bool erase_line) {
  erase_line_on_signal = erase_line ? 1 : 0;
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  action.sa_mask = EndingSignals();  // one cleanup at a time
  for (int s : kEndingSignals) {
    struct sigaction before = {};
    // A signal ignored when the program started (nohup's SIGHUP, a
    // background job's SIGINT) stays ignored, as the shell meant.
    if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN &&
        s != SIGPIPE) {
      continue;
    }
    ::sigaction(s, &action, nullptr);
  }
  ::signal(SIGXFSZ, SIG_IGN);
}

RemovedOnSignal::RemovedOnSignal(const char* path) : slot_(-1) {
  for (int i = 0; i < kSlots; ++i) {
    const char* empty = nullptr;
    if (removed_paths[i].compare_exchange_strong(empty, path)) {
      slot_ = i;
      return;
    }
  }
}

void RemovedOnSignal::Forget() {
  if (slot_ >= 0) removed_paths[slot_].store(nullptr);
  slot_ = -1;
}

HeldSignals::HeldSignals() {
  sigset_t set = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

HeldSignals::~HeldSignals() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace kestrune
