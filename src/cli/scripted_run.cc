#include "cli/scripted_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "analysis/run_analysis.h"
#include "cli/output_set.h"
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

// The report's records: the report file's bytes, kept until the run ends
// (exactly as the dialogue writes them to its file), and a plain line each
// on standard output (when wanted); the console's copy is not used. A
// refused write to standard output ends the run (console_error()).
class ScriptedRecords : public RecordOutput {
 public:
  ScriptedRecords(std::string* report, ByteSink* lines)
      : report_(report), lines_(lines) {}

  void WriteFree(int unit, int,
                 std::initializer_list<WriteItem> items) override {
    if (unit == kReportFileUnit) Record(FreeRecord(items));
  }
  void WriteFormatted(int unit, int, std::string_view format,
                      std::initializer_list<FormatValue> values) override {
    if (unit != kReportFileUnit) return;
    for (std::string& record : FormatRecords(format, values)) Record(record);
  }
  int console_error() const { return console_error_; }

 private:
  void Record(std::string record) {
    if (report_ != nullptr) {
      *report_ += record;
      *report_ += "\r\n";
    }
    if (lines_ == nullptr) return;
    record += '\n';
    if (int err = lines_->Write(record.data(), record.size()); err != 0) {
      console_error_ = err;
      throw ProgramEnd::RunTimeError(Cause::kWrite, Locus::None(),
                                     std::strerror(err));
    }
  }

  std::string* report_;
  ByteSink* lines_;
  int console_error_ = 0;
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

// The first record of bytes read whole (a project from standard input).
std::string FirstRecordOf(const std::string& bytes) {
  return bytes.substr(0, bytes.find('\n'));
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

// Writes a text whole.
OutputSet::Content TextContent(const std::string& text) {
  return
      [&text](ByteSink& sink) { return sink.Write(text.data(), text.size()); };
}

// The file at `path`, if there is one.
std::optional<FileId> FileIdOfPath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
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
  int ConsoleRefused(int err) {
    return Fail(kExitFailure, "cannot write to standard output: " +
                                  std::string(std::strerror(err)));
  }
  bool data_wanted() const { return csv_ >= 0 || json_ >= 0 || html_ >= 0; }
  // The report's records as lines on standard output: not when a file
  // goes there.
  bool lines_wanted() const {
    if (options_.quiet) return false;
    for (int output : {report_, csv_, json_, html_}) {
      if (output >= 0 && outputs_->to_standard_output(output)) return false;
    }
    return true;
  }

  // The steps of a run, each returning kExitDone to go on or the status to
  // end with.
  int ReadProject();
  int PrepareOutputs();
  int RunTheProject();
  int WriteOutputs(const ProjectRun& run);
  void WarnOfImpossibleDraws(const RunAnalysis& analysis);
  // Writes `lines` on standard output; the status to end with.
  int WriteLines(const std::vector<std::string>& lines);
  // Puts the report file in place alone, for a run that ends as the
  // dialogue's would with its report file written.
  int CommitReport();

  const Options& options_;
  const ScriptedConsole& console_;
  StringSource no_input_{""};
  NullSink no_console_;
  Io io_;
  ProgressLine progress_;
  // Once the project is read.
  ProjectInputs inputs_;
  std::optional<Project> project_;
  std::optional<Outcomes> storage_;
  std::optional<FileId> project_id_;
  // Once the outputs are prepared: their numbers in outputs_, -1 for none.
  std::optional<OutputSet> outputs_;
  int report_ = -1, csv_ = -1, json_ = -1, html_ = -1;
  std::string report_text_;  // the report file's bytes
};

int ScriptedRun::ReadProject() {
  const std::string& path = options_.project;
  if (path == "-") {
    // Standard input, read whole: the reader reads it as a file.
    std::string bytes;
    char block[1 << 16];
    for (long n; console_.in != nullptr &&
                 (n = console_.in->Read(block, sizeof block)) != 0;) {
      if (n < 0) {
        return Fail(kExitProjectMissing,
                    "cannot read project file -: " +
                        std::string(std::strerror(static_cast<int>(-n))));
      }
      bytes.append(block, static_cast<size_t>(n));
    }
    inputs_.title = TitleOf(FirstRecordOf(bytes));
    io_.ServeFile(path, std::move(bytes));
    project_id_ = console_.in_file;
  } else {
    // A FIFO or a device would hold the run until someone writes to it,
    // or for ever; only a regular file (or a folder, refused by the
    // reader) goes on.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
      return Fail(kExitProjectMissing,
                  "cannot read project file " + path + ": not a regular file");
    }
  }
  try {
    inputs_.values = ReadProjectValues(io_, path);
  } catch (const ProgramEnd& end) {
    return ProjectFailure(end, path, console_.err);
  }
  if (path != "-") {
    inputs_.title = TitleOf(ReadFirstRecord(path));
    project_id_ = FileIdOfPath(path);
  }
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
    return ProjectFailure(end, path, console_.err);
  }
  return kExitDone;
}

