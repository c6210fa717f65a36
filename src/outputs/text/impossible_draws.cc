/*
 * Reports, per quantity, how many realisations drew outside its physical range. The quantities are
 * walked in index order, skipping those with a zero count. Each range is worded from the
 * quantity's description, with an infinite bound turned into "at most" or "at least". The warnings
 * reuse that list and add the run's realisation count.
 */
#include "outputs/text/impossible_draws.h"

#include <cmath>

#include "analysis/run_analysis.h"
#include "model/drawn_quantities.h"
#include "outputs/text/number_text.h"

namespace kestrune {

std::vector<ImpossibleDraw> ImpossibleDraws(const RunAnalysis& a) {
  std::vector<ImpossibleDraw> draws;
  for (int q = 0; q < kQuantityCount; ++q) {
    if (a.impossible[q] == 0) continue;
    const QuantityInfo& info = Describe(q);
    // An infinite lowest bound leaves only the upper limit to state, and an infinite highest bound
    // only the lower one. Otherwise both finite bounds are joined with "to".
    std::string range =
        std::isinf(info.lowest)    ? "at most " + ShortestDecimal(info.highest)
        : std::isinf(info.highest) ? "at least " + ShortestDecimal(info.lowest)
                                   : ShortestDecimal(info.lowest) + " to " +
                                         ShortestDecimal(info.highest);
    draws.push_back({info.name, range + " " + info.unit, a.impossible[q]});
  }
  return draws;
}

std::vector<std::string> ImpossibleDrawWarnings(const RunAnalysis& a) {
  std::vector<std::string> warnings;
  for (const ImpossibleDraw& draw : ImpossibleDraws(a)) {
    // std::to_string writes the counts without grouping, e.g. "24 of 1000".
    warnings.push_back(draw.name + ": " + std::to_string(draw.realisations) +
                       " of " + std::to_string(a.realisations) +
                       " realisations drew a value outside its physical "
                       "range (" +
                       draw.range + "); the draws are not clipped");
  }
  return warnings;
}

}  // namespace kestrune
