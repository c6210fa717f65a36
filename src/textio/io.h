// The record layer: numbered units, the statements that move records through
// them, opening and closing files, pause, console control, and the reports
// with which the program ends.
//
// Unit 5 (kConsoleInUnit) is the console input and unit 6 (kConsoleOutUnit)
// the console output; both are
// connected for the whole run. File units are connected by Open. Every
// output record ends with carriage return and line feed. Console records are
// written through at once; file output is buffered in blocks of 16384 bytes.
//
// Every statement takes its statement line (`line`), which the error report
// shows; line 0 means the statement has no locus. A statement that fails
// throws ProgramEnd (see program_end.h); nothing else is thrown.
#ifndef KESTRUNE_TEXTIO_IO_H_
#define KESTRUNE_TEXTIO_IO_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "textio/channel.h"
#include "textio/format.h"
#include "textio/free_write.h"
#include "textio/list_read.h"
#include "textio/program_end.h"
#include "textio/record_output.h"
#include "textio/record_reader.h"

namespace kestrune {

static_assert(sizeof(int32_t) == 4);

enum class OpenStatus {
  kOld,      // the file must exist
  kUnknown,  // an existing file is used, a missing one is created empty
};

class Io : public RecordOutput {
 public:
  static constexpr size_t kFileBlock = 16384;

  // `terminal` says that the console output is a terminal: console records
  // then show the code page 437 bytes of the program's texts as the same
  // characters in UTF-8, and console control is written; otherwise every
  // byte goes out as it stands and console control writes nothing.
  Io(ByteSource& console_in, ByteSink& console_out, ByteSink& console_err,
     bool terminal);
  ~Io() override;
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;

  // Free-format write of one record to `unit` (6 for the console).
  void WriteFree(int unit, int line,
                 std::initializer_list<WriteItem> items) override;

  // Formatted write of one record through `format` (see format.h).
  void WriteFormatted(int unit, int line, std::string_view format,
                      std::initializer_list<FormatValue> values) override;

  // Free-format read from `unit` (5 for the console) without an error
  // branch: returns only when every item was read (or left unchanged by a
  // null value or a slash); any failure ends the program.
  void Read(int unit, int line, std::span<const ReadItem> items);
  void Read(int unit, int line, std::initializer_list<ReadItem> items) {
    Read(unit, line, std::span<const ReadItem>(items.begin(), items.size()));
  }

  // Free-format read with an error branch: a bad value or the end of the
  // input returns to the caller without any message. A record longer than
  // the record limit is no bad value: it ends the program, with or without
  // an error branch, at the statement's line.
  ReadResult::Outcome ReadOrFail(int unit, int line,
                                 std::span<const ReadItem> items);
  ReadResult::Outcome ReadOrFail(int unit, int line,
                                 std::initializer_list<ReadItem> items) {
    return ReadOrFail(unit, line,
                      std::span<const ReadItem>(items.begin(), items.size()));
  }

  // Free-format read with no items: reads one record and discards it. A
  // last line without a line feed counts as a record.
  void SkipRecord(int unit, int line);

  // Connects `unit` to the file named by `name_field` (trailing blanks
  // removed). An existing file that carries the read-only attribute (no
  // write permission bit at all) is connected for reading only; an "old"
  // file is always connected for reading only; otherwise for reading and
  // writing. Nothing is emptied: the first record written goes to the start
  // of the file and the file is cut after it. A name longer than 259
  // characters fails as a missing file; a name holding a NUL byte fails as
  // an invalid argument (EINVAL), its bytes shown as they are.
  void Open(int unit, std::string_view name_field, OpenStatus status, int line);

  // True if a file or directory of that name exists. An all-blank name, a
  // name longer than 259 characters and a name holding a NUL byte do not
  // exist. Never fails.
  bool Exists(std::string_view name_field) const;

  // Writes the unit's pending output and releases the file. Closing a unit
  // that is not connected does nothing.
  void Close(int unit, int line);

  // Shows "PAUSE <text> statement executed.  Hit Return to continue" on
  // standard error and waits for one console line. The pause has no locus:
  // ended input ends the program with "End of file" and no locus line.
  void Pause(std::string_view text);

  // Sets the console window title to `title` and clears the screen (only
  // when the console output is a terminal).
  void TitleAndClear(std::string_view title);

  // Ends the program as `end` says: closes the units, writes the report on
  // standard error and returns the exit status.
  int Finish(const ProgramEnd& end);

  // The locus of a statement at `line` on `unit`: the unit and, for a file
  // unit, its file name; no locus when `line` is 0.
  Locus LocusOf(int unit, int line);

  // The record limit of the console input and of units connected later
  // (tests use small limits).
  void set_record_limit(int64_t limit) {
    record_limit_ = limit;
    console_reader_.set_record_limit(limit);
  }

  // Names given to Open are paths as they stand: no trailing blanks are
  // removed and no length limit applies (a scripted run's file names come
  // from the command line, not from a fixed-length field).
  void set_names_as_given(bool as_given) { names_as_given_ = as_given; }

  // An Open of `name` with status kOld reads `bytes` instead of a file (a
  // scripted run reads its project from standard input, read whole
  // beforehand, under the name "-").
  void ServeFile(std::string name, std::string bytes) {
    served_.emplace(std::move(name), std::move(bytes));
  }

 private:
  struct FileUnit;

  FileUnit* Find(int unit);
  RecordReader& ReaderFor(int unit);
  // Runs one free-format read on `unit`; an over-long record ends the
  // program here, for every read statement.
  ReadResult ReadStatement(int unit, int line, std::span<const ReadItem> items);
  void EmitRecord(int unit, int line, std::string record);
  void WriteConsoleRecord(int line, std::string record);
  void WriteFileRecord(FileUnit& file, int line, std::string record);
  // Writes the unit's buffer; returns 0 or the errno of the refusal.
  int Flush(FileUnit& file);
  // Closes every file unit, writing its pending output. Returns 0, or the
  // errno of the first refused output with its unit and file name.
  int CloseAll(int* failed_unit, std::string* failed_file);
  void WriteErr(std::string_view text);

  ByteSink& console_out_;
  ByteSink& console_err_;
  bool terminal_;
  RecordReader console_reader_;
  std::map<int, std::unique_ptr<FileUnit>> files_;
  int64_t record_limit_ = RecordReader::kDefaultRecordLimit;
  bool names_as_given_ = false;
  std::optional<std::pair<std::string, std::string>> served_;
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_IO_H_
