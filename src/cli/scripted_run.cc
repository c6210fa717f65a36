/*
 * Runs one project from the command line without a dialogue. RunCommandLine parses the arguments,
 * writes any help, version or usage text, and passes a parsed command to RunComparison or
 * RunScripted. ScriptedRun::Run takes its steps in a fixed order: ReadProject, then
 * PrepareOutputs, then RunTheProject (or RunTheFields for more than one field). Each step returns
 * kExitDone to go on, or the status to end with. The project, its storage, the output set with the
 * numbers of its outputs, and the report's bytes are members that earlier steps fill and later
 * steps read. Every failure goes through Fail, which erases the progress line before writing its
 * one line on standard error.
 */
#include "cli/scripted_run.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "analysis/run_analysis.h"
#include "cli/compare_run.h"
#include "cli/output_set.h"
#include "outputs/data/csv.h"
#include "outputs/data/json.h"
#include "outputs/page/html_report.h"
#include "outputs/page/page_data.h"
#include "outputs/run_results.h"
#include "outputs/text/summary_lines.h"
#include "project/project_changes.h"
#include "run/outcomes.h"
#include "run/progress.h"
#include "run/run_project.h"
#include "study/field_analysis.h"
#include "study/field_study.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

class ScriptedRun {
 public:
  // io_ is built from no_input_ and no_console_, and members are initialised in declaration order.
  // Those two are declared before io_, so they exist when it takes them; moving their declarations
  // below io_ would hand it unbuilt objects.
  ScriptedRun(const Options& options, const ScriptedConsole& console)
      : options_(options),
        console_(console),
        io_(no_input_, no_console_, console.err, /*terminal=*/false),
        progress_(console.err, console.err_is_terminal) {
    io_.set_names_as_given(true);
  }

  int Run();

 private:
  // The progress line is also on standard error, so it is erased first; otherwise the message
  // would be written over the partial progress text.
  int Fail(int status, const std::string& text) {
    progress_.Erase();
    Say(console_.err, text);
    return status;
  }
  int Fail(const Refusal& refusal) {
    return Fail(refusal.status, refusal.text);
  }
  void Warn(const std::string& text) {
    Say(console_.err, options_.project + ": " + text);
  }
  // err is the errno of the refused write, turned into text, and the run ends with kExitFailure.
  int ConsoleRefused(int err) {
    return Fail(kExitFailure, "cannot write to standard output: " +
                                  std::string(std::strerror(err)));
  }
  // Any of the three data files being named makes the run keep its drivers (WhatToKeep).
  bool data_wanted() const { return csv_ >= 0 || json_ >= 0 || html_ >= 0; }
  // Lines on standard output: not with --quiet, nor when a file goes there.
  bool lines_wanted() const {
    // Lines are left out when an output goes to standard output, because they would mix with that
    // file's bytes. The output numbers are set only by PrepareOutputs; while all of them are -1,
    // outputs_ is never touched.
    if (options_.quiet) return false;
    for (int output : {report_, csv_, json_, html_}) {
      if (output >= 0 && outputs_->to_standard_output(output)) return false;
    }
    return true;
  }
  // A fields value of 0 or 1 runs the project once, with the storage from ReadProject.
  bool several_fields() const { return options_.fields > 1; }

  // The steps of a run, each returning kExitDone to go on or the status to
  // end with.
  int ReadProject();
  int PrepareOutputs();
  int RunTheProject();
  int RunTheFields();
  // The analysis, the warnings and lines it gives, and the outputs.
  int WriteOutputs(const RunResults& results,
                   const std::vector<std::string>& lines);
  // Puts the report file in place alone, for a run that ends as the
  // dialogue's would with its report file written.
  int CommitReport();
  Keep WhatToKeep() const;
  RunSettings Settings() const;
  AnalysisSettings Analysis() const;

