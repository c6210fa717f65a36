// What the scripted commands (a run, a comparison) share: the console they
// write to, one line each on standard error, the report's records, the
// realisations' events as warnings, a project read with its changes, and
// the ways a run ends put in words with their exit statuses (options.h).
#ifndef KESTRUNE_CLI_RUN_CONSOLE_H_
#define KESTRUNE_CLI_RUN_CONSOLE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/run_analysis.h"
#include "cli/options.h"
#include "cli/output_set.h"
#include "cli/output_target.h"
#include "outputs/run_results.h"
#include "run/progress.h"
#include "study/field_study.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"
#include "textio/record_output.h"

namespace kestrune {

struct ScriptedConsole {
  ByteSink& out;
  ByteSink& err;
  bool err_is_terminal = false;    // shows the progress line there
  ByteSource* in = nullptr;        // standard input, for the project "-"
  std::optional<FileId> in_file;   // the regular file standard input is
  std::optional<FileId> out_file;  // the file standard output is
};

// Accepts every byte and keeps none.
class NullSink : public ByteSink {
 public:
  int Write(const char*, size_t) override { return 0; }
};

// "kestrune: TEXT" and a line feed on standard error.
void Say(ByteSink& err, const std::string& text);

// The report's records: the report file's bytes, kept until the run ends
// (exactly as the dialogue writes them to its file), and a plain line each
// on standard output (when wanted); the console's copy is not used. A
// refused write to standard output ends the run (console_error()).
class ScriptedRecords : public RecordOutput {
 public:
  ScriptedRecords(std::string* report, ByteSink* lines)
      : report_(report), lines_(lines) {}

  void WriteFree(int unit, int,
                 std::initializer_list<WriteItem> items) override;
  void WriteFormatted(int unit, int, std::string_view format,
                      std::initializer_list<FormatValue> values) override;
  int console_error() const { return console_error_; }

 private:
  void Record(std::string record);

  std::string* report_;
  ByteSink* lines_;
  int console_error_ = 0;
};

// The solver's events as warnings naming `where` (the project, or a
// comparison's alternative) and the realisation, and the progress line; a
// realisation without a rate of return ends the run, which returns to the
// caller.
class ScriptedEvents : public RunEvents {
 public:
  ScriptedEvents(ByteSink& err, ProgressLine& progress, std::string where)
      : err_(err), progress_(progress), where_(std::move(where)) {}

  void WrongArgument(int32_t ireal) override;
  void TooManyBisections(int32_t ireal) override;
  void NotFeasible(int32_t) override {}
  void Progress(int32_t done, int32_t total) override {
    progress_.Update(done, total);
  }
  void RealisationsBegin() override { progress_.Start(); }
  void RealisationsEnd() override { progress_.Erase(); }

 private:
  ByteSink& err_;
  ProgressLine& progress_;
  std::string where_;
};

// The same for a study over well fields: the warnings name the field
// ("p.dat: field 3: realisation 17: too many bisections ..."), the progress
// line counts the whole study, and a progress already started (by an
// earlier study of a comparison) goes on.
class ScriptedFieldEvents : public FieldEvents {
 public:
  ScriptedFieldEvents(ByteSink& err, ProgressLine& progress, std::string where,
                      bool name_fields)
      : err_(err),
        progress_(progress),
        where_(std::move(where)),
        name_fields_(name_fields) {}

  void WrongArgument(int32_t field, int32_t ireal) override;
  void TooManyBisections(int32_t field, int32_t ireal) override;
  void NotFeasible(int32_t, int32_t) override {}
  void Progress(int64_t done, int64_t total) override;
  void StudyBegin() override { progress_.Start(); }
  void StudyEnd() override { progress_.Erase(); }

  // Counts the study's progress as `before` of `total` realisations of a
  // longer run (a comparison's studies one after another).
  void CountWithin(int64_t before, int64_t total) {
    before_ = before;
    total_ = total;
  }

 private:
  std::string Where(int32_t field, int32_t ireal) const;

  ByteSink& err_;
  ProgressLine& progress_;
  std::string where_;
  bool name_fields_;
  int64_t before_ = 0;
  int64_t total_ = 0;
};

// A way a command ends before its work is done: the exit status and the
// line for standard error; status kExitDone for none.
struct Refusal {
  int status = kExitDone;
  std::string text;
  bool refused() const { return status != kExitDone; }
};

// The refusal for an error that ended reading the project file `path` or
// obtaining the storage of its run, from the error's cause.
Refusal ProjectRefusal(const ProgramEnd& end, const std::string& path);

// Reads the project `path` ("-": standard input, read whole) with `io` as a
// run reads it, applies `set` (NAME=VALUE, in order) and, with
// `deterministic`, sets every triple to its mean; fills `inputs` and, when
// the file is known, `id`. `set_option` names the option in a refusal
// ("--set"). A FIFO or a device is refused, as a run would wait on it.
Refusal ReadInputs(Io& io, const std::string& path,
                   const ScriptedConsole& console,
                   std::span<const std::string> set, bool deterministic,
                   const std::string& set_option, ProjectInputs& inputs,
                   std::optional<FileId>& id);

// Writes a text whole.
OutputSet::Content TextContent(const std::string& text);

// One warning for each quantity some realisations drew outside its
// physical range (the draws stay as they are), without the "kestrune: "
// and the project's name.
std::vector<std::string> ImpossibleDrawWarnings(const RunAnalysis& analysis);

// What a run says when the system refuses it a thread, after the project's
// or the alternative's name.
std::string ThreadRefusalText(const std::system_error& refusal);

// Adds to `outputs` the data files `options` names, in the order --csv,
// --json, --html, their numbers in `csv`, `json` and `html` (left as they
// are for a file not named); false, with `outputs.error()`, at the first
// refused.
bool AddDataOutputs(const Options& options, OutputSet& outputs, int* csv,
                    int* json, int* html);

// Writes `lines` on standard output, a line feed after each; 0 or the
// errno of the refused write.
int WriteLines(ByteSink& out, const std::vector<std::string>& lines);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_RUN_CONSOLE_H_
