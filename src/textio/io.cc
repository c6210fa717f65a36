/*
 * Turns write statements into records with FreeRecord or FormatRecords, checks each against the
 * record limit in EmitRecord, then sends it either straight to the console sink or into a file
 * unit's pending buffer. That buffer goes out in kFileBlock pieces as it fills and in full on
 * Flush. Reads pass through ReadStatement to the console reader or the unit's own RecordReader,
 * and an over-long record becomes a run-time error there. Each FileUnit in files_ owns the source
 * and the reader built over it. Failures are thrown as ProgramEnd, and Finish closes the units and
 * writes the report that the end's kind calls for.
 */
#include "textio/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "textio/cp437.h"

namespace kestrune {
namespace {

// Open applies this limit only when names are trimmed; Exists applies it always.
constexpr size_t kLongestName = 259;

// Wording of the report lines whose text is the program's own.
constexpr char kNoTraceLine[] =
    "No trace of the calling statements is available.";
constexpr char kRunTimeErrorLabel[] = "Run-time error";
constexpr char kEndOfInputMessage[] =
    "Internal Error: the end of the console input could not be handled";

// Drops trailing blanks only, so "p.dat   " gives "p.dat", and an empty or all-blank field gives
// an empty name.
std::string Trimmed(std::string_view field) {
  size_t end = field.find_last_not_of(' ');
  return std::string(
      field.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The platform's message for an errno value becomes the report's message; ENOENT, for example,
// gives "No such file or directory".
std::string OsText(int err) { return std::strerror(err); }

}  // namespace

// One connected file: fd is its descriptor, pending holds written bytes not yet sent, and reader
// reads records out of source.
struct Io::FileUnit {
  int number = 0;
  std::string name;
  int fd = -1;  // -1: the unit reads bytes served in memory
  bool read_only = false;
  bool cut = false;  // the file has been cut after its first new record
  std::string pending;
  // reader is built over *source; because it is declared after source, it is destroyed before it.
  std::unique_ptr<ByteSource> source;
  std::unique_ptr<RecordReader> reader;
};

// Only the two output sinks are kept by reference; the console input is reached only through
// console_reader_.
Io::Io(ByteSource& console_in, ByteSink& console_out, ByteSink& console_err,
       bool terminal)
    : console_out_(console_out),
      console_err_(console_err),
      terminal_(terminal),
      console_reader_(console_in) {}

// Units still connected get their pending output written; units served from memory have fd -1 and
// have no descriptor to close.
Io::~Io() {
  for (auto& [number, file] : files_) {
    Flush(*file);
    if (file->fd >= 0) ::close(file->fd);
  }
}

// Null when no file is connected to the unit.
Io::FileUnit* Io::Find(int unit) {
  auto it = files_.find(unit);
  return it == files_.end() ? nullptr : it->second.get();
}

Locus Io::LocusOf(int unit, int line) {
  if (line == 0) return Locus::None();
  FileUnit* file = Find(unit);
  return Locus::OnUnit(line, unit, file ? file->name : std::string());
}

void Io::WriteErr(std::string_view text) {
  // Standard error is the last channel left to report on; a refusal there
  // has nowhere to go.
  (void)console_err_.Write(text.data(), text.size());
}

void Io::WriteFree(int unit, int line, std::initializer_list<WriteItem> items) {
  EmitRecord(unit, line, FreeRecord(items));
}

void Io::WriteFormatted(int unit, int line, std::string_view format,
                        std::initializer_list<FormatValue> values) {
  // FormatRecords returns several records when the values outrun the descriptors; each one is
  // checked and emitted on its own.
  for (std::string& record : FormatRecords(format, values)) {
    EmitRecord(unit, line, std::move(record));
  }
}

void Io::EmitRecord(int unit, int line, std::string record) {
  // The limit applies to the record before its line end is added: with a limit of 10, a 10-byte
  // record passes and an 11-byte one ends the program.
  if (record.size() > static_cast<size_t>(record_limit_)) {
    throw ProgramEnd::RunTimeError(
        Cause::kWrite, LocusOf(unit, line),
        "Writing more data than the record size (RECL)");
  }
  // Console output is handled before any lookup in files_.
  if (unit == kConsoleOutUnit) {
    WriteConsoleRecord(line, std::move(record));
    return;
  }
  FileUnit* file = Find(unit);
  if (file == nullptr) throw std::logic_error("write to a unit not connected");
  WriteFileRecord(*file, line, std::move(record));
}

void Io::WriteConsoleRecord(int line, std::string record) {
  // The whole record, line end included, goes through the conversion.
  record += "\r\n";
  if (terminal_) record = Cp437ToUtf8(record);
  // Each console record is written at once; a nonzero errno from the sink ends the program with
  // the system's text.
  int err = console_out_.Write(record.data(), record.size());
  if (err != 0) {
    throw ProgramEnd::RunTimeError(Cause::kWrite,
                                   LocusOf(kConsoleOutUnit, line), OsText(err));
  }
}

void Io::WriteFileRecord(FileUnit& file, int line, std::string record) {
  // This check comes before the cut, so a refused write leaves the file's bytes as they were.
  if (file.read_only) {
    throw ProgramEnd::RunTimeError(Cause::kWrite, LocusOf(file.number, line),
                                   "Cannot write to file opened for READ");
  }
  if (!file.cut) {
    // What the file held before goes: the new records replace it from the
    // start. Only a regular file can be cut; a device or a pipe is simply
    // written.
    struct stat st;
    if (::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode)) {
      (void)::ftruncate(file.fd, 0);
    }
    // Set even when nothing was cut, so the stat runs only on the first write.
    file.cut = true;
  }
  // With 100-byte records, the 164th brings pending to 16400; one 16384-byte block goes out and 16
  // bytes wait.
  file.pending += record;
  file.pending += "\r\n";
  while (file.pending.size() >= kFileBlock) {
    FdSink sink(file.fd);
    int err = sink.Write(file.pending.data(), kFileBlock);
    if (err != 0) {
      // Cleared before throwing, so no later Flush retries the refused bytes.
      file.pending.clear();
      throw ProgramEnd::RunTimeError(Cause::kWrite, LocusOf(file.number, line),
                                     OsText(err));
    }
    file.pending.erase(0, kFileBlock);
  }
}

int Io::Flush(FileUnit& file) {
  // An empty buffer returns 0 without touching fd, so a unit that was never written flushes
  // cleanly even with fd -1.
  if (file.pending.empty()) return 0;
  FdSink sink(file.fd);
  int err = sink.Write(file.pending.data(), file.pending.size());
  // The buffer is dropped whether or not the write succeeded; the caller reports err.
  file.pending.clear();
  return err;
}

RecordReader& Io::ReaderFor(int unit) {
  // The console input uses the shared console reader; a file unit uses its own reader, which
  // continues where its last read ended.
  if (unit == kConsoleInUnit) return console_reader_;
  FileUnit* file = Find(unit);
  if (file == nullptr) throw std::logic_error("read from a unit not connected");
  return *file->reader;
}

ReadResult Io::ReadStatement(int unit, int line,
                             std::span<const ReadItem> items) {
  try {
    return ReadList(ReaderFor(unit), items);
  } catch (const RecordLimitExceeded&) {
    throw ProgramEnd::RunTimeError(
        Cause::kBadValue, LocusOf(unit, line),
        "Reading more data than the record size (RECL)");
  }
}

void Io::Read(int unit, int line, std::span<const ReadItem> items) {
  ReadResult result = ReadStatement(unit, line, items);
  if (!result.ok()) {
    Locus locus = LocusOf(unit, line);
    // File units also pass the result's record into the locus; console reads do not.
    if (unit != kConsoleInUnit) locus.record = result.record;
    throw ProgramEnd::RunTimeError(Cause::kBadValue, std::move(locus),
                                   result.message);
  }
}

ReadResult::Outcome Io::ReadOrFail(int unit, int line,
                                   std::span<const ReadItem> items) {
  // Only the outcome is returned and the message is dropped, so a bad value or end of input passes
  // silently.
  return ReadStatement(unit, line, items).outcome;
}

// An empty item list reads one record and discards it; any failure is handled as in Read.
void Io::SkipRecord(int unit, int line) { Read(unit, line, {}); }

void Io::Open(int unit, std::string_view name_field, OpenStatus status,
              int line) {
  std::string name =
      names_as_given_ ? std::string(name_field) : Trimmed(name_field);
  // A name already held by another unit is refused before this unit is closed, so the unit keeps
  // its current file.
  for (auto& [number, file] : files_) {
    if (number != unit && file->name == name) {
      throw ProgramEnd::RunTimeError(Cause::kOpen, Locus::Open(line, name),
                                     "File already opened in another unit");
    }
  }
  // Reopening a connected unit closes it first and writes its pending output; a refused write ends
  // the program before the new open.
  Close(unit, line);
  // Only an old-status open of the served name reads the stored bytes; such a unit has no
  // descriptor and is read-only.
  if (status == OpenStatus::kOld && served_ && name == served_->first) {
    auto file = std::make_unique<FileUnit>();
    file->number = unit;
    file->name = name;
    file->read_only = true;
    file->source = std::make_unique<StringSource>(served_->second);
    file->reader = std::make_unique<RecordReader>(*file->source, record_limit_);
    files_[unit] = std::move(file);
    return;
  }
  auto fail = [&](int err) {
    throw ProgramEnd::RunTimeError(Cause::kOpen, Locus::Open(line, name),
                                   OsText(err));
  };
  // With trimmed names, an over-long name fails as missing without touching the file system.
  if (!names_as_given_ && name.size() > kLongestName) fail(ENOENT);
  // The platform takes a name up to its first NUL byte; a name that holds
  // one would open some other file (a shorter name), so it opens none.
  if (name.find('\0') != std::string::npos) fail(EINVAL);

  // Old-status files stay read-only; for an unknown status, the stat below decides.
  bool read_only = true;
  int fd;
  if (status == OpenStatus::kOld) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    // A regular file without any write permission bit carries the
    // read-only attribute: it is connected for reading, and the first write
    // is refused, whoever runs the program.
    struct stat st;
    // A missing file fails the stat, so read_only is false and the open below creates it with mode
    // 0666, less the umask. Without O_TRUNC, the existing bytes stay until the first write.
    read_only = ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                (st.st_mode & 0222) == 0;
    fd = read_only ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC)
                   : ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  }
  // errno still holds the open's failure here, since nothing runs between the open and this check.
  if (fd < 0) fail(errno);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    // Reading a directory opens on this platform; a file unit cannot use it.
    ::close(fd);
    fail(EISDIR);
  }
  auto file = std::make_unique<FileUnit>();
  file->number = unit;
  file->name = name;
  file->fd = fd;
  file->read_only = read_only;
  // FdSource reads from the same descriptor that WriteFileRecord writes to.
  file->source = std::make_unique<FdSource>(fd);
  file->reader = std::make_unique<RecordReader>(*file->source, record_limit_);
  files_[unit] = std::move(file);
}

