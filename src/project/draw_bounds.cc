#include "project/draw_bounds.h"

#include <cmath>
#include <limits>

namespace kestrune {
namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// P(z in half and mean + z * spread < bound), for the half z <= 0
// (`upper` false) or z > 0 (`upper` true).
double HalfBelow(double mean, double spread, double bound, bool upper) {
  if (spread == 0) return mean < bound ? 0.5 : 0.0;
  double t = (bound - mean) / spread;
  // spread > 0: z < t; spread < 0: z > t.
  if (!upper) {
    return spread > 0 ? Phi(std::min(t, 0.0)) : (t < 0 ? 0.5 - Phi(t) : 0.0);
  }
  return spread > 0 ? (t > 0 ? Phi(t) - 0.5 : 0.0)
                    : (t > 0 ? 1.0 - Phi(t) : 0.5);
}

}  // namespace

double ShareBelow(const Triple& t, double bound) {
  double low = t[0], mean = t[1], high = t[2];
  return HalfBelow(mean, mean - low, bound, false) +
         HalfBelow(mean, high - mean, bound, true);
}

double ShareOutside(const Triple& t, const Range& range) {
  for (float v : t) {
    if (std::isnan(v)) return std::numeric_limits<double>::quiet_NaN();
  }
  double share = 0;
  if (range.low) share += ShareBelow(t, *range.low);
  // Above the high end is below its negative, for the negated triple.
  if (range.high)
    share += ShareBelow(Triple{-t[0], -t[1], -t[2]}, -*range.high);
  return share;
}

}  // namespace kestrune
