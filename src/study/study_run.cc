/*
 * Builds a study's inputs from a project source, then runs and analyses the study. StudyInputs
 * reads the file's values and applies the parsed command-line changes, followed by the means when
 * asked. RunStudy runs every well field through RunFields with the request's threads and kept
 * items. Only when the study is feasible does it analyse the runs: as one run for a single field,
 * or pooled over several. StudyResults' accessors read the fields' runs afterwards.
 */
#include "study/study_run.h"

#include <system_error>
#include <utility>

#include "run/engine.h"
#include "textio/program_end.h"

namespace kestrune {

std::vector<std::string> RequestChanges(const StudyRequest& request) {
  // With no count asked, the project's own nreal stands; 250 asked gives the one change
  // "nreal=250".
  if (!request.realisations) return {};
  return {"nreal=" + std::to_string(*request.realisations)};
}

std::optional<ProjectInputs> StudyInputs(const ProjectSource& source,
                                         std::span<const std::string> changes,
                                         bool deterministic,
                                         std::string* error) {
  ProjectInputs inputs;
  inputs.title = source.title;
  inputs.values = ReadSourceValues(source);
  std::optional<std::vector<QuantityChange>> parsed =
      ParseChanges(changes, error);
  // A change that cannot be parsed gives nothing, with `error` as ParseChanges left it.
  if (!parsed) return std::nullopt;
  inputs.changes = ApplyChanges(inputs.values, *parsed);
  // The means come after the command-line changes, so price=0.06 ends as the triple (0.06, 0.06,
  // 0.06), and their records follow the command line's.
  if (deterministic) {
    std::vector<ChangeRecord> flat =
        ApplyChanges(inputs.values, DeterministicChanges(inputs.values));
    inputs.changes.insert(inputs.changes.end(), flat.begin(), flat.end());
  }
  return inputs;
}

std::vector<const ProjectRun*> StudyResults::runs() const {
  std::vector<const ProjectRun*> runs;
  for (const FieldRun& f : study.fields) runs.push_back(&f.run);
  return runs;
}

const ReportFigures* StudyResults::report() const {
  // Only a single-field run that carries figures has a report; otherwise null.
  if (several_fields() || !run().figures) return nullptr;
  return &*run().figures;
}

Infeasible InfeasibleAt(const StudyResults& results) {
  // Precondition that the study holds at least one field; the last one held is taken as where it
  // stopped.
  const FieldRun& last = results.study.fields.back();
  return {last.field, last.run.end.stopped_at};
}

StudyResults RunStudy(const StudyRequest& request, std::string project_path,
                      ProjectInputs inputs, FieldEvents& events,
                      RecordOutput* records) {
  StudyResults results;
  results.project_path = std::move(project_path);
  results.request = request;
  results.project = ProjectOf(inputs.values);
  results.inputs = std::move(inputs);

  RunSettings settings;
  // A count of 0 or below falls back to DefaultThreads().
  settings.threads = request.threads > 0 ? request.threads : DefaultThreads();
  settings.keep_going = request.keep_going;
  Keep keep;
  keep.schedule = true;  // the yearly figures and the schedule's
  keep.quantities = request.keep_quantities;
  keep.drivers = request.keep_drivers;
  keep.impossible = true;
  keep.metrics_at = request.discount;
  keep.deviates = request.keep_deviates;
  try {
    results.study = RunFields(results.project, request.seed, request.fields,
                              events, settings, keep, records);
  } catch (const std::system_error& refusal) {
    // A refused thread surfaces as std::system_error and becomes ProgramEnd with its message.
    throw ProgramEnd::ThreadRefused(refusal.code().message());
  }
  // No figures: feasible() stays false, and InfeasibleAt reads where the study stopped.
  if (!results.study.feasible()) return results;

  AnalysisSettings analysis;
  analysis.wanted_half_width = request.precision;
  // Without a hurdle of its own, the hurdle is the discount rate.
  analysis.hurdle = request.hurdle_rate();
  if (results.several_fields()) {
    results.fields_analysis =
        AnalyseFields(results.project, results.study, analysis);
  } else {
    results.run_analysis = AnalyseRun(results.project, results.run(), analysis);
  }
  return results;
}

}  // namespace kestrune