  const Options& options_;
  const ScriptedConsole& console_;
  StringSource no_input_{""};
  NullSink no_console_;
  Io io_;
  ProgressLine progress_;
  // Once the project is read.
  ProjectInputs inputs_;
  std::optional<Project> project_;
  // Moved into RunProject, after which it must not be used again.
  std::optional<Outcomes> storage_;  // of a run of one field
  std::optional<FileId> project_id_;
  // Once the outputs are prepared: their numbers in outputs_, -1 for none.
  std::optional<OutputSet> outputs_;
  int report_ = -1, csv_ = -1, json_ = -1, html_ = -1;
  std::string report_text_;  // the report file's bytes
};

// The --realisations value is added after the --set changes, which are applied in order, so it is
// the one that holds. For example, --set nreal=500 with 1000 realisations gives the changes
// nreal=500 followed by nreal=1000.
int ScriptedRun::ReadProject() {
  std::vector<std::string> set = options_.set;
  if (options_.realisations) {
    set.push_back("nreal=" + std::to_string(*options_.realisations));
  }
  const Refusal refusal =
      ReadInputs(io_, options_.project, console_, set, options_.deterministic,
                 "--set", inputs_, project_id_);
  if (refusal.refused()) return Fail(refusal);
  project_ = ProjectOf(inputs_.values);
  // Storage is sized per field by RunFields, so none is obtained here.
  if (several_fields()) return kExitDone;  // each field obtains its own
  // Obtaining storage for nreal realisations can end with a ProgramEnd. That ProgramEnd is put in
  // words against the project's path, just as an error in reading the project would be.
  try {
    storage_.emplace(project_->nreal);
  } catch (const ProgramEnd& end) {
    return Fail(ProjectRefusal(end, options_.project));
  }
  return kExitDone;
}

// Every output is checked and prepared before the run, so that a name that
// cannot be written is reported before any work is done.
int ScriptedRun::PrepareOutputs() {
  // The set is given standard output and, when known, the file behind it, so that an output that
  // is standard output can be recognised.
  outputs_.emplace(console_.out, console_.out_file);
  if (!AddDataOutputs(options_, *outputs_, &csv_, &json_, &html_)) {
    return Fail(kExitOutputFailed, outputs_->error());
  }
  if (!options_.report.empty()) {
    report_ = outputs_->Add("--report", "report file ", options_.report);
    if (report_ < 0) return Fail(kExitOutputFailed, outputs_->error());
  }
  // The check uses project_id_, which ReadProject fills; this is why the outputs are prepared only
  // after the project is read.
  if (!outputs_->CheckDistinct(options_.project, project_id_)) {
    return Fail(kExitOutputFailed, outputs_->error());
  }
  return kExitDone;
}

// Without a report file there is nothing to commit, and the run goes on to its failure line.
int ScriptedRun::CommitReport() {
  if (report_ < 0) return kExitDone;
  outputs_->SetContent(report_, TextContent(report_text_));
  if (!outputs_->Commit()) return Fail(kExitOutputFailed, outputs_->error());
  return kExitDone;
}

// Per-quantity values are kept only for CSV, drivers for any data file, and metrics at the
// --discount rate.
Keep ScriptedRun::WhatToKeep() const {
  Keep keep;
  keep.schedule = true;
  keep.quantities = csv_ >= 0;
  keep.drivers = data_wanted();
  keep.impossible = true;
  keep.metrics_at = options_.discount;
  return keep;
}

RunSettings ScriptedRun::Settings() const {
  RunSettings settings;
  // A thread count of zero or less means the default.
  settings.threads = options_.threads > 0 ? options_.threads : DefaultThreads();
  settings.keep_going = options_.keep_going;
  return settings;
}

AnalysisSettings ScriptedRun::Analysis() const {
  AnalysisSettings settings;
  settings.wanted_half_width = options_.precision;
  settings.hurdle = options_.hurdle_rate();
  return settings;
}

