// The command line of a scripted run: kestrune [OPTIONS] PROJECT.
//
// A scripted run reads the project file named on the command line and
// writes its results without any dialogue: the report's records on
// standard output, and whatever files the options ask for.
#ifndef KESTRUNE_CLI_OPTIONS_H_
#define KESTRUNE_CLI_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {

// Exit statuses of a scripted run. A run that a signal ends dies by that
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

// More threads than this are a usage error: a run gains nothing from more
// threads than processors, and each one takes a stack.
inline constexpr int kMaxThreads = 1024;

struct Options {
  std::string project;  // "-": standard input, read whole
  int32_t seed = 1;
  std::string report;  // empty: no report file
  std::string csv;     // empty: none; "-": standard output
  std::string json;
  std::string html;
  int threads = 0;  // 0: every processor the run may use; else 1..kMaxThreads
  bool quiet = false;
  double precision = 0.001;  // wanted half-width of the P50 interval
  // A realisation without a rate of return is counted, not fatal.
  bool keep_going = false;
  double discount = 0.1;         // the discount rate of NPV and levelised cost
  std::optional<double> hurdle;  // the rate of return to beat; the
                                 // discount rate when not given
  double hurdle_rate() const { return hurdle.value_or(discount); }
  // Changes of the project's values, NAME=VALUE, applied in memory in this
  // order; then, with `deterministic`, every triple set to its mean.
  std::vector<std::string> set;
  bool deterministic = false;
  // A study over well fields: their number (1: the run of the seed's one
  // field) and, when given, the realisations of each (else the project's).
  int32_t fields = 1;
  std::optional<int32_t> realisations;
  // A comparison (kestrune compare): the alternatives as given,
  // [NAME=]PROJECT, two or more; `project` is then unused, and `set` may
  // name an alternative (NAME:QUANTITY=VALUE). The CSV has a row per
  // alternative, or with `csv_per_realisation` one per realisation and
  // alternative.
  std::vector<std::string> alternatives;
  bool csv_per_realisation = false;
};

// What the command line asks for: a run with its options, or an answer
// (help, version, a usage error) and the status to end with.
struct CommandLine {
  std::optional<Options> options;
  int status = kExitDone;
  std::string out;  // for standard output (help, version)
  std::string err;  // for standard error (one line naming the fault)
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether `args` (args[0] the program's name) is a comparison:
// "kestrune compare ...".
bool IsCompareCommand(const std::vector<std::string>& args);

// The command line of a comparison: Options with `alternatives` set.
CommandLine ParseCompareLine(const std::vector<std::string>& args);

// The program's version.
const char* Version();

}  // namespace kestrune

#endif  // KESTRUNE_CLI_OPTIONS_H_
