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

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_RECORD_OUTPUT_H_