int ScriptedRun::RunTheProject() {
  if (several_fields()) return RunTheFields();
  const std::string& path = options_.project;
  // A null pointer means that copy is not kept: the report text only when --report is named, and
  // standard output lines only when lines_wanted().
  ScriptedRecords records(report_ >= 0 ? &report_text_ : nullptr,
                          lines_wanted() ? &console_.out : nullptr);
  ScriptedEvents events(console_.err, progress_, path);
  std::optional<ProjectRun> run;
  try {
    run.emplace(RunProject(*project_, options_.seed, std::move(*storage_),
                           records, events, Settings(), WhatToKeep()));
  } catch (const ProgramEnd& failure) {
    progress_.Erase();
    if (records.console_error() != 0) {
      return ConsoleRefused(records.console_error());
    }
    // The model cannot hold the project: the report file holds what the
    // dialogue's would.
    if (int status = CommitReport(); status != kExitDone) return status;
    return Fail(kExitProjectInvalid, path + ": " + failure.message());
  } catch (const std::system_error& refusal) {
    return Fail(kExitFailure, path + ": " + ThreadRefusalText(refusal));
  }
  // The run stopped at an infeasible realisation. The report file is still put in place with what
  // was recorded so far, and the exit status names the realisation it stopped at.
  if (!run->end.feasible) {
    if (int status = CommitReport(); status != kExitDone) return status;
    return Fail(kExitNotFeasible,
                path + ": realisation " + std::to_string(run->end.stopped_at) +
                    " has no rate of return in the interval: the project is "
                    "not feasible");
  }
  const RunAnalysis analysis = AnalyseRun(*project_, *run, Analysis());
  const RunResults results{
      options_.project,    options_.seed, *project_, *run,   analysis,
      options_.keep_going, &inputs_,      {},        nullptr};
  // The summary gets the run's figures only when the run produced them.
  return WriteOutputs(
      results, SummaryLines(analysis, run->figures ? &*run->figures : nullptr));
}

// K well fields, each followed by the project's realisations, pooled. The
// report's records belong to one field: none are written.
int ScriptedRun::RunTheFields() {
  const std::string& path = options_.project;
  // Passing true makes every warning name its field, as there are several.
  ScriptedFieldEvents events(console_.err, progress_, path, true);
  std::optional<FieldStudy> study;
  try {
    study.emplace(RunFields(*project_, options_.seed, options_.fields, events,
                            Settings(), WhatToKeep()));
  } catch (const ProgramEnd& failure) {
    progress_.Erase();
    // A storage failure is put in words as in ReadProject; any other cause is an invalid project.
    // Unlike the single run, no report file is committed here.
    if (failure.cause() == Cause::kStorage) {
      return Fail(ProjectRefusal(failure, path));
    }
    return Fail(kExitProjectInvalid, path + ": " + failure.message());
  } catch (const std::system_error& refusal) {
    return Fail(kExitFailure, path + ": " + ThreadRefusalText(refusal));
  }
  // The message names the last field run and the realisation at which that field stopped.
  if (!study->feasible()) {
    const FieldRun& last = study->fields.back();
    return Fail(kExitNotFeasible,
                path + ": field " + std::to_string(last.field) +
                    ": realisation " + std::to_string(last.run.end.stopped_at) +
                    " has no rate of return in the interval: the project is "
                    "not feasible");
  }
  for (int32_t field : study->overlapping) {
    Warn("field " + std::to_string(field) + " took more than the " +
         std::to_string(study->spacing) +
         " generator steps between the fields' streams and drew from the "
         "next field's: fewer realisations per field or fewer fields keep "
         "the fields apart");
  }
  const FieldsAnalysis fields = AnalyseFields(*project_, *study, Analysis());
  // The results carry the first field's run and the pooled analysis. field_runs points into
  // study->fields, which lives until this function returns, past WriteOutputs.
  RunResults results{options_.project, options_.seed,
                     *project_,        study->fields.front().run,
                     fields.pooled,    options_.keep_going,
                     &inputs_,         {},
                     &fields};
  for (const FieldRun& f : study->fields) results.field_runs.push_back(&f.run);
  // The per-field lines come first, then the pooled summary.
  std::vector<std::string> lines = FieldLines(fields);
  for (std::string& line : SummaryLines(fields.pooled, nullptr)) {
    lines.push_back(std::move(line));
  }
  return WriteOutputs(results, lines);
}

