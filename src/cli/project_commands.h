// Commands on project files, named by the first argument:
//
//   kestrune describe [--json] PROJECT
//   kestrune check PROJECT
//   kestrune set PROJECT NAME=VALUE... -o OUT [--force]
//   kestrune new OUT [--force]
//   kestrune schema
//
// describe prints every quantity with its value(s), unit and record; check
// prints every error and every plausibility notice, one line each; set
// writes a copy of the project with the named values changed; new writes a
// template project; schema prints the JSON Schema of describe --json. A
// project file named like a command is run as a scripted run by naming it
// with a path (./check) or after an option (kestrune --seed 1 check).
//
// Exit statuses are those of a scripted run (options.h): 0 done (check:
// with notices at most), 2 usage, 3 the project file cannot be read, 4 it
// is invalid (check: it has errors), 6 the output cannot be written or
// exists already.
#ifndef KESTRUNE_CLI_PROJECT_COMMANDS_H_
#define KESTRUNE_CLI_PROJECT_COMMANDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "textio/channel.h"

namespace kestrune {

// True when `first_argument` names one of the commands.
bool IsProjectCommand(std::string_view first_argument);

// Runs the command of `args` (the program's name first, the command
// second); what it prints goes to `out`, warnings and errors to `err`.
// Returns the exit status.
int RunProjectCommand(const std::vector<std::string>& args, ByteSink& out,
                      ByteSink& err);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_PROJECT_COMMANDS_H_
