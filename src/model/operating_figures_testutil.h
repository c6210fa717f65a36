// Operating figures shared by the tests of the operating model and of the
// realisation loop. At the means (capacity factor 0.5, price 0.125) a full
// year's revenue is 0.5 * 8766 * 125 * 0.125 / 1000 = 68.484375 million USD,
// exact in single precision. O&M costs 2 a year at the mean; price growth 0.5
// and O&M growth 0.25 a year; make-up wells of 25 MW (one reaches the batch
// target of 125 * 0.2 = 25 MW) costing 3 each.
#ifndef KESTRUNE_MODEL_OPERATING_FIGURES_TESTUTIL_H_
#define KESTRUNE_MODEL_OPERATING_FIGURES_TESTUTIL_H_

#include "project/project.h"

namespace kestrune {

inline void SetOperatingFigures(Project& p) {
  p.capacity = 125.0f;
  p.penalty = 0.5f;
  p.wellfac = 1.0f;
  p.capfac = {0.25f, 0.5f, 0.75f};
  p.priceesc = {0.25f, 0.5f, 0.75f};
  p.price = {0.0625f, 0.125f, 0.1875f};
  p.omcost = {1.0f, 2.0f, 4.0f};
  p.omesc = {0.0f, 0.25f, 0.5f};
  p.wellmw = {10.0f, 25.0f, 40.0f};
  p.wellcost = {-2.0f, -3.0f, -5.0f};
}

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_OPERATING_FIGURES_TESTUTIL_H_
