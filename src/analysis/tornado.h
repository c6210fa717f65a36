// The tornado chart of a run: for each driver of the uncertainty, the
// median result (rate of return, NPV, ...) among the realisations that drew
// the driver low and among those that drew it high, and the swing between
// the two: how far the result moves when that one input goes from its low
// tenth to its high tenth, the others falling as they may.
#ifndef KESTRUNE_ANALYSIS_TORNADO_H_
#define KESTRUNE_ANALYSIS_TORNADO_H_

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/precision.h"
#include "analysis/rank_correlation.h"

namespace kestrune {

// One end of a driver: the realisations whose value lies in one end tenth
// of its values, and the sample P50 of their results with its 95 %
// interval (QuantileRank and QuantileRankInterval of their count).
struct TornadoGroup {
  std::size_t count = 0;  // realisations in the tenth, ties included
  float bound = 0;        // the tenth's inner edge, a value of the driver
  QuantileFigure p50;

  bool operator==(const TornadoGroup&) const = default;
};

struct TornadoBars {
  TornadoGroup low;   // realisations with value <= low.bound
  TornadoGroup high;  // realisations with value >= high.bound

  // high.p50 - low.p50: positive when a high draw raises the result. Not
  // finite when a group's P50 is not (results below any value).
  double swing() const { return high.p50.value - low.p50.value; }

  bool operator==(const TornadoBars&) const = default;
};

// The lowest and highest tenths of one driver over n realisations.
//
// With m = ceil(n / 10), the lowest tenth is every realisation whose value
// is at or below the m-th smallest value, the highest tenth every one whose
// value is at or above the m-th largest. A tenth therefore holds at least m
// realisations, and more when others share its edge value: realisations
// that drew the same value are never told apart by the order they came in.
// (A triple with one flat side draws its mean for half the realisations, so
// a tenth can hold half of them: the counts say so.) The two tenths share no
// realisation unless the m-th smallest and the m-th largest values are
// equal (which takes at least 80 % of the realisations drawing one value):
// the tenths cannot be told apart then, and there are no bars. A driver
// drawn with no spread is the usual case; a single realisation is another.
//
// `values[k]` and `results[k]` belong to realisation k + 1. No bars for
// samples of different lengths or empty ones. Preconditions: no value is
// not a number; results may be infinite (a rate below any rate), never not
// a number.
std::optional<TornadoBars> FigureTornado(std::span<const float> values,
                                         std::span<const double> results);

// The order in which bars are drawn: the largest swing first (an infinite
// one before every finite one), drivers without bars after all those with
// bars, equal swings in their given order.
std::vector<std::size_t> BySwing(
    std::span<const std::optional<TornadoBars>> bars);

// The indices of the `keep` quantities with the largest correlation
// magnitudes, largest first; quantities of equal magnitude keep their
// order. Those with no correlation (drawn with no spread) come after all
// the others, in their order. Fewer than `keep` quantities give them all.
std::vector<std::size_t> StrongestQuantities(
    std::span<const RankCorrelation> correlations, std::size_t keep);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_TORNADO_H_
