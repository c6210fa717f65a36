#include "cli/scripted_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "analysis/run_analysis.h"
#include "cli/output_file.h"
#include "model/drawn_quantities.h"
#include "outputs/csv.h"
#include "outputs/html_report.h"
#include "outputs/json.h"
#include "outputs/number_text.h"
#include "outputs/page_data.h"
#include "outputs/run_results.h"
#include "outputs/summary_lines.h"
#include "project/project_changes.h"
#include "project/project_describe.h"
#include "project/project_file.h"
#include "run/outcomes.h"
#include "run/progress.h"
#include "run/run_project.h"
#include "textio/format.h"
#include "textio/free_write.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// Accepts every byte and keeps none.
class NullSink : public ByteSink {
 public:
  int Write(const char*, size_t) override { return 0; }
};

// One line on standard error.
void Say(ByteSink& err, const std::string& text) {
  std::string line = "kestrune: " + text + "\n";
  (void)err.Write(line.data(), line.size());
}

// The report's records: the file's copy goes to the report file (when one
// is asked for) exactly as the dialogue writes it, and as a plain line to
// standard output (when wanted); the console's copy is not used.
class ScriptedRecords : public RecordOutput {
 public:
  ScriptedRecords(Io& io, bool report_file, ByteSink* lines)
      : io_(io), report_file_(report_file), lines_(lines) {}

  void WriteFree(int unit, int line,
                 std::initializer_list<WriteItem> items) override {
    if (unit != kReportFileUnit) return;
    if (report_file_) io_.WriteFree(unit, line, items);
    Line(FreeRecord(items));
  }
  void WriteFormatted(int unit, int line, std::string_view format,
                      std::initializer_list<FormatValue> values) override {
    if (unit != kReportFileUnit) return;
    if (report_file_) io_.WriteFormatted(unit, line, format, values);
    for (std::string& record : FormatRecords(format, values)) Line(record);
  }

 private:
  void Line(std::string record) {
    if (lines_ == nullptr) return;
    record += '\n';
    (void)lines_->Write(record.data(), record.size());
  }

  Io& io_;
  bool report_file_;
  ByteSink* lines_;
};

// The solver's events as warnings, and the progress line; a realisation
// without a rate of return ends the run, which returns to the caller.
class ScriptedEvents : public RunEvents {
 public:
  ScriptedEvents(ByteSink& err, ProgressLine& progress, std::string project)
      : err_(err), progress_(progress), project_(std::move(project)) {}

  void WrongArgument(int32_t ireal) override {
    Warn(ireal,
         "wrong argument: the rate interval's two ends are equal; it cannot "
         "be widened");
  }
  void TooManyBisections(int32_t ireal) override {
    Warn(ireal,
         "too many bisections: the rate of return did not converge in 40 "
         "halvings; its estimate is used");
  }
  void NotFeasible(int32_t) override {}
  void Progress(int32_t done, int32_t total) override {
    progress_.Update(done, total);
  }
  void RealisationsBegin() override { progress_.Start(); }
  void RealisationsEnd() override { progress_.Erase(); }

 private:
  void Warn(int32_t ireal, const std::string& text) {
    progress_.Erase();
    Say(err_,
        project_ + ": realisation " + std::to_string(ireal) + ": " + text);
  }

  ByteSink& err_;
  ProgressLine& progress_;
  std::string project_;
};

