// Small activity tables and a whole two-well project shared by the tests of
// the realisation model and of the run engine.
#ifndef KESTRUNE_MODEL_ACTIVITY_TABLE_TESTUTIL_H_
#define KESTRUNE_MODEL_ACTIVITY_TABLE_TESTUTIL_H_

#include <vector>

#include "model/field_sizing.h"
#include "model/operating_figures_testutil.h"
#include "project/project.h"

namespace kestrune {

inline WellField FieldOf(int32_t nseq1, int32_t nseq2) {
  WellField f;
  f.nseq1 = nseq1;
  f.nseq2 = nseq2;
  f.nact = nseq1 + nseq2 + 2;
  return f;
}

inline Project ActivityProject() {
  Project p;
  p.prepdur = {0.5f, 1.0f, 2.0f};
  p.prepcost = {-120.0f, -100.0f, -90.0f};
  p.plantdur = {1.0f, 1.5f, 2.5f};
  p.plantcost = {-150.0f, -192.0f, -250.0f};
  return p;
}

inline WellField ActivityTable(const Project& p, int32_t nseq1, int32_t nseq2) {
  WellField f = FieldOf(nseq1, nseq2);
  f.actdur[0] = p.prepdur;
  f.actcost[0] = p.prepcost;
  for (int32_t row = 2; row <= f.nact - 1; ++row) {
    f.actdur[row - 1] = {0.125f, 0.25f, 0.5f};
    f.actcost[row - 1] = {-8.0f, -10.0f, -11.0f};
  }
  return f;
}

// A whole project for the realisation loop: one well in each sequence, the
// operating figures of the operating model's tests (full-year revenue
// 68.484375 at the means of capfac and price).
inline Project LoopProject() {
  Project p = ActivityProject();
  SetOperatingFigures(p);
  p.deadline = 1.5f;
  p.life = 2;
  p.nreal = 2;
  p.r1 = 0.0f;
  p.r2 = 0.5f;
  p.acc = 1e-5f;
  return p;
}

// The deviates of one realisation: four activities, then the operating
// model's fourteen (see BookOperatingYearsTest.DrawOrderOfOneRealisation).
inline std::vector<float> RealisationScript(float plant_z) {
  return {0.0f, 0.0f,  0.0f,  plant_z,               // activities
          1.0f, -1.0f, -1.0f, 1.0f,    0.0f,         // up to priceesc
          1.0f, -1.0f, 1.0f,  0.0f,    0.0f, -1.0f,  // two years
          1.0f, -1.0f, 0.5f};                        // make-up wells
}

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_ACTIVITY_TABLE_TESTUTIL_H_
