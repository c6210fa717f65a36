// The JSON library's tree as the data outputs build it, and the writer that
// turns it into text: the numbers and strings laid out as the program writes
// them. Seen only by the unit that writes the JSON documents.
//
// Every number is written as the shortest text that reads back to it. A
// single-precision value is kept as the double nearest to the single's
// shortest decimal (at most 9 significant digits); the shortest text of
// that double is the same decimal, since any other decimal of at most 9
// digits lies more than 2^-53 of the value away from it.
#ifndef KESTRUNE_OUTPUTS_DATA_JSON_TREE_H_
#define KESTRUNE_OUTPUTS_DATA_JSON_TREE_H_

#include <nlohmann/json.hpp>
#include <string>

#include "analysis/precision.h"
#include "analysis/proportion.h"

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
// JsonNumberText, strings as JsonStringText.
std::string JsonDocument(const Json& root);

// A number as a document writes it: the shortest decimal that reads back to
// the double, laid out as "66.0", "0.0123", "1e-05", "1.5e+16"; a value
// that is not finite is null.
std::string JsonNumberText(double value);

// A string as a document writes it, quoted and escaped; bytes that are not
// UTF-8 (a file name may hold any) each become U+FFFD.
std::string JsonStringText(const std::string& text);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_DATA_JSON_TREE_H_
