// The JSON library's tree as the data outputs build it, and the writer that
// turns it into text. Seen only by the units that write JSON objects.
//
// Every number is written as the shortest text that reads back to it. A
// single-precision value is kept as the double nearest to the single's
// shortest decimal (at most 9 significant digits); the shortest text of
// that double is the same decimal, since any other decimal of at most 9
// digits lies more than 2^-53 of the value away from it.
#ifndef KESTRUNE_OUTPUTS_JSON_TREE_H_
#define KESTRUNE_OUTPUTS_JSON_TREE_H_

#include <nlohmann/json.hpp>
#include <string>

#include "outputs/run_results.h"

namespace kestrune {

using Json = nlohmann::ordered_json;

// A single-precision result, written as its shortest decimal; null when it
// is not finite.
Json Number(float value);

// A figure formed in double; null when it is not finite.
Json Real(double value);

// A quantile with its interval; `single` when its values are
// single-precision results (rates of return), written as such.
Json QuantileJson(const QuantileFigure& figure, bool single);
// P90, P50 and P10 likewise.
Json ThreeJson(const RateFigures& figures, bool single);
// A share with its interval.
Json ProportionJson(const Proportion& p);

// The tree indented by two as text, ending with a line feed; numbers as
// JsonNumberText, strings as JsonStringText (json.h).
std::string JsonDocument(const Json& root);

// The object of one run as JsonText writes it (json.h).
Json RunJson(const RunResults& results, const char* version);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_JSON_TREE_H_
