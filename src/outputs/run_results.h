// What the data outputs of a run read: what named the run, the run itself
// (its well field, realisations, log and the report's figures) and the
// analysis of it. Writers format these; they compute nothing of their own.
#ifndef KESTRUNE_OUTPUTS_RUN_RESULTS_H_
#define KESTRUNE_OUTPUTS_RUN_RESULTS_H_

#include <cstdint>
#include <string>

#include "analysis/run_analysis.h"
#include "project/project.h"
#include "run/run_project.h"

namespace kestrune {

struct RunResults {
  std::string project_path;
  int32_t seed = 0;  // as given; seeds n and -n give the same run
  const Project& project;
  const ProjectRun& run;  // run.figures absent when a realisation has no
                          // rate of return (a run that kept going)
  const RunAnalysis& analysis;
  bool keep_going = false;  // the run was told to keep going
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_RUN_RESULTS_H_
