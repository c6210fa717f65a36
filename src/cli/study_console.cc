/*
 * Turns a study's record writes and solver events into console output. ReportRecords keeps the
 * report file's records, with CRLF endings, and copies each record as a line to standard output.
 * ConsoleEvents prefixes each warning with the source, field and realisation, and drives the
 * progress line, optionally counting against a longer total. Both erase the progress line before
 * writing.
 */
#include "cli/study_console.h"

#include <cstring>
#include <utility>

#include "cli/refusal.h"
#include "outputs/text/warnings.h"
#include "textio/format.h"
#include "textio/free_write.h"
#include "textio/program_end.h"

namespace kestrune {

void ReportRecords::WriteFree(int unit, int,
                              std::initializer_list<WriteItem> items) {
  // Only records for the report file's unit are kept; writes to any other unit are dropped.
  if (unit == kReportFileUnit) Record(FreeRecord(items));
}

void ReportRecords::WriteFormatted(int unit, int, std::string_view format,
                                   std::initializer_list<FormatValue> values) {
  if (unit != kReportFileUnit) return;
  for (std::string& record : FormatRecords(format, values)) Record(record);
}

// The report text gets CRLF endings as the dialogue's file has, while standard output gets a plain
// line feed. The progress line is erased first, so the record does not follow its partial text.
void ReportRecords::Record(std::string record) {
  if (report_ != nullptr) {
    *report_ += record;
    *report_ += "\r\n";
  }
  if (lines_ == nullptr) return;
  progress_.Erase();
  record += '\n';
  if (int err = lines_->Write(record.data(), record.size()); err != 0) {
    // The errno is stored before the ProgramEnd is thrown, so the caller can tell a console
    // failure from a project error by console_error().
    console_error_ = err;
    throw ProgramEnd::RunTimeError(Cause::kWrite, Locus::None(),
                                   std::strerror(err));
  }
}

void ConsoleEvents::Warn(int32_t field, int32_t ireal,
                         const std::string& text) {
  progress_.Erase();
  std::string where = where_ + ": ";
  if (name_fields_) where += "field " + std::to_string(field) + ": ";
  Say(err_, where + "realisation " + std::to_string(ireal) + ": " + text);
}

void ConsoleEvents::WrongArgument(int32_t field, int32_t ireal) {
  Warn(field, ireal, WrongArgumentText());
}

void ConsoleEvents::TooManyBisections(int32_t field, int32_t ireal) {
  Warn(field, ireal, TooManyBisectionsText());
}

void ConsoleEvents::Progress(int64_t done, int64_t total) {
  // After CountWithin, the count is offset into the longer run. With before 2000 and total 6000,
  // 500 done shows as 2500 of 6000.
  if (total_ > 0) {
    progress_.Update(before_ + done, total_);
  } else {
    progress_.Update(done, total);
  }
}

}  // namespace kestrune
