// The quantities some realisations drew outside their physical range, in
// words: for the page's note and for the warnings on standard error. The
// draws stay as they are; these only say so.
#ifndef KESTRUNE_OUTPUTS_TEXT_IMPOSSIBLE_DRAWS_H_
#define KESTRUNE_OUTPUTS_TEXT_IMPOSSIBLE_DRAWS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

struct RunAnalysis;

// A quantity some realisations drew outside its physical range.
struct ImpossibleDraw {
  std::string name;   // of the quantity
  std::string range;  // its physical range, in words with its unit
  int64_t realisations = 0;
};

// The quantities some realisations of `a` drew outside their physical
// range, in table order, each with the range in words ("0 to 1 fraction",
// "at least 0 MW").
std::vector<ImpossibleDraw> ImpossibleDraws(const RunAnalysis& a);

// One warning for each of them: "Capacity factor: 24 of 1000 realisations
// drew a value outside its physical range (0 to 1 fraction); the draws are
// not clipped".
std::vector<std::string> ImpossibleDrawWarnings(const RunAnalysis& a);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_IMPOSSIBLE_DRAWS_H_