int ScriptedRun::WriteOutputs(const RunResults& results,
                              const std::vector<std::string>& lines) {
  const RunAnalysis& analysis = results.analysis;
  if (!analysis.ranked) {
    Warn(
        "some rates of return or drawn values are not numbers: no "
        "sensitivity or precision figures");
  }
  // For example, with 3 of 1000 realisations lacking a rate, this warns "3 of 1000 realisations
  // ..." while the run still goes on to its outputs.
  if (analysis.no_rate.count > 0) {
    Warn(std::to_string(analysis.no_rate.count) + " of " +
         std::to_string(analysis.realisations) +
         " realisations have no rate of return in the interval; the "
         "report's tables need every rate and are not written");
  }
  for (const std::string& warning : ImpossibleDrawWarnings(analysis)) {
    Warn(warning);
  }
  // Lines are written before any file is committed, so a refused standard output ends the run with
  // no file in place.
  if (lines_wanted()) {
    if (int err = WriteLines(console_.out, lines); err != 0) {
      return ConsoleRefused(err);
    }
  }
  // TextContent writes these strings only when the set commits them. They are declared at function
  // scope so that they still exist at Commit.
  std::string html, json;
  if (html_ >= 0) {
    html = HtmlReport(PageDataOf(results, Version()));
    outputs_->SetContent(html_, TextContent(html));
  }
  if (csv_ >= 0) {
    // The CSV is written straight from the results into the sink at commit, with no intermediate
    // string.
    outputs_->SetContent(
        csv_, [&results](ByteSink& sink) { return WriteCsv(results, sink); });
  }
  if (json_ >= 0) {
    json = JsonText(results, Version());
    outputs_->SetContent(json_, TextContent(json));
  }
  if (report_ >= 0) outputs_->SetContent(report_, TextContent(report_text_));
  // All the contents set above are put in place by one commit; a refusal ends with
  // kExitOutputFailed.
  if (!outputs_->Commit()) return Fail(kExitOutputFailed, outputs_->error());
  return kExitDone;
}

int ScriptedRun::Run() {
  if (int status = ReadProject(); status != kExitDone) return status;
  if (int status = PrepareOutputs(); status != kExitDone) return status;
  return RunTheProject();
}

}  // namespace

int RunScripted(const Options& options, const ScriptedConsole& console) {
  // Storage that grows with the run (the realisations' log, the analysis)
  // and cannot be had ends the run; the run's objects, its temporary files
  // among them, are gone before the line is written.
  try {
    // The run lives only inside the try block, so its destructor runs before the line on standard
    // error is written. Only bad_alloc and length_error are caught here; other exceptions pass on
    // to the caller.
    ScriptedRun run(options, console);
    return run.Run();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Say(console.err,
      options.project +
          ": storage for the run could not be had: " + std::strerror(ENOMEM));
  return kExitFailure;
}

int RunCommandLine(const std::vector<std::string>& args,
                   const ScriptedConsole& console) {
  CommandLine line;
  try {
    // A comparison command and a plain run are parsed by different parsers; only running out of
    // storage while parsing is caught.
    line = IsCompareCommand(args) ? ParseCompareLine(args)
                                  : ParseCommandLine(args);
  } catch (const std::bad_alloc&) {
    Say(console.err, "storage for the command line could not be had");
    return kExitFailure;
  }
  // The help or version text is written first; a refused write ends the program with status 1 and
  // no run.
  if (int err = console.out.Write(line.out.data(), line.out.size()); err != 0) {
    Say(console.err,
        "cannot write to standard output: " + std::string(std::strerror(err)));
    return kExitFailure;
  }
  (void)console.err.Write(line.err.data(), line.err.size());
  // Without options the command was help, version or a usage error, and its status stands.
  if (!line.options) return line.status;
  // Named alternatives make the command a comparison.
  if (!line.options->alternatives.empty()) {
    return RunComparison(*line.options, console);
  }
  return RunScripted(*line.options, console);
}

}  // namespace kestrune
