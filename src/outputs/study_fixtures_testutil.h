// Studies run in-process for the tests of the pages and for the pages the
// browser check renders: a run or a study over several well fields of a
// project file, with its results filled as a scripted run fills them, and
// a comparison of alternatives of it, filled as the comparison command
// fills its results.
#ifndef KESTRUNE_OUTPUTS_STUDY_FIXTURES_TESTUTIL_H_
#define KESTRUNE_OUTPUTS_STUDY_FIXTURES_TESTUTIL_H_

#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/run_analysis.h"
#include "outputs/comparison_results.h"
#include "outputs/run_results.h"
#include "project/project_changes.h"
#include "project/project_describe.h"
#include "project/project_file.h"
#include "study/comparison.h"
#include "study/field_analysis.h"
#include "study/field_study.h"
#include "textio/channel.h"
#include "textio/io.h"

namespace kestrune {

// The project file at `path` with the changes `changes` (NAME=VALUE, as
// --set takes them) applied, as a scripted run reads its inputs.
inline ProjectInputs StudyInputs(const std::string& path,
                                 const std::vector<std::string>& changes) {
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  ProjectInputs inputs;
  inputs.values = ReadProjectValues(io, path);
  std::ifstream file(path, std::ios::binary);
  std::string first;
  std::getline(file, first);
  inputs.title = TitleOf(first);
  std::string error;
  auto parsed = ParseChanges(changes, &error);
  if (!parsed) throw std::invalid_argument(error);
  inputs.changes = ApplyChanges(inputs.values, *parsed);
  return inputs;
}

// A run of `fields` well fields (one: an ordinary run) of `inputs` from
// `seed`, keeping what the page, the data outputs and a comparison read,
// with its results. Stays where it is made: the results refer to it.
class StudyRun {
 public:
  StudyRun(const std::string& path, ProjectInputs inputs, int32_t seed,
           int32_t fields, double discount = 0.1)
      : inputs_(std::move(inputs)), project_(ProjectOf(inputs_.values)) {
    RunSettings settings;
    settings.threads = 2;
    Keep keep;
    keep.schedule = keep.drivers = keep.impossible = keep.deviates = true;
    keep.metrics_at = discount;
    IgnoredFieldEvents events;
    study_ = std::make_unique<FieldStudy>(
        RunFields(project_, seed, fields, events, settings, keep));
    AnalysisSettings analysis;
    analysis.hurdle = discount;
    std::vector<const ProjectRun*> runs;
    if (fields > 1) {
      fields_ = AnalyseFields(project_, *study_, analysis);
      for (const FieldRun& f : study_->fields) runs.push_back(&f.run);
    } else {
      analysis_ = AnalyseRun(project_, study_->fields[0].run, analysis);
    }
    results_ = std::make_unique<RunResults>(
        RunResults{path, seed, project_, study_->fields[0].run,
                   fields_ ? fields_->pooled : *analysis_, false, &inputs_,
                   runs, fields_ ? &*fields_ : nullptr});
  }
  StudyRun(const StudyRun&) = delete;
  StudyRun& operator=(const StudyRun&) = delete;

  const RunResults& results() const { return *results_; }
  const FieldStudy& study() const { return *study_; }
  const ProjectInputs& inputs() const { return inputs_; }

 private:
  ProjectInputs inputs_;
  Project project_;
  std::unique_ptr<FieldStudy> study_;
  std::optional<FieldsAnalysis> fields_;
  std::optional<RunAnalysis> analysis_;
  std::unique_ptr<RunResults> results_;
};

// Alternatives of the project at `path`, each a name and its changes,
// run from one seed over `fields` well fields, the first the one the
// others are compared with.
struct Alternative {
  std::string name;
  std::vector<std::string> changes;
};

class ComparisonRun {
 public:
  ComparisonRun(const std::string& path,
                const std::vector<Alternative>& alternatives, int32_t seed,
                int32_t fields) {
    for (const Alternative& a : alternatives) {
      runs_.push_back(std::make_unique<StudyRun>(
          path, StudyInputs(path, a.changes), seed, fields));
    }
    results_.seed = seed;
    results_.field_count = fields;
    results_.discount_rate = 0.1;
    results_.hurdle = 0.1;
    for (size_t i = 0; i < runs_.size(); ++i) {
      results_.alternatives.push_back(
          {alternatives[i].name, runs_[i]->results(),
           i == 0 ? std::vector<ChangeRecord>{}
                  : DifferingQuantities(runs_[0]->inputs().values,
                                        runs_[i]->inputs().values)});
      if (i > 0) {
        results_.comparisons.push_back(
            CompareStudies(runs_[0]->study(), runs_[i]->study(),
                           alternatives[0].name, alternatives[i].name));
      }
    }
  }

  const ComparisonResults& results() const { return results_; }

 private:
  std::vector<std::unique_ptr<StudyRun>> runs_;
  ComparisonResults results_;
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_STUDY_FIXTURES_TESTUTIL_H_
