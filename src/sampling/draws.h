// Draws of an uncertain quantity: a standard normal deviate z mapped through
// a triple. Below the mean the lower spread applies, above it the upper one,
// so the drawn value follows a two-piece normal law. Nothing is clipped.
//
// The two routines keep the model's names: `gauss` is the draw itself (the
// deviate's Gaussian law carried through the triple); `interp` reads the
// same deviate as a position between the triple's values and interpolates
// linearly, which is how the model takes an activity's cost from the
// deviate that drew its duration.
#ifndef KESTRUNE_SAMPLING_DRAWS_H_
#define KESTRUNE_SAMPLING_DRAWS_H_

#include "sampling/triple.h"

namespace kestrune {

// p[1] + z * (p[2] - p[1]) for z > 0, else p[1] + z * (p[1] - p[0]); formed
// in extended precision (difference, product, sum) and rounded once.
// (Defined here: every realisation maps some hundred deviates.)
//
// The side is chosen by indexing the triple, not by a branch: the sign of a
// deviate is as likely one way as the other, so a branch would be
// mispredicted half the time. Either way the same difference of the same
// two singles is formed.
inline float gauss(float z, const Triple& p) {
  const float* side = p.data() + (z > 0.0f);  // a not-a-number z: lower
  long double spread = static_cast<long double>(side[1]) - side[0];
  return static_cast<float>(p[1] + z * spread);
}

// The same value as gauss for every finite z (z == 0 gives p[1] exactly);
// the model uses it for the second quantity taken from one deviate.
inline float interp(float z, const Triple& p) {
  if (z == 0.0f) return p[1];
  const float* side = p.data() + !(z < 0.0f);  // a not-a-number z: upper
  long double spread = static_cast<long double>(side[1]) - side[0];
  return static_cast<float>(p[1] + z * spread);
}

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_DRAWS_H_
