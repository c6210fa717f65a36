// The command line of every command: its options, parsed from the
// arguments, or the answer the command line gets without running anything
// (help, version, a usage error).
//
//   kestrune [OPTIONS] PROJECT          a scripted run (RunOptions)
//   kestrune compare [OPTIONS] ALT...   a comparison (CompareOptions)
//   kestrune describe|check|set|new|schema ...
//
// The study commands share StudyOptions (seed, well fields, realisations,
// threads, discount, hurdle, precision, keep-going, changes, data files,
// quiet); a run adds the project, the report file and --deterministic, a
// comparison its alternatives and --per-realisation. Every command's
// options are declared once, here, and parsed by one helper, which also
// refuses empty values and values that read as options before the parser
// sees them (the options that take a value, and which of them name a file,
// are read from the declarations).
#ifndef KESTRUNE_CLI_OPTIONS_H_
#define KESTRUNE_CLI_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/refusal.h"
#include "study/study_run.h"

namespace kestrune {

// More threads than this are a usage error: a run gains nothing from more
// threads than processors, and each one takes a stack.
inline constexpr int kMaxThreads = 1024;

// What a command line gets in place of options: help or the version on
// standard output, or a usage error (one line naming the fault) on
// standard error, and the status to end with.
struct Answer {
  int status = kExitDone;
  std::string out;
  std::string err;
};

// Options, or the answer.
template <typename Options>
struct CommandLine {
  std::optional<Options> options;
  Answer answer;
};

// What every command that studies projects takes: the request it makes of
// every project it studies (seed, well fields, realisations, threads,
// keep-going, discount, hurdle, precision; what the realisations keep is
// the command's to add, from the outputs it writes), the changes of the
// projects' values, the data files and whether lines go to standard output.
struct StudyOptions {
  StudyRequest request;
  // Changes of the projects' values, NAME=VALUE (a comparison's may name
  // one alternative, NAME:QUANTITY=VALUE), applied in memory in this order.
  std::vector<std::string> set;
  std::string csv;  // empty: none; "-": standard output
  std::string json;
  std::string html;
  bool quiet = false;  // no lines on standard output
};

// kestrune [OPTIONS] PROJECT.
struct RunOptions {
  StudyOptions study;
  std::string project;  // "-": standard input, read whole
  std::string report;   // empty: no report file
  // After the changes, every triple set to its mean.
  bool deterministic = false;
};

// kestrune compare [OPTIONS] [NAME=]PROJECT [NAME=]PROJECT...: the
// alternatives as given, two or more. The CSV has a row per alternative,
// or with `csv_per_realisation` one per realisation and alternative.
struct CompareOptions {
  StudyOptions study;
  std::vector<std::string> alternatives;
  bool csv_per_realisation = false;
};

// kestrune describe [--json] PROJECT.
struct DescribeOptions {
  std::string project;
  bool json = false;
};

// kestrune check PROJECT.
struct CheckOptions {
  std::string project;
};

// kestrune set PROJECT NAME=VALUE... -o OUT [--force].
struct SetOptions {
  std::string project;
  std::vector<std::string> changes;
  std::string output;  // "-": standard output
  bool force = false;
};

// kestrune new OUT [--force].
struct NewOptions {
  std::string output;  // "-": standard output
  bool force = false;
};

// kestrune schema.
struct SchemaOptions {};

// Each parses the whole command line `args` (args[0] the program's name,
// args[1] the command's for all but the run); `summary` begins the
// command's help, and `commands` lists the other commands in the run's
// help, a line each.
CommandLine<RunOptions> ParseRunLine(const std::vector<std::string>& args,
                                     std::string_view summary,
                                     std::string_view commands);
CommandLine<CompareOptions> ParseCompareLine(
    const std::vector<std::string>& args, std::string_view summary);
CommandLine<DescribeOptions> ParseDescribeLine(
    const std::vector<std::string>& args, std::string_view summary);
CommandLine<CheckOptions> ParseCheckLine(const std::vector<std::string>& args,
                                         std::string_view summary);
CommandLine<SetOptions> ParseSetLine(const std::vector<std::string>& args,
                                     std::string_view summary);
CommandLine<NewOptions> ParseNewLine(const std::vector<std::string>& args,
                                     std::string_view summary);
CommandLine<SchemaOptions> ParseSchemaLine(const std::vector<std::string>& args,
                                           std::string_view summary);

// The program's version.
const char* Version();

}  // namespace kestrune

#endif  // KESTRUNE_CLI_OPTIONS_H_
