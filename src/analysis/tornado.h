// The tornado chart of a run: for the uncertain quantities that drive the
// rate of return most, the spread of the rate of return among the
// realisations that drew the quantity low and among those that drew it
// high.
#ifndef KESTRUNE_ANALYSIS_TORNADO_H_
#define KESTRUNE_ANALYSIS_TORNADO_H_

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/rank_correlation.h"

namespace kestrune {

// One bar: the realisations whose value of the quantity lies in one end
// tenth of its values, and their P90 and P10 rates of return (the 10 % and
// 90 % quantiles of those rates, as QuantileRank defines them).
struct TornadoBar {
  std::size_t count = 0;  // realisations in the tenth, ties included
  float bound = 0;        // the tenth's inner edge, a value of the quantity
  float p90 = 0;          // pessimistic rate of return of those realisations
  float p10 = 0;          // speculative rate of return of those realisations

  bool operator==(const TornadoBar&) const = default;
};

struct TornadoBars {
  TornadoBar low;   // realisations with value <= low.bound
  TornadoBar high;  // realisations with value >= high.bound

  bool operator==(const TornadoBars&) const = default;
};

// The lowest and highest tenths of one quantity over n realisations.
//
// With m = ceil(n / 10), the lowest tenth is every realisation whose value
// is at or below the m-th smallest value, the highest tenth every one whose
// value is at or above the m-th largest. A tenth therefore holds at least m
// realisations, and more when others share its edge value: realisations
// that drew the same value are never told apart by the order they came in.
// The two tenths share no realisation unless the m-th smallest and the m-th
// largest values are equal (which takes at least 80 % of the realisations
// drawing one value): the tenths cannot be told apart then, and there are
// no bars. A quantity drawn with no spread is the usual case; a single
// realisation is another.
//
// `values[k]` and `rates[k]` belong to realisation k + 1. No bars for
// samples of different lengths or empty ones. Precondition: no value or
// rate is not a number.
std::optional<TornadoBars> FigureTornado(std::span<const float> values,
                                         std::span<const float> rates);

// The indices of the `keep` quantities with the largest correlation
// magnitudes, largest first; quantities of equal magnitude keep their
// order. Those with no correlation (drawn with no spread) come after all
// the others, in their order. Fewer than `keep` quantities give them all.
std::vector<std::size_t> StrongestQuantities(
    std::span<const RankCorrelation> correlations, std::size_t keep);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_TORNADO_H_
