// A triple: an uncertain quantity given as the value one standard deviation
// below the mean, the mean, and the value one standard deviation above it.
// Element 0 is the lower value, 1 the mean, 2 the upper value; the two
// spreads may differ, and nothing requires the three to be in order.
#ifndef KESTRUNE_SAMPLING_TRIPLE_H_
#define KESTRUNE_SAMPLING_TRIPLE_H_

#include <array>

namespace kestrune {

using Triple = std::array<float, 3>;

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_TRIPLE_H_
