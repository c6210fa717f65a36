// A scripted run: the project file named on the command line, run without
// any dialogue, its results on standard output and in the files the options
// name, and an exit status a script can act on (see options.h).
//
// The report file is byte for byte what the dialogue writes for the same
// seed and project, the not-feasible case included (heading and well lines
// only). Standard output gets the report file's records as plain lines
// (line feed endings) unless --quiet or a data file goes there. Warnings
// and errors go to standard error, one line each, naming the file and, for
// a project file error, its record and item. Data files are written only
// for a completed run, and whole or not at all; the report file also for a
// run that ends as the dialogue's would have written it (not feasible, a
// project the model cannot hold). Every output is checked before the run
// and put in place together with the others (see output_set.h). A run
// that runs out of memory or cannot start its threads ends with status 1
// and writes nothing.
#ifndef KESTRUNE_CLI_SCRIPTED_RUN_H_
#define KESTRUNE_CLI_SCRIPTED_RUN_H_

#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/output_target.h"
#include "cli/run_console.h"
#include "textio/channel.h"

namespace kestrune {

// Runs `options` and returns the exit status.
int RunScripted(const Options& options, const ScriptedConsole& console);

// The whole program for the command line `args` (args[0] is the
// program's name): help, version, a usage error, a run or a comparison
// (compare_run.h). Returns the exit
// status; a refused write of help or version to standard output is status
// 1.
int RunCommandLine(const std::vector<std::string>& args,
                   const ScriptedConsole& console);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_SCRIPTED_RUN_H_
