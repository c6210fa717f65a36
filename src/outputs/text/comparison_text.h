// What a comparison of alternatives writes on standard output: plain ASCII
// lines, a table with a column per alternative (its well field and headline
// figures), then each alternative against the first, paired or not, and
// the inputs in which the alternatives differ.
//
// The table's rows: production wells, their output (MW), P90, P50 and P10
// of the rate of return with the P50's 95 % interval, the realisations
// without a rate (when any has some), and, when the metrics were computed,
// P50 of NPV, P(NPV < 0), P50 of the levelised cost and of the payback, and
// P(rate of return < hurdle). Each column is as wide as its name needs and
// at least 14 characters, numbers right-aligned.
#ifndef KESTRUNE_OUTPUTS_TEXT_COMPARISON_TEXT_H_
#define KESTRUNE_OUTPUTS_TEXT_COMPARISON_TEXT_H_

#include <string>
#include <vector>

#include "study/comparison_study.h"

namespace kestrune {

// The lines, without line ends.
std::vector<std::string> ComparisonLines(const ComparisonResults& results);

// "paired (common random numbers)" or "not paired, because REASON".
std::string PairingWords(const Pairing& pairing);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_COMPARISON_TEXT_H_
