// The one study sequence: a project's inputs, already read and changed, run
// as the request asks (one well field: the ordinary run; several: each
// field sized afresh and followed by the realisations) and analysed, giving
// the one results value that every writer reads.
//
// Every command that studies a project calls RunStudy: the scripted run, each
// alternative of a comparison (comparison_study.h), the tests' fixtures.
// They differ in how they ask (the request), who hears the realisations'
// events, whether the report's records are written, and which writers read
// the results; never in how the figures are made. A run of one field goes
// through the same path as a study of several: it is field 1, whose seed is
// the request's own.
//
// The sequence, in this order: the well fields, one after another, each on
// every thread the request gives (study/field_study.h; the report's records
// of field 1 to the caller when asked); then, when every realisation has a
// rate of return or the request keeps going, the figures (the run's analysis
// for one field, the pooled analysis with each field's own figures for
// several). A study that meets a realisation without a rate of return
// (without keep-going) ends after that field, with results that hold its
// runs but no figures (feasible() is false).
#ifndef KESTRUNE_STUDY_STUDY_RUN_H_
#define KESTRUNE_STUDY_STUDY_RUN_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/precision.h"
#include "analysis/run_analysis.h"
#include "project/project.h"
#include "project/project_changes.h"
#include "project/project_source.h"
#include "project/quantities.h"
#include "run/run_project.h"
#include "study/field_analysis.h"
#include "study/field_study.h"
#include "textio/record_output.h"

namespace kestrune {

// What a study is asked: the same for every project a command studies.
struct StudyRequest {
  int32_t seed = 1;  // as given; seeds n and -n give the same run
  // Well fields (1: the ordinary run of the seed's one field), and the
  // realisations of each when given (else the project's): the change
  // nreal=N of the inputs (RequestChanges).
  int32_t fields = 1;
  std::optional<int32_t> realisations;
  int threads = 0;  // 0: every processor the study may use
  // A realisation without a rate of return is counted, not the study's end.
  bool keep_going = false;
  double discount = 0.1;                 // of NPV and the levelised cost
  std::optional<double> hurdle;          // the rate to beat; the discount rate
  double precision = kDefaultPrecision;  // wanted half-width of P50
  // What each realisation keeps beyond what the figures need.
  bool keep_quantities = false;  // its drawn quantities (a CSV's columns)
  bool keep_drivers = false;     // its drivers' deviates (the sensitivity)
  bool keep_deviates = false;    // its deviates (pairing with other studies)

  double hurdle_rate() const { return hurdle.value_or(discount); }
};

// The changes the request makes of every project it studies, as NAME=VALUE:
// "nreal=N" for the realisations asked; none otherwise.
std::vector<std::string> RequestChanges(const StudyRequest& request);

// The inputs that produced a study: the project file's title line, every
// quantity's value as run (in the file's units), and what the command line
// changed of the file's values, in order.
struct ProjectInputs {
  std::string title;
  ProjectValues values{};
  std::vector<ChangeRecord> changes;
};

// The inputs of the project file `source` with `changes` (NAME=VALUE, as
// --set takes them) applied in order and then, with `deterministic`, every
// triple set to its mean. Nothing, with the fault in `error`, when a change
// cannot be made. Throws ProgramEnd where the file's values cannot be read
// (see ReadSourceValues).
std::optional<ProjectInputs> StudyInputs(const ProjectSource& source,
                                         std::span<const std::string> changes,
                                         bool deterministic,
                                         std::string* error);

// What a study gives: what was studied and how, every field's run and,
// when the study is feasible, its figures. Writers format these and
// compute nothing of their own.
struct StudyResults {
  std::string project_path;  // the project as named ("-": standard input)
  StudyRequest request;
  std::optional<ProjectInputs> inputs;  // absent for a project not from a file
  Project project;
  FieldStudy study;  // the runs, in field order (one for the ordinary run)
  // The figures of a feasible study: those of its one run, or, over several
  // fields, the fields' own figures with the pooled ones.
  std::optional<RunAnalysis> run_analysis;
  std::optional<FieldsAnalysis> fields_analysis;

  bool feasible() const {
    return run_analysis.has_value() || fields_analysis.has_value();
  }
  bool several_fields() const { return study.fields.size() > 1; }
  // The figures (pooled over several fields). Precondition: feasible().
  const RunAnalysis& analysis() const {
    return fields_analysis ? fields_analysis->pooled : *run_analysis;
  }
  // The first field's run: the ordinary run of one field.
  const ProjectRun& run() const { return study.fields.front().run; }
  // Every run whose realisations the figures hold, in field order.
  std::vector<const ProjectRun*> runs() const;
  // The text report's figures, which belong to a run of one well field
  // whose every realisation has a rate of return.
  const ReportFigures* report() const;
};

// Where a study that is not feasible ended: the field and the realisation
// without a rate of return. Precondition: !results.feasible().
struct Infeasible {
  int32_t field = 0;
  int32_t realisation = 0;
};
Infeasible InfeasibleAt(const StudyResults& results);

// Runs the study `request` asks of `inputs` (the project `project_path`,
// already read and changed), telling `events` what the realisations meet;
// the report's records of field 1 go to `records` when given. Ends by
// throwing ProgramEnd where a write to `records` is refused or the model
// cannot hold the project (cause kModelLimit, after the records written so
// far), where storage for a field's realisations cannot be had (kStorage)
// and where the system refuses a thread (kThread); storage that the
// analysis cannot have throws std::bad_alloc.
// Preconditions: 1 <= request.fields <= kMaxFieldCount.
StudyResults RunStudy(const StudyRequest& request, std::string project_path,
                      ProjectInputs inputs, FieldEvents& events,
                      RecordOutput* records = nullptr);

}  // namespace kestrune

#endif  // KESTRUNE_STUDY_STUDY_RUN_H_
