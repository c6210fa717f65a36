// What the data outputs of a run read: what named the run, the well field,
// what the realisations left behind and the report's figures. Writers
// format these; they compute nothing of their own.
#ifndef KESTRUNE_OUTPUTS_RUN_RESULTS_H_
#define KESTRUNE_OUTPUTS_RUN_RESULTS_H_

#include <cstdint>
#include <string>

#include "analysis/run_analysis.h"
#include "model/field_sizing.h"
#include "project/project.h"
#include "results/statistics.h"
#include "run/engine.h"
#include "run/outcomes.h"

namespace kestrune {

struct RunResults {
  std::string project_path;
  int32_t seed = 0;  // as given; seeds n and -n give the same run
  const Project& project;
  const WellField& field;
  const Outcomes& outcomes;      // project.nreal realisations
  const RealisationLog* log;     // per-realisation figures, or null
  const ReportFigures& figures;  // figures.years.size() years
  // Present when the run asked for them.
  const Sensitivity* sensitivity = nullptr;
  const Precision* precision = nullptr;
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_RUN_RESULTS_H_
