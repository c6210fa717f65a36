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
// for a completed run, and whole or not at all.
#ifndef KESTRUNE_CLI_SCRIPTED_RUN_H_
#define KESTRUNE_CLI_SCRIPTED_RUN_H_

#include "cli/options.h"
#include "textio/channel.h"

namespace kestrune {

struct ScriptedConsole {
  ByteSink& out;
  ByteSink& err;
  bool err_is_terminal = false;  // shows the progress line there
};

// Runs `options` and returns the exit status.
int RunScripted(const Options& options, const ScriptedConsole& console);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_SCRIPTED_RUN_H_
