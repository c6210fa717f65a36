// How often the draws of a triple fall outside a range.
//
// A triple's draws follow a two-piece normal law: mean + z * (upper - mean)
// for a standard normal deviate z above 0, mean + z * (mean - lower) for z
// at or below 0. The draws are never clipped, so a wide or lopsided triple
// draws values that cannot be (a negative duration, a capacity factor
// above 1) as often as this law says.
#ifndef KESTRUNE_PROJECT_DRAW_BOUNDS_H_
#define KESTRUNE_PROJECT_DRAW_BOUNDS_H_

#include "project/quantities.h"
#include "sampling/triple.h"

namespace kestrune {

// The probability that a draw of `t` lies below `bound`.
double ShareBelow(const Triple& t, double bound);

// The probability that a draw of `t` lies outside `range` (below its low
// end or above its high end). Not a number when `t` holds one.
double ShareOutside(const Triple& t, const Range& range);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_DRAW_BOUNDS_H_
