// What a study writes on the console while it runs: the report's records
// (kept for the report file and shown as plain lines on standard output),
// the solver's events as warnings, and the progress line.
#ifndef KESTRUNE_CLI_STUDY_CONSOLE_H_
#define KESTRUNE_CLI_STUDY_CONSOLE_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "run/progress.h"
#include "study/field_study.h"
#include "textio/channel.h"
#include "textio/record_output.h"

namespace kestrune {

// The report's records: the report file's bytes, kept until the run ends
// (exactly as the dialogue writes them to its file), and a plain line each
// on standard output (when wanted), the progress line erased first; the
// console's copy is not used. A refused write to standard output ends the
// run (console_error()).
class ReportRecords : public RecordOutput {
 public:
  ReportRecords(std::string* report, ByteSink* lines, ProgressLine& progress)
      : report_(report), lines_(lines), progress_(progress) {}

  void WriteFree(int unit, int,
                 std::initializer_list<WriteItem> items) override;
  void WriteFormatted(int unit, int, std::string_view format,
                      std::initializer_list<FormatValue> values) override;
  int console_error() const { return console_error_; }

 private:
  void Record(std::string record);

  std::string* report_;
  ByteSink* lines_;
  ProgressLine& progress_;
  int console_error_ = 0;
};

// The solver's events as warnings naming `where` (the project, or a
// comparison's alternative), the field when `name_fields` ("p.dat: field
// 3: realisation 17: too many bisections ...") and the realisation; and
// the progress line, counting the whole study, or a longer run of studies
// (CountWithin). A realisation without a rate of return ends the study,
// which returns to the caller.
class ConsoleEvents : public FieldEvents {
 public:
  ConsoleEvents(ByteSink& err, ProgressLine& progress, std::string where,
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
  void Warn(int32_t field, int32_t ireal, const std::string& text);

  ByteSink& err_;
  ProgressLine& progress_;
  std::string where_;
  bool name_fields_;
  int64_t before_ = 0;
  int64_t total_ = 0;
};

}  // namespace kestrune

#endif  // KESTRUNE_CLI_STUDY_CONSOLE_H_