bool Io::Exists(std::string_view name_field) const {
  // Trims always, whatever set_names_as_given says; a name connected to a unit counts even when it
  // is served from memory and absent on disk.
  std::string name = Trimmed(name_field);
  if (name.empty() || name.size() > kLongestName) return false;
  // No file has a NUL byte in its name (see Open).
  if (name.find('\0') != std::string::npos) return false;
  for (const auto& [number, file] : files_) {
    if (file->name == name) return true;
  }
  struct stat st;
  // Any kind of entry counts, directories included.
  return ::stat(name.c_str(), &st) == 0;
}

void Io::Close(int unit, int line) {
  auto it = files_.find(unit);
  if (it == files_.end()) return;
  // The unit leaves files_ before the flush, so even a refused write leaves it disconnected with
  // its descriptor closed.
  std::unique_ptr<FileUnit> file = std::move(it->second);
  files_.erase(it);
  int err = Flush(*file);
  if (file->fd >= 0) ::close(file->fd);
  if (err != 0) {
    // Built directly rather than through LocusOf: the unit is no longer in files_, and LocusOf
    // would lose the file name.
    throw ProgramEnd::RunTimeError(
        Cause::kWrite, Locus::OnUnit(line, unit, file->name), OsText(err));
  }
}

int Io::CloseAll(int* failed_unit, std::string* failed_file) {
  int first_err = 0;
  // std::map yields units in ascending number order; the loop keeps going after a refusal so every
  // unit is closed, and only the first refusal is recorded.
  while (!files_.empty()) {
    auto it = files_.begin();
    std::unique_ptr<FileUnit> file = std::move(it->second);
    files_.erase(it);
    int err = Flush(*file);
    if (file->fd >= 0) ::close(file->fd);
    if (err != 0 && first_err == 0) {
      first_err = err;
      *failed_unit = file->number;
      *failed_file = file->name;
    }
  }
  return first_err;
}

