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

// A number as the object writes it: the shortest decimal that reads back to
// the double, laid out as "66.0", "0.0123", "1e-05", "1.5e+16"; a value
// that is not finite is null.
std::string JsonNumberText(double value);

// A string as the object writes it, quoted and escaped; bytes that are not
// UTF-8 (a file name may hold any) each become U+FFFD.
std::string JsonStringText(const std::string& text);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_JSON_H_
