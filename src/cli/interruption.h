// What a scripted run does when a signal ends it.
//
// A scripted run writes its outputs to temporary files and puts them in
// place only once all of them are complete. When SIGINT, SIGTERM, SIGHUP,
// SIGQUIT or SIGPIPE (standard output or a FIFO closed by its reader)
// ends the run, the handler removes those temporary files, erases the
// progress line, and lets the signal end the process as it would have
// without a handler: a shell then shows 128 plus the signal's number (130
// for SIGINT, 141 for SIGPIPE). Every file that was there before the run
// is left as it was; a signal that comes once the outputs are being put in
// place (files with several hard links rewritten, temporary files renamed)
// is held back until they all are (see output_set.h). SIGXFSZ is ignored,
// so that a write beyond the file-size limit fails with EFBIG and is
// reported like any other refused write.
//
// A handler can only reach process-wide state, so this module keeps the
// one table of temporary file names that a handler must remove; nothing
// else in the program is process-wide. The table is lock-free: names are
// added and removed from any thread, and read by the handler on whichever
// thread the signal arrives. Without Install (the dialogue, the tests, the
// fuzz targets) the table is kept but nobody reads it.
#ifndef KESTRUNE_CLI_INTERRUPTION_H_
#define KESTRUNE_CLI_INTERRUPTION_H_

#include <signal.h>

namespace kestrune {

// Installs the handlers. `erase_line`: standard error is a terminal that
// may show the progress line.
void InstallInterruptionHandlers(bool erase_line);

// A temporary file that the handler removes, from construction until
// Forget or destruction. `path` must stay valid and unchanged until then.
// Up to kSlots files are remembered at once; beyond that a file is not
// (a run has at most four outputs).
class RemovedOnSignal {
 public:
  static constexpr int kSlots = 16;

  explicit RemovedOnSignal(const char* path);
  ~RemovedOnSignal() { Forget(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // The file is no longer the handler's to remove (it was renamed or
  // removed).
  void Forget();

 private:
  int slot_;  // -1: not remembered
};

// Holds back the signals above while it lives, on the calling thread (the
// only one left when the outputs are put in place); one that arrives
// meanwhile takes effect when it ends.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace kestrune

#endif  // KESTRUNE_CLI_INTERRUPTION_H_
