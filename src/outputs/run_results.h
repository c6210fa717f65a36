// What the data outputs of a run read: what named the run, the run itself
// (its well field, realisations, log and the report's figures) and the
// analysis of it. Writers format these; they compute nothing of their own.
#ifndef KESTRUNE_OUTPUTS_RUN_RESULTS_H_
#define KESTRUNE_OUTPUTS_RUN_RESULTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/run_analysis.h"
#include "project/project.h"
#include "project/project_changes.h"
#include "project/quantities.h"
#include "run/run_project.h"
#include "study/field_analysis.h"

namespace kestrune {

// The inputs that produced a run: the project file's title line, every
// quantity's value as run (in the file's units), and what the command line
// changed of the file's values.
struct ProjectInputs {
  std::string title;
  ProjectValues values{};
  std::vector<ChangeRecord> changes;
};

struct RunResults {
  std::string project_path;
  int32_t seed = 0;  // as given; seeds n and -n give the same run
  const Project& project;
  const ProjectRun& run;  // run.figures absent when a realisation has no
                          // rate of return (a run that kept going)
  const RunAnalysis& analysis;
  bool keep_going = false;                // the run was told to keep going
  const ProjectInputs* inputs = nullptr;  // absent for runs not from a file
  // A study over several well fields: every field's run in order (`run`
  // is the first) and the fields' own figures; `analysis` then pools them.
  std::vector<const ProjectRun*> field_runs;
  const FieldsAnalysis* fields = nullptr;

  bool several_fields() const { return field_runs.size() > 1; }
  // The text report's figures, which belong to a run of one well field.
  const ReportFigures* report() const {
    return !several_fields() && run.figures ? &*run.figures : nullptr;
  }
  // Every run whose realisations the figures hold, in order.
  std::vector<const ProjectRun*> runs() const {
    if (field_runs.empty()) return {&run};
    return field_runs;
  }
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_RUN_RESULTS_H_
