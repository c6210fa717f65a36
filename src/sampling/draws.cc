/*
 * Maps a deviate z through a triple: p[1] plus z times the lower spread when z is negative, the
 * upper spread otherwise.
 */
#include "sampling/draws.h"

namespace kestrune {

float gauss(float z, const Triple& p) {
  // Example: z = -1.5 and p = (1, 2, 4) give 2 - 1.5 * 1 = 0.5.
  long double spread = z > 0.0f ? static_cast<long double>(p[2]) - p[1]
                                : static_cast<long double>(p[1]) - p[0];
  return static_cast<float>(p[1] + z * spread);
}

float interp(float z, const Triple& p) {
  if (z == 0.0f) return p[1];
  long double spread = z < 0.0f ? static_cast<long double>(p[1]) - p[0]
                                : static_cast<long double>(p[2]) - p[1];
  return static_cast<float>(p[1] + z * spread);
}

}  // namespace kestrune
