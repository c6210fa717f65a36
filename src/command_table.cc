/*
 * Holds the command table and the dispatcher that runs one entry for a command line. Six entries
 * go through ParseAndRun, which parses into the command's options struct and then either writes
 * the parser's answer or runs the command. The unnamed entry is the scripted run, and its help
 * lists the synopsis of every named entry. RunCommandLine compares only args[1] with the names and
 * falls back to the unnamed entry.
 */
#include "command_table.h"

#include "cli/compare_command.h"
#include "cli/options.h"
#include "cli/project_commands.h"
#include "cli/refusal.h"
#include "cli/run_command.h"
#include "server/serve_command.h"

namespace kestrune {
namespace {

// Writes the answer a command line got (help, version, a usage error) and
// returns its status; a refused write of help or version to standard
// output is status 1.
int Reply(const Answer& answer, const Console& console) {
  // When the write is refused, the refusal's text goes to the error stream and its status replaces
  // the answer's. The answer's own error text is then never written.
  if (Refusal refusal = WriteOut(console.out, answer.out); refusal.refused()) {
    Say(console.err, refusal.text);
    return refusal.status;
  }
  (void)console.err.Write(answer.err.data(), answer.err.size());
  return answer.status;
}

// Parses with `parse` and runs with `run`.
template <typename Options, auto parse, auto run>
int ParseAndRun(const Command& command, const std::vector<std::string>& args,
                const Console& console) {
  const CommandLine<Options> line = parse(args, command.summary);
  // No options means help, version or a usage error: the answer is written and its status
  // returned, and run is never called.
  if (!line.options) return Reply(line.answer, console);
  return run(*line.options, console);
}

// The commands' lines in the run's help.
std::string CommandLines() {
  std::string lines;
  for (const Command& command : Commands()) {
    // Unnamed entries are skipped, so the scripted run does not list itself; each synopsis gets
    // two spaces before it and a newline after, e.g. "  kestrune schema\n".
    if (command.name != nullptr) {
      lines += std::string("  ") + command.synopsis + "\n";
    }
  }
  return lines;
}

int Scripted(const Command& command, const std::vector<std::string>& args,
             const Console& console) {
  // Only the scripted run's parser is also given the command lines, for its help.
  const CommandLine<RunOptions> line =
      ParseRunLine(args, command.summary, CommandLines());
  if (!line.options) return Reply(line.answer, console);
  return RunScripted(*line.options, console);
}

int Serve(const Command&, const std::vector<std::string>& args,
          const Console& console) {
  // The summary is not passed on; the server gets the whole args, program name included, and only
  // the two output streams.
  return server::RunServe(args, console.out, console.err);
}

constexpr Command kCommands[] = {
    {"describe", "kestrune describe [--json] PROJECT",
     "Print every quantity of a project file with its value(s), unit and "
     "record, grouped.",
     ParseAndRun<DescribeOptions, ParseDescribeLine, RunDescribe>},
    {"check", "kestrune check PROJECT",
     "Report every error and every plausibility notice of a project file, "
     "one line each. Exit status 0 with notices, 4 with errors.",
     ParseAndRun<CheckOptions, ParseCheckLine, RunCheck>},
    {"set", "kestrune set PROJECT NAME=VALUE... -o OUT [--force]",
     "Write a copy of a project file in which only the named values change: "
     "NAME=V for one value (on a triple: all three), NAME=LOW,MEAN,HIGH for "
     "a triple.",
     ParseAndRun<SetOptions, ParseSetLine, RunSet>},
    {"new", "kestrune new OUT [--force]",
     "Write a template project file: every label line says what the value "
     "after it is, its unit and its sign.",
     ParseAndRun<NewOptions, ParseNewLine, RunNew>},
    {"schema", "kestrune schema",
     "Print the JSON Schema of what describe --json prints.",
     ParseAndRun<SchemaOptions, ParseSchemaLine, RunSchema>},
    {"compare", "kestrune compare [OPTIONS] [NAME=]PROJECT [NAME=]PROJECT...",
     "kestrune compare: the same study of several alternatives, each against "
     "the first.",
     ParseAndRun<CompareOptions, ParseCompareLine, RunCompare>},
    {"serve",
     "kestrune serve [DIR] [--port N] [--listen ADDR] [--max-realisations N]",
     server::kServeSummary, Serve},
    {nullptr, "kestrune [OPTIONS] PROJECT",
     "kestrune: Monte Carlo estimate of the economics of a geothermal power "
     "project.",
     Scripted},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

int RunCommandLine(const std::vector<std::string>& args,
                   const Console& console) {
  // The first unnamed entry is kept as the fallback, and a name equal to args[1] wins and ends the
  // search. For example, {"kestrune", "check", "p.dat"} picks check, but {"kestrune", "--seed",
  // "1", "check"} is a scripted run.
  const Command* chosen = nullptr;
  for (const Command& command : kCommands) {
    if (command.name == nullptr) {
      if (chosen == nullptr) chosen = &command;
    } else if (args.size() > 1 && args[1] == command.name) {
      chosen = &command;
      break;
    }
  }
  // chosen is not null here as long as the table keeps its unnamed entry.
  return RefuseStorage(console.err,
                       "storage for the command line could not be had",
                       [&] { return chosen->run(*chosen, args, console); });
}

}  // namespace kestrune
