#include "cli/scripted_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "cli/output_file.h"
#include "model/field_sizing.h"
#include "outputs/csv.h"
#include "outputs/html_report.h"
#include "outputs/json.h"
#include "outputs/page_data.h"
#include "outputs/precision_text.h"
#include "outputs/run_results.h"
#include "project/outcomes.h"
#include "project/project_file.h"
#include "results/report.h"
#include "results/statistics.h"
#include "run/engine.h"
#include "run/progress.h"
#include "sampling/deviates.h"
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

// The solver's events as warnings; a realisation without a rate of return
// ends the run, which returns to the caller.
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

// The one line for an error that ended reading the project file, and its
// exit status.
int ProjectFailure(const ProgramEnd& end, const std::string& path,
                   ByteSink& err) {
  const Locus& locus = end.locus();
  if (end.kind() == ProgramEnd::Kind::kRunTimeError &&
      locus.form == Locus::Form::kOpen) {
    Say(err, "cannot read project file " + path + ": " + end.message());
    return kExitProjectMissing;
  }
  if (end.kind() == ProgramEnd::Kind::kOsError) {
    Say(err, path + ": storage for the realisations could not be had: " +
                 end.os_text());
    return kExitFailure;
  }
  std::string where = path;
  if (locus.record > 0) where += ": record " + std::to_string(locus.record);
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

  const Options& options_;
  const ScriptedConsole& console_;
  StringSource no_input_{""};
  NullSink no_console_;
  Io io_;
  ProgressLine progress_;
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

int ScriptedRun::Run() {
  const std::string& path = options_.project;
  std::optional<Project> read;
  std::unique_ptr<Outcomes> outcomes;
  try {
    read = ReadProjectFile(io_, path);
    outcomes = std::make_unique<Outcomes>(read->nreal);
  } catch (const ProgramEnd& end) {
    return ProjectFailure(end, path, console_.err);
  }
  Project& project = *read;

  // Every output is prepared before the run, so that a name that cannot be
  // written is reported before any work is done.
  OutputFile csv(options_.csv);
  OutputFile json(options_.json);
  OutputFile html(options_.html);
  for (const OutputFile* file : {&csv, &json, &html}) {
    if (file->wanted() && !file->error().empty()) {
      return Fail(kExitOutputFailed,
                  "cannot write " + file->name() + ": " + file->error());
    }
  }
  bool report_file = !options_.report.empty();
  if (report_file) {
    try {
      io_.Open(kReportFileUnit, options_.report, OpenStatus::kUnknown, 111);
    } catch (const ProgramEnd& end) {
      return ReportRefused(end.message());
    }
  }
  bool lines_wanted = !options_.quiet && !csv.to_standard_output() &&
                      !json.to_standard_output() && !html.to_standard_output();
  bool data_wanted = csv.wanted() || json.wanted() || html.wanted();
  ScriptedRecords records(io_, report_file,
                          lines_wanted ? &console_.out : nullptr);

  RunSettings settings;
  settings.threads = options_.threads > 0 ? options_.threads : DefaultThreads();
  RealisationLog log;
  log.keep_schedule = csv.wanted();
  log.keep_quantities = data_wanted;
  RealisationLog* keep = data_wanted ? &log : nullptr;
  ScriptedEvents events(console_.err, progress_, path);
  DeviateStream deviates(options_.seed < 0 ? options_.seed : -options_.seed);
  WellField field;
  RunEnd end;
  try {
    WriteReportHeading(records);
    field = SizeWellField(project, deviates, records);
    progress_.Start();
    end = RunRealisations(project, field, deviates, *outcomes, events, settings,
                          keep);
    progress_.Erase();
  } catch (const ProgramEnd& failure) {
    progress_.Erase();
    if (failure.locus().unit == kReportFileUnit) {
      return ReportRefused(failure.message());
    }
    if (report_file && !CloseReport()) return kExitOutputFailed;
    return Fail(kExitProjectInvalid, path + ": " + failure.message());
  }
  if (!end.feasible) {
    if (report_file && !CloseReport()) return kExitOutputFailed;
    return Fail(kExitNotFeasible,
                path + ": realisation " + std::to_string(end.stopped_at) +
                    " has no rate of return in the interval: the project is "
                    "not feasible");
  }

  ReportFigures figures = ComputeReportFigures(project, *outcomes, end.nyear,
                                               end.last.tcom, end.last.nmakeup);
  try {
    WriteResults(figures, records);
  } catch (const ProgramEnd& failure) {
    return ReportRefused(failure.message());
  }
  if (report_file && !CloseReport()) return kExitOutputFailed;

  RunResults results{path,      options_.seed, project, field,
                     *outcomes, keep,          figures};
  // The analysis needs every rate and drawn value to be a number; a run
  // whose cash flows are not numbers has no order to rank.
  std::span<const float> rates = outcomes->rates();
  bool ordered = std::none_of(rates.begin(), rates.end(),
                              [](float r) { return std::isnan(r); });
  for (const std::vector<float>& values : log.quantities) {
    ordered = ordered && std::none_of(values.begin(), values.end(),
                                      [](float v) { return std::isnan(v); });
  }
  if (!ordered && (data_wanted || lines_wanted)) {
    Warn(
        "some rates of return or drawn values are not numbers: no "
        "sensitivity or precision figures");
  }
  Sensitivity sensitivity;
  if (ordered && data_wanted) {
    sensitivity = AnalyseSensitivity(log, rates);
    results.sensitivity = &sensitivity;
  }
  Precision precision;
  if (ordered && (json.wanted() || html.wanted() || lines_wanted)) {
    precision =
        AnalysePrecision(rates, figures, project.deduct, options_.precision);
    results.precision = &precision;
  }
  if (lines_wanted && results.precision != nullptr) {
    std::string line = PrecisionLine(precision, project.nreal) + "\n";
    (void)console_.out.Write(line.data(), line.size());
  }
  if (html.wanted() &&
      !html.Commit(HtmlReport(PageDataOf(results, Version())), console_.out)) {
    return Fail(kExitOutputFailed,
                "cannot write " + html.name() + ": " + html.error());
  }
  if (csv.wanted() && !csv.Commit(CsvText(results), console_.out)) {
    return Fail(kExitOutputFailed,
                "cannot write " + csv.name() + ": " + csv.error());
  }
  if (json.wanted() &&
      !json.Commit(JsonText(results, Version()), console_.out)) {
    return Fail(kExitOutputFailed,
                "cannot write " + json.name() + ": " + json.error());
  }
  return kExitDone;
}

}  // namespace

int RunScripted(const Options& options, const ScriptedConsole& console) {
  ScriptedRun run(options, console);
  return run.Run();
}

}  // namespace kestrune
