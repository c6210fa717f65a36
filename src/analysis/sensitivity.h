// What drives a run's result (the rate of return, or any other figure of a
// realisation): for each input, its rank (Spearman) correlation with the
// result and its tornado bars (the median result among the realisations
// that drew it low and among those that drew it high), the inputs in order
// of their swing.
//
// The inputs of a run are its drivers (model/drawn_quantities.h): one per
// deviate, so a stage's duration and its cost, which move together, are
// one input, not two mirror images. A driver's value is its mean deviate, so
// a high value means every quantity it drives lies towards its triple's
// third value; each input says in words what that is for the project at
// hand ("longer and dearer"), so that a sign reads the way a reader
// expects: a negative correlation means high draws lower the result.
#ifndef KESTRUNE_ANALYSIS_SENSITIVITY_H_
#define KESTRUNE_ANALYSIS_SENSITIVITY_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/rank_correlation.h"
#include "analysis/tornado.h"
#include "project/project.h"
#include "run/engine.h"

namespace kestrune {

// One input: its value in each realisation, in realisation order.
struct SensitivityInput {
  std::string key;   // for data files
  std::string name;  // for people
  std::string high;  // what a high value means, e.g. "longer and dearer"
  std::span<const float> values;
  // False for an input drawn with no spread at all: its deviates still
  // vary, but nothing they drive does, so it has no correlation and no
  // bars.
  bool varies = true;
};

struct SensitivityEntry {
  std::string key;
  std::string name;
  std::string high;
  RankCorrelation correlation;
  std::optional<TornadoBars> tornado;
};

// Every input, the largest swing first (see BySwing); inputs without bars
// (drawn with no spread) last.
using Sensitivity = std::vector<SensitivityEntry>;

// Preconditions: every input holds as many values as `results`; no value
// is not a number; results may be infinite, never not a number.
Sensitivity AnalyseSensitivity(std::span<const SensitivityInput> inputs,
                               std::span<const double> results);

// The drivers kept in `log` (log.keep_drivers) as inputs, named, with what
// a high draw means for `project`'s triples. The inputs refer to the log's
// values, which must outlive them.
std::vector<SensitivityInput> DriverInputs(const RealisationLog& log,
                                           const Project& project);

// What a high draw of quantity `q` means for `project` ("longer",
// "dearer", "higher", ...), or "" when its triple has no upper spread.
std::string HighDraw(const Project& project, int q);

// Whether quantity `q`'s triple in `project` has any spread.
bool Varies(const Project& project, int q);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_SENSITIVITY_H_
