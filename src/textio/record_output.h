// Where the records of the report go: numbered units, each record one line.
//
// The dialogue writes them through the record layer (Io: unit 6 is the
// console, unit 2 the report file); a scripted run routes the same records
// to its own channels. Whoever writes the report only forms records and
// names their unit and statement line, so every destination gets the very
// same bytes.
#ifndef KESTRUNE_TEXTIO_RECORD_OUTPUT_H_
#define KESTRUNE_TEXTIO_RECORD_OUTPUT_H_

#include <initializer_list>
#include <string_view>

#include "textio/format.h"
#include "textio/free_write.h"

namespace kestrune {

// The program's units: the console's input and output, the report file and
// the project file. Every record names one of them.
inline constexpr int kConsoleInUnit = 5;
inline constexpr int kConsoleOutUnit = 6;
inline constexpr int kReportFileUnit = 2;
inline constexpr int kProjectFileUnit = 12;

class RecordOutput {
 public:
  virtual ~RecordOutput() = default;

  // Free-format write of one record to `unit` at statement line `line`.
  virtual void WriteFree(int unit, int line,
                         std::initializer_list<WriteItem> items) = 0;

  // Formatted write of one record through `format` (see format.h).
  virtual void WriteFormatted(int unit, int line, std::string_view format,
                              std::initializer_list<FormatValue> values) = 0;
};

// Takes every record and keeps none: a run whose report nobody reads (a
// check, a measurement).
class DiscardedRecords : public RecordOutput {
 public:
  void WriteFree(int, int, std::initializer_list<WriteItem>) override {}
  void WriteFormatted(int, int, std::string_view,
                      std::initializer_list<FormatValue>) override {}
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_RECORD_OUTPUT_H_