// Every output is checked and prepared before the run, so that a name that
// cannot be written is reported before any work is done.
int ScriptedRun::PrepareOutputs() {
  outputs_.emplace(console_.out, console_.out_file);
  const struct {
    const std::string& name;
    const char* option;
    const char* what;
    int* output;
  } wanted[] = {{options_.csv, "--csv", "", &csv_},
                {options_.json, "--json", "", &json_},
                {options_.html, "--html", "", &html_},
                {options_.report, "--report", "report file ", &report_}};
  for (const auto& w : wanted) {
    if (w.name.empty()) continue;
    *w.output = outputs_->Add(w.option, w.what, w.name);
    if (*w.output < 0) return Fail(kExitOutputFailed, outputs_->error());
  }
  if (!outputs_->CheckDistinct(options_.project, project_id_)) {
    return Fail(kExitOutputFailed, outputs_->error());
  }
  return kExitDone;
}

int ScriptedRun::CommitReport() {
  if (report_ < 0) return kExitDone;
  outputs_->SetContent(report_, TextContent(report_text_));
  if (!outputs_->Commit()) return Fail(kExitOutputFailed, outputs_->error());
  return kExitDone;
}

int ScriptedRun::RunTheProject() {
  const std::string& path = options_.project;
  ScriptedRecords records(report_ >= 0 ? &report_text_ : nullptr,
                          lines_wanted() ? &console_.out : nullptr);
  RunSettings settings;
  settings.threads = options_.threads > 0 ? options_.threads : DefaultThreads();
  settings.keep_going = options_.keep_going;
  Keep keep;
  keep.schedule = true;
  keep.quantities = csv_ >= 0;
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
    if (records.console_error() != 0) {
      return ConsoleRefused(records.console_error());
    }
    // The model cannot hold the project: the report file holds what the
    // dialogue's would.
    if (int status = CommitReport(); status != kExitDone) return status;
    return Fail(kExitProjectInvalid, path + ": " + failure.message());
  } catch (const std::system_error& refusal) {
    return Fail(kExitFailure,
                path +
                    ": a thread for the realisations could not be "
                    "started: " +
                    refusal.code().message());
  }
  if (!run->end.feasible) {
    if (int status = CommitReport(); status != kExitDone) return status;
    return Fail(kExitNotFeasible,
                path + ": realisation " + std::to_string(run->end.stopped_at) +
                    " has no rate of return in the interval: the project is "
                    "not feasible");
  }
  return WriteOutputs(*run);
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

int ScriptedRun::WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string text = line + "\n";
    if (int err = console_.out.Write(text.data(), text.size()); err != 0) {
      return ConsoleRefused(err);
    }
  }
  return kExitDone;
}

int ScriptedRun::WriteOutputs(const ProjectRun& run) {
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
    const std::vector<std::string> lines =
        SummaryLines(analysis, run.figures ? &*run.figures : nullptr);
    if (int status = WriteLines(lines); status != kExitDone) return status;
  }
  std::string html, json;
  if (html_ >= 0) {
    html = HtmlReport(PageDataOf(results, Version()));
    outputs_->SetContent(html_, TextContent(html));
  }
  if (csv_ >= 0) {
    outputs_->SetContent(
        csv_, [&results](ByteSink& sink) { return WriteCsv(results, sink); });
  }
  if (json_ >= 0) {
    json = JsonText(results, Version());
    outputs_->SetContent(json_, TextContent(json));
  }
  if (report_ >= 0) outputs_->SetContent(report_, TextContent(report_text_));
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
    line = ParseCommandLine(args);
  } catch (const std::bad_alloc&) {
    Say(console.err, "storage for the command line could not be had");
    return kExitFailure;
  }
  if (int err = console.out.Write(line.out.data(), line.out.size()); err != 0) {
    Say(console.err,
        "cannot write to standard output: " + std::string(std::strerror(err)));
    return kExitFailure;
  }
  (void)console.err.Write(line.err.data(), line.err.size());
  if (!line.options) return line.status;
  return RunScripted(*line.options, console);
}

}  // namespace kestrune
