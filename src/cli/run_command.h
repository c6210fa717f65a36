// A scripted run: the project file named on the command line, studied
// without any dialogue, its results on standard output and in the files the
// options name, and an exit status a script can act on (see refusal.h).
//
// The report file is byte for byte what the dialogue writes for the same
// seed and project, the not-feasible case included (heading and well lines
// only). Standard output gets the report file's records as plain lines
// (line feed endings) unless --quiet or a data file goes there, then the
// figures. Warnings and errors go to standard error, one line each, naming
// the file and, for a project file error, its record and item. Data files
// are written only for a completed run, and whole or not at all; the report
// file also for a run that ends as the dialogue's would have written it (not
// feasible, a project the model cannot hold). Every output is checked
// before the run and put in place together with the others (see
// output_set.h). A run that runs out of memory or cannot start its threads
// ends with status 1 and writes nothing.
//
// With --fields above 1 the run is a study over well fields: no report's
// records (they belong to one field), the fields' lines before the pooled
// figures.
#ifndef KESTRUNE_CLI_RUN_COMMAND_H_
#define KESTRUNE_CLI_RUN_COMMAND_H_

#include "cli/console.h"
#include "cli/options.h"

namespace kestrune {

// Runs `options` and returns the exit status.
int RunScripted(const RunOptions& options, const Console& console);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_RUN_COMMAND_H_
