// The command table: every command of the command line (those of cli/ and
// the workbench of server/, both below it), each a name, its
// line in the run's help, the line its own help begins with, and the
// function that runs it; and the one dispatcher that picks the command a
// command line names.
//
// The first argument names a command; any other command line is a
// scripted run (the table's entry without a name), so a project file named
// like a command runs as ./NAME or after --. Adding a command is one entry
// here, one options struct with its parser (options.h), and the command's
// own file: a study command makes one call of the study sequence
// (study/study_run.h) and hands the results to its writers.
#ifndef KESTRUNE_COMMAND_TABLE_H_
#define KESTRUNE_COMMAND_TABLE_H_

#include <span>
#include <string>
#include <vector>

#include "cli/console.h"

namespace kestrune {

struct Command {
  const char* name;      // the first argument; nullptr for the scripted run
  const char* synopsis;  // its line in the run's help
  const char* summary;   // the line its help begins with
  // Parses `args` (the program's name first) and runs the command; returns
  // the exit status.
  int (*run)(const Command& command, const std::vector<std::string>& args,
             const Console& console);
};

// Every command, in the order the run's help lists them.
std::span<const Command> Commands();

// The whole program for the command line `args` (args[0] is the program's
// name, and there is at least one argument more): the command it names, or
// a scripted run. Returns the exit status. Storage that cannot be had ends
// it with status 1.
int RunCommandLine(const std::vector<std::string>& args,
                   const Console& console);

}  // namespace kestrune

#endif  // KESTRUNE_COMMAND_TABLE_H_