// The prompt goes to standard error, so the console output is left untouched.
void Io::Pause(std::string_view text) {
  std::string line = "PAUSE ";
  line += text;
  line += " statement executed.  Hit Return to continue\n";
  WriteErr(line);
  // Line 0: the pause's report has no locus line.
  ReadResult result = ReadStatement(kConsoleInUnit, 0, {});
  // Any failure, end of input included, ends the program with no locus line.
  if (!result.ok()) {
    throw ProgramEnd::RunTimeError(Cause::kBadValue, Locus::None(),
                                   result.message);
  }
}

void Io::TitleAndClear(std::string_view title) {
  // Writes nothing unless the console output is a terminal.
  if (!terminal_) return;
  std::string control = "\x1b]0;";
  control += title;
  control += "\x07\x1b[H\x1b[2J";
  // Like a shell command's status, the outcome is not looked at.
  (void)console_out_.Write(control.data(), control.size());
}

int Io::Finish(const ProgramEnd& end) {
  int failed_unit = 0;
  std::string failed_file;
  switch (end.kind()) {
    case ProgramEnd::Kind::kStop: {
      int err = CloseAll(&failed_unit, &failed_file);
      if (err == 0) return 0;
      return Finish(ProgramEnd::RunTimeError(
          Cause::kWrite,
          Locus::OnUnit(end.locus().line, failed_unit, failed_file),
          OsText(err)));
    }
    case ProgramEnd::Kind::kRunTimeError: {
      std::string locus = end.locus().Text();
      if (!locus.empty()) WriteErr(locus + "\n");
      WriteErr(std::string(kNoTraceLine) + "\n");
      // The report reads locus, trace, then message, and the units are closed between the trace
      // and the message.
      CloseAll(&failed_unit, &failed_file);
      WriteErr(std::string(kRunTimeErrorLabel) + ": " + end.message() + "\n");
      break;
    }
    case ProgramEnd::Kind::kEndOfInput: {
      // The units stay as they are: nothing is flushed or closed.
      WriteErr(end.locus().Text() + "\n");
      WriteErr(std::string(kNoTraceLine) + "\n");
      WriteErr(std::string(kEndOfInputMessage) + "\n");
      break;
    }
    case ProgramEnd::Kind::kOsError: {
      // Here the units are closed before any report line is written.
      CloseAll(&failed_unit, &failed_file);
      WriteErr(end.locus().Text() + "\n");
      WriteErr(std::string(kNoTraceLine) + "\n");
      WriteErr("Operating system error: " + end.os_text() + "\n");
      WriteErr(end.message() + "\n");
      break;
    }
  }
  // The status comes from the end; the reports here give 2 for a run-time error, 3 for end of
  // input and 1 for an operating system error.
  return end.ExitStatus();
}

}  // namespace kestrune
