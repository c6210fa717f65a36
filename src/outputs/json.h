// The results of a run as one JSON object, for scripts.
//
// Every value is the unrounded single-precision result, written as the
// shortest decimal that reads back to it, so it agrees with the report to
// the report's printed digits. A value that is not a number (the spread of
// a single realisation) is null.
#ifndef KESTRUNE_OUTPUTS_JSON_H_
#define KESTRUNE_OUTPUTS_JSON_H_

#include <string>

#include "outputs/run_results.h"

namespace kestrune {

// The object, indented, ending with a line feed.
std::string JsonText(const RunResults& results, const char* version);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_JSON_H_
