#include "cli/run_command.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_set.h"
#include "cli/study_console.h"
#include "cli/study_files.h"
#include "outputs/data/csv.h"
#include "outputs/data/json.h"
#include "outputs/page/html_report.h"
#include "outputs/page/page_data.h"
#include "outputs/text/impossible_draws.h"
#include "outputs/text/summary_lines.h"
#include "outputs/text/warnings.h"
#include "run/progress.h"
#include "study/study_run.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

class ScriptedRun {
 public:
  ScriptedRun(const RunOptions& options, const Console& console)
      : options_(options),
        study_(options.study),
        console_(console),
        progress_(console.err, console.err_is_terminal) {}

  int Run();

 private:
  int Fail(const Refusal& refusal) {
    progress_.Erase();
    Say(console_.err, refusal.text);
    return refusal.status;
  }
  void Warn(const std::string& text) {
    Say(console_.err, options_.project + ": " + text);
  }
  bool lines_wanted() const {
    return LinesWanted(study_, *outputs_, data_, report_);
  }

  // The steps of a run, each returning a refusal to end with, or none.
  Refusal PrepareOutputs();
  // Puts the report file in place alone, for a run that ends as the
  // dialogue's would with its report file written.
  Refusal CommitReport();
  // The warnings, the lines and the outputs of the results.
  Refusal WriteOutputs(const StudyResults& results);

  const RunOptions& options_;
  const StudyOptions& study_;
  const Console& console_;
  ProgressLine progress_;
  std::optional<FileId> project_id_;
  // Once the outputs are prepared: their numbers in outputs_, -1 for none.
  std::optional<OutputSet> outputs_;
  int report_ = -1;
  DataOutputs data_;
  std::string report_text_;  // the report file's bytes
};

// Every output is checked and prepared before the run, so that a name that
// cannot be written is reported before any work is done.
Refusal ScriptedRun::PrepareOutputs() {
  outputs_.emplace(console_.out, console_.out_file);
  if (Refusal r = AddDataOutputs(study_, *outputs_, data_); r.refused()) {
    return r;
  }
  if (!options_.report.empty()) {
    report_ = outputs_->Add("--report", "report file ", options_.report);
    if (report_ < 0) return OutputRefusal(*outputs_);
  }
  if (!outputs_->CheckDistinct(options_.project, project_id_)) {
    return OutputRefusal(*outputs_);
  }
  return {};
}

Refusal ScriptedRun::CommitReport() {
  if (report_ < 0) return {};
  outputs_->SetContent(report_, TextContent(report_text_));
  if (!outputs_->Commit()) return OutputRefusal(*outputs_);
  return {};
}

Refusal ScriptedRun::WriteOutputs(const StudyResults& results) {
  const RunAnalysis& analysis = results.analysis();
  if (!analysis.ranked) Warn(NotRankedWarning());
  if (analysis.no_rate.count > 0) {
    Warn(NoRateWarning(analysis, WithoutRate::kReportTablesLeftOut));
  }
  for (const std::string& warning : ImpossibleDrawWarnings(analysis)) {
    Warn(warning);
  }
  if (lines_wanted()) {
    std::vector<std::string> lines;
    if (results.several_fields()) lines = FieldLines(*results.fields_analysis);
    for (std::string& line : SummaryLines(analysis, results.report())) {
      lines.push_back(std::move(line));
    }
    if (Refusal r = WriteLines(console_.out, lines); r.refused()) return r;
  }
  std::string html, json;
  if (data_.html >= 0) {
    html = HtmlReport(PageDataOf(results, Version()));
    outputs_->SetContent(data_.html, TextContent(html));
  }
  if (data_.csv >= 0) {
    outputs_->SetContent(data_.csv, [&results](ByteSink& sink) {
      return WriteCsv(results, sink);
    });
  }
  if (data_.json >= 0) {
    json = JsonText(results, Version());
    outputs_->SetContent(data_.json, TextContent(json));
  }
  if (report_ >= 0) outputs_->SetContent(report_, TextContent(report_text_));
  if (!outputs_->Commit()) return OutputRefusal(*outputs_);
  return {};
}

int ScriptedRun::Run() {
  const std::string& path = options_.project;
  StudyRequest request = study_.request;
  std::vector<std::string> changes = study_.set;
  for (const std::string& change : RequestChanges(request)) {
    changes.push_back(change);
  }
  ProjectInputs inputs;
  if (Refusal r = ReadInputs(path, console_, changes, options_.deterministic,
                             inputs, project_id_);
      r.refused()) {
    return Fail(r);
  }
  if (Refusal r = PrepareOutputs(); r.refused()) return Fail(r);

  // The report's records belong to one well field: a study over several
  // writes none.
  request.keep_quantities = data_.csv >= 0;
  request.keep_drivers = data_.any();
  const bool one_field = request.fields == 1;
  ReportRecords records(report_ >= 0 ? &report_text_ : nullptr,
                        lines_wanted() ? &console_.out : nullptr, progress_);
  ConsoleEvents events(console_.err, progress_, path, !one_field);
  std::optional<StudyResults> results;
  try {
    results.emplace(RunStudy(request, path, std::move(inputs), events,
                             one_field ? &records : nullptr));
  } catch (const ProgramEnd& end) {
    progress_.Erase();
    if (records.console_error() != 0) {
      return Fail(ConsoleRefusal(records.console_error()));
    }
    // The model cannot hold the project: the report file holds what the
    // dialogue's would.
    if (end.cause() == Cause::kModelLimit) {
      if (Refusal r = CommitReport(); r.refused()) return Fail(r);
    }
    return Fail(RunEndRefusal(end, path, path));
  }
  if (!results->feasible()) {
    if (Refusal r = CommitReport(); r.refused()) return Fail(r);
    return Fail({kExitNotFeasible, path + ": " + NotFeasibleText(*results)});
  }
  if (results->several_fields()) {
    for (int32_t field : results->study.overlapping) {
      Warn(OverlapWarning(field, results->study.spacing));
    }
  }
  if (Refusal r = WriteOutputs(*results); r.refused()) return Fail(r);
  return kExitDone;
}

}  // namespace

int RunScripted(const RunOptions& options, const Console& console) {
  // Storage that grows with the run (the realisations' log, the analysis)
  // and cannot be had ends the run; the run's objects, its temporary files
  // among them, are gone before the line is written.
  return RefuseStorage(
      console.err,
      options.project +
          ": storage for the run could not be had: " + std::strerror(ENOMEM),
      [&] {
        ScriptedRun run(options, console);
        return run.Run();
      });
}

}  // namespace kestrune
