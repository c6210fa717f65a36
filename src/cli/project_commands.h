// Commands on project files:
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
// template project; schema prints the JSON Schema of describe --json. Each
// reads its project file as every command does (project/project_source.h:
// a regular file only, whole, up to a limit). A project file named like a
// command is run as a scripted run by naming it with a path (./check) or
// after an option (kestrune --seed 1 check).
//
// Exit statuses are those of a scripted run (refusal.h): 0 done (check:
// with notices at most), 1 a refused write to standard output, 2 usage, 3
// the project file cannot be read, 4 it is invalid (check: it has errors),
// 6 the output cannot be written or exists already.
#ifndef KESTRUNE_CLI_PROJECT_COMMANDS_H_
#define KESTRUNE_CLI_PROJECT_COMMANDS_H_

#include "cli/console.h"
#include "cli/options.h"

namespace kestrune {

// Each runs its command and returns the exit status.
int RunDescribe(const DescribeOptions& options, const Console& console);
int RunCheck(const CheckOptions& options, const Console& console);
int RunSet(const SetOptions& options, const Console& console);
int RunNew(const NewOptions& options, const Console& console);
int RunSchema(const SchemaOptions& options, const Console& console);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_PROJECT_COMMANDS_H_