// The first record of a file (its title), or nothing when it cannot be
// read; the file was read whole a moment ago.
std::string ReadFirstRecord(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

// The one line for an error that ended reading the project file or
// obtaining the run's storage, and its exit status, from the error's cause.
int ProjectFailure(const ProgramEnd& end, const std::string& path,
                   ByteSink& err) {
  switch (end.cause()) {
    case Cause::kOpen:
      Say(err, "cannot read project file " + path + ": " + end.message());
      return kExitProjectMissing;
    case Cause::kStorage:
      Say(err, path + ": storage for the realisations could not be had: " +
                   end.os_text());
      return kExitFailure;
    default:
      break;
  }
  std::string where = path;
  if (end.locus().record > 0) {
    where += ": record " + std::to_string(end.locus().record);
  }
  Say(err, where + ": " + end.message());
  return kExitProjectInvalid;
}

class ScriptedRun {
 public:
  ScriptedRun(const Options& options, const ScriptedConsole& console)
      : options_(options),
        console_(console),
        io_(no_input_, no_console_, console.err, /*terminal=*/false),
        progress_(console.err, console.err_is_terminal) {
    io_.set_names_as_given(true);
  }

  int Run();

 private:
  int Fail(int status, const std::string& text) {
    progress_.Erase();
    Say(console_.err, text);
    return status;
  }
  void Warn(const std::string& text) {
    Say(console_.err, options_.project + ": " + text);
  }
  // The report file refused its output for `why`.
  int ReportRefused(const std::string& why) {
    return Fail(kExitOutputFailed,
                "cannot write report file " + options_.report + ": " + why);
  }
  // Closes the report file; false when its last output was refused.
  bool CloseReport();
  bool report_file() const { return !options_.report.empty(); }
  bool data_wanted() const {
    return !options_.csv.empty() || !options_.json.empty() ||
           !options_.html.empty();
  }
  // The report's records as lines on standard output.
  bool lines_wanted() const {
    return !options_.quiet && options_.csv != "-" && options_.json != "-" &&
           options_.html != "-";
  }

  // The steps of a run, each returning kExitDone to go on or the status to
  // end with.
  int ReadProject();
  int PrepareOutputs();
  int RunTheProject();
  int WriteDataOutputs(const ProjectRun& run);
  void WarnOfImpossibleDraws(const RunAnalysis& analysis);

  const Options& options_;
  const ScriptedConsole& console_;
  StringSource no_input_{""};
  NullSink no_console_;
  Io io_;
  ProgressLine progress_;
  // Prepared once the project is read.
  std::optional<OutputFile> csv_;
  std::optional<OutputFile> json_;
  std::optional<OutputFile> html_;
  ProjectInputs inputs_;
  std::optional<Project> project_;
  std::optional<Outcomes> storage_;
};

bool ScriptedRun::CloseReport() {
  try {
    io_.Close(kReportFileUnit, 470);
  } catch (const ProgramEnd& end) {
    ReportRefused(end.message());
    return false;
  }
  return true;
}

int ScriptedRun::ReadProject() {
  try {
    inputs_.values = ReadProjectValues(io_, options_.project);
  } catch (const ProgramEnd& end) {
    return ProjectFailure(end, options_.project, console_.err);
  }
  inputs_.title = TitleOf(ReadFirstRecord(options_.project));
  std::string error;
  std::optional<std::vector<QuantityChange>> changes =
      ParseChanges(options_.set, &error);
  if (!changes) return Fail(kExitUsage, "--set " + error);
  inputs_.changes = ApplyChanges(inputs_.values, *changes);
  if (options_.deterministic) {
    std::vector<ChangeRecord> flat =
        ApplyChanges(inputs_.values, DeterministicChanges(inputs_.values));
    inputs_.changes.insert(inputs_.changes.end(), flat.begin(), flat.end());
  }
  project_ = ProjectOf(inputs_.values);
  try {
    storage_.emplace(project_->nreal);
  } catch (const ProgramEnd& end) {
    return ProjectFailure(end, options_.project, console_.err);
  }
  return kExitDone;
}

// Every output is prepared before the run, so that a name that cannot be
// written is reported before any work is done.
int ScriptedRun::PrepareOutputs() {
  csv_.emplace(options_.csv);
  json_.emplace(options_.json);
  html_.emplace(options_.html);
  for (const OutputFile* file : {&*csv_, &*json_, &*html_}) {
    if (file->wanted() && !file->error().empty()) {
      return Fail(kExitOutputFailed,
                  "cannot write " + file->name() + ": " + file->error());
    }
  }
  if (report_file()) {
    try {
      io_.Open(kReportFileUnit, options_.report, OpenStatus::kUnknown, 111);
    } catch (const ProgramEnd& end) {
      return ReportRefused(end.message());
    }
  }
  return kExitDone;
}

int ScriptedRun::RunTheProject() {
  const std::string& path = options_.project;
  ScriptedRecords records(io_, report_file(),
                          lines_wanted() ? &console_.out : nullptr);
  RunSettings settings;
  settings.threads = options_.threads > 0 ? options_.threads : DefaultThreads();
  settings.keep_going = options_.keep_going;
  Keep keep;
  keep.schedule = true;
  keep.quantities = csv_->wanted();
  keep.drivers = data_wanted();
  keep.impossible = true;
  keep.metrics_at = options_.discount;
  ScriptedEvents events(console_.err, progress_, path);
  std::optional<ProjectRun> run;
  try {
    run.emplace(RunProject(*project_, options_.seed, std::move(*storage_),
                           records, events, settings, keep));
  } catch (const ProgramEnd& failure) {
    progress_.Erase();
    // Only the report file takes writes that can be refused; anything else
    // is a project the model cannot hold.
    if (failure.cause() == Cause::kWrite) {
      return ReportRefused(failure.message());
    }
    if (report_file() && !CloseReport()) return kExitOutputFailed;
    return Fail(kExitProjectInvalid, path + ": " + failure.message());
  }
  if (report_file() && !CloseReport()) return kExitOutputFailed;
  if (!run->end.feasible) {
    return Fail(kExitNotFeasible,
                path + ": realisation " + std::to_string(run->end.stopped_at) +
                    " has no rate of return in the interval: the project is "
                    "not feasible");
  }
  return WriteDataOutputs(*run);
}

// One warning line for each quantity some realisations drew outside its
// physical range (the draws stay as they are).
void ScriptedRun::WarnOfImpossibleDraws(const RunAnalysis& analysis) {
  for (int q = 0; q < kQuantityCount; ++q) {
    if (analysis.impossible[q] == 0) continue;
    const QuantityInfo& info = Describe(q);
    std::string range =
        std::isinf(info.lowest)    ? "at most " + ShortestDecimal(info.highest)
        : std::isinf(info.highest) ? "at least " + ShortestDecimal(info.lowest)
                                   : ShortestDecimal(info.lowest) + " to " +
                                         ShortestDecimal(info.highest);
    Warn(std::string(info.name) + ": " +
         std::to_string(analysis.impossible[q]) + " of " +
         std::to_string(analysis.realisations) +
         " realisations drew a value outside its physical range (" + range +
         " " + info.unit + "); the draws are not clipped");
  }
}

int ScriptedRun::WriteDataOutputs(const ProjectRun& run) {
  AnalysisSettings settings;
  settings.wanted_half_width = options_.precision;
  settings.hurdle = options_.hurdle_rate();
  const RunAnalysis analysis = AnalyseRun(*project_, run, settings);
  if (!analysis.ranked) {
    Warn(
        "some rates of return or drawn values are not numbers: no "
        "sensitivity or precision figures");
  }
  if (run.end.no_rate > 0) {
    Warn(std::to_string(run.end.no_rate) + " of " +
         std::to_string(run.end.completed) +
         " realisations have no rate of return in the interval; the "
         "report's tables need every rate and are not written");
  }
  WarnOfImpossibleDraws(analysis);
  const RunResults results{
      options_.project,    options_.seed, *project_, run,    analysis,
      options_.keep_going, &inputs_,      {},        nullptr};
  if (lines_wanted()) {
    for (const std::string& line :
         SummaryLines(analysis, run.figures ? &*run.figures : nullptr)) {
      std::string text = line + "\n";
      (void)console_.out.Write(text.data(), text.size());
    }
  }
  if (html_->wanted() &&
      !html_->Commit(HtmlReport(PageDataOf(results, Version())),
                     console_.out)) {
    return Fail(kExitOutputFailed,
                "cannot write " + html_->name() + ": " + html_->error());
  }
  if (csv_->wanted() && !csv_->Commit(CsvText(results), console_.out)) {
    return Fail(kExitOutputFailed,
                "cannot write " + csv_->name() + ": " + csv_->error());
  }
  if (json_->wanted() &&
      !json_->Commit(JsonText(results, Version()), console_.out)) {
    return Fail(kExitOutputFailed,
                "cannot write " + json_->name() + ": " + json_->error());
  }
  return kExitDone;
}

int ScriptedRun::Run() {
  if (int status = ReadProject(); status != kExitDone) return status;
  if (int status = PrepareOutputs(); status != kExitDone) return status;
  return RunTheProject();
}

}  // namespace

int RunScripted(const Options& options, const ScriptedConsole& console) {
  ScriptedRun run(options, console);
  return run.Run();
}

}  // namespace kestrune
