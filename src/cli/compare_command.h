// A comparison of alternatives: `kestrune compare [OPTIONS] [NAME=]PROJECT
// [NAME=]PROJECT...`. Every alternative runs the same study (the seed, the
// well fields, the discount rate, the hurdle, keep-going) on every thread,
// one after another; each is then compared with the first
// (study/comparison_study.h: paired where the realisations drew the same
// deviates).
//
// Names: NAME=PROJECT names the alternative NAME (the text before the first
// '=' when it holds no '/'); otherwise the file's name without its folder
// and extension. Two alternatives of one name are refused. --set
// NAME:QUANTITY=VALUE changes one alternative, QUANTITY=VALUE every one.
//
// Outputs: a table and the comparisons on standard output (unless --quiet
// or a data file goes there), and the JSON, CSV and page the options name,
// checked before the run and put in place together (output_set.h). An
// alternative that fails (a project that cannot be read, a usage error in
// its changes, a realisation without a rate of return without
// --keep-going) is named in the message, and nothing is written. The exit
// statuses are a run's (refusal.h).
#ifndef KESTRUNE_CLI_COMPARE_COMMAND_H_
#define KESTRUNE_CLI_COMPARE_COMMAND_H_

#include <optional>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/refusal.h"

namespace kestrune {

// An alternative as the command line gives it.
struct AlternativeName {
  std::string name;
  std::string path;
};

// Splits [NAME=]PROJECT.
AlternativeName NameAlternative(const std::string& text);

// The changes of `set` that apply to alternative `name`, in order, without
// the name; the usage refusal of a change that names no alternative of
// `names`.
Refusal ChangesOf(const std::vector<std::string>& set, const std::string& name,
                  const std::vector<std::string>& names,
                  std::vector<std::string>& changes);

// Runs the comparison `options` and returns the exit status.
int RunCompare(const CompareOptions& options, const Console& console);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_COMPARE_COMMAND_H_
