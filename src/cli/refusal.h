// How a command ends short of its work, and the exit status it ends with.
//
// Two conventions, no more. A run that ends carries its cause as the run's
// end (textio/program_end.h): the project reader, the model, the study and
// its storage throw it, and RunEndRefusal or ProjectRefusal turn it into a
// refusal here, naming the project. Everything else a command refuses (a
// usage error, an output that cannot be written, a refused write to
// standard output) is a Refusal: an exit status and the line for standard
// error, returned up to the command, which says it once.
//
// Storage the machine refuses anywhere else (std::bad_alloc or
// std::length_error, from a growing vector or string) ends the command
// through RefuseStorage, which every command is run under.
#ifndef KESTRUNE_CLI_REFUSAL_H_
#define KESTRUNE_CLI_REFUSAL_H_

#include <functional>
#include <string>

#include "cli/output_set.h"
#include "textio/channel.h"
#include "textio/program_end.h"

namespace kestrune {

// Exit statuses of the commands. A command that a signal ends dies by that
// signal (see cli/interruption.h), which a shell shows as 128 plus its
// number.
enum ExitStatus : int {
  kExitDone = 0,
  kExitFailure = 1,  // storage, a thread, a refused write to standard output
  kExitUsage = 2,    // unknown option, bad number, empty value, no project
  kExitProjectMissing = 3,  // the project file is missing or unreadable, or
                            // not a regular file
  kExitProjectInvalid = 4,  // a value is malformed or out of range, or the
                            // model cannot hold the project
  kExitNotFeasible = 5,     // a realisation has no rate of return
  kExitOutputFailed = 6,    // an output file cannot be written, or names
                            // the project file or another output's file
};

// A way a command ends before its work is done: the exit status and the
// line for standard error (without "kestrune: "); status kExitDone for
// none.
struct Refusal {
  int status = kExitDone;
  std::string text;
  bool refused() const { return status != kExitDone; }
};

// "kestrune: TEXT" and a line feed on standard error.
void Say(ByteSink& err, const std::string& text);

// The refusal for an end met while reading the project file `path` or
// obtaining the storage of its realisations: a file that cannot be read
// (status 3), storage (1), a value that is malformed or that the run
// cannot use (4, naming the record).
Refusal ProjectRefusal(const ProgramEnd& end, const std::string& path);

// The refusal for an end met by a study of the project `path`, which the
// command calls `who` (the path itself, or "alternative NAME (PATH)"):
// storage as ProjectRefusal words it (after `who` when that is not the
// path), a thread the system refused (1), and a project the model cannot
// hold (4), each after `who`.
Refusal RunEndRefusal(const ProgramEnd& end, const std::string& path,
                      const std::string& who);

// The refusal of a write to standard output that failed with `err`.
Refusal ConsoleRefusal(int err);

// The refusal an output set reports (OutputSet::error()): status 6.
Refusal OutputRefusal(const OutputSet& outputs);

// Runs `command` and returns its status. Storage that cannot be had ends
// it instead (its objects, temporary files among them, gone first) with
// kExitFailure and `text` on standard error.
int RefuseStorage(ByteSink& err, const std::string& text,
                  const std::function<int()>& command);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_REFUSAL_H_
