// Ways a run ends: a stop, or one of the three error reports, each with the
// cause that the code raising it knows.
//
// Whatever decides that the run ends throws a ProgramEnd: the record layer (a
// failed open, read or write), the project reader (a value the run cannot
// use), the model (a project beyond its limits), the storage of the
// realisations, a study whose thread the system refused, and the dialogue
// (a stop). It is caught where a run is
// started: the dialogue's caller hands it to Io::Finish, which closes the
// units, writes the report on standard error and yields the dialogue's exit
// status (which follows the report's kind); the scripted run maps the cause
// to its own exit status and writes one line; the engine carries it from a
// worker thread to the calling thread in realisation order; fuzz targets and
// tools catch it to check or count it. Nobody decides anything from how an
// end prints (its locus): only from its kind and its cause.
#ifndef KESTRUNE_TEXTIO_PROGRAM_END_H_
#define KESTRUNE_TEXTIO_PROGRAM_END_H_

#include <string>
#include <utility>

namespace kestrune {

// The source name shown in every locus line.
inline constexpr char kSourceName[] = "Kestrune";

// Where a failing statement stands: its line and, if it has one, its unit.
struct Locus {
  enum class Form {
    kNone,    // no locus line at all
    kUnit,    // "At line L of file Kestrune (Unit U)" or with the file name
    kNoUnit,  // "At line L of file Kestrune"
    kOpen,    // "At line L of file Kestrune file: "NAME""
  };
  Form form = Form::kNone;
  int line = 0;
  int unit = 0;
  std::string file;  // trimmed file name; empty for the console units
  // For a failed read of a file: the record (from 1) the read was in; 0
  // when not known. Never shown in the locus line.
  int64_t record = 0;

  static Locus None() { return {}; }
  static Locus OnUnit(int line, int unit, std::string file) {
    return {Form::kUnit, line, unit, std::move(file), 0};
  }
  static Locus NoUnit(int line) { return {Form::kNoUnit, line, 0, {}, 0}; }
  static Locus Open(int line, std::string file) {
    return {Form::kOpen, line, 0, std::move(file), 0};
  }

  // The locus line without its line feed; empty for Form::kNone.
  std::string Text() const;
};

// Why a run ended.
enum class Cause {
  kStop,          // a stop: the normal end, an exit word, a project that is
                  // not feasible
  kEndOfInput,    // the console input ended where it cannot be handled
  kOpen,          // a file could not be opened: missing, refused, a
                  // directory, already open in another unit
  kBadValue,      // a record could not be read: a malformed value, an end of
                  // file, a record longer than the limit
  kInvalidValue,  // a value read well but outside what the run can use
  kModelLimit,    // the project needs more than the model holds: wells,
                  // cash-flow years, a make-up batch
  kStorage,       // storage for the realisations could not be had
  kThread,        // the system refused a thread for the realisations
  kWrite,         // output was refused: a full device, a read-only file, a
                  // record longer than the limit
};

class ProgramEnd {
 public:
  enum class Kind {
    kStop,          // exit status 0, nothing written
    kRunTimeError,  // exit status 2
    kEndOfInput,    // exit status 3: input ended where it cannot be handled
    kOsError,       // exit status 1: storage or a thread for the run
                    // could not be had
  };

  // A stop at statement `line`; the line only shows if closing a unit fails.
  static ProgramEnd Stop(int line) {
    return ProgramEnd(Kind::kStop, Cause::kStop, Locus::NoUnit(line), {}, {});
  }
  // `cause` is any but kStop, kEndOfInput and kStorage, which have their own
  // reports.
  static ProgramEnd RunTimeError(Cause cause, Locus locus,
                                 std::string message) {
    return ProgramEnd(Kind::kRunTimeError, cause, std::move(locus),
                      std::move(message), {});
  }
  static ProgramEnd EndOfInput(int line) {
    return ProgramEnd(Kind::kEndOfInput, Cause::kEndOfInput,
                      Locus::NoUnit(line), {}, {});
  }
  // Storage that could not be had. `os_text` is the platform's text for the
  // failure, `message` the line that follows it.
  static ProgramEnd OsError(int line, std::string os_text,
                            std::string message) {
    return ProgramEnd(Kind::kOsError, Cause::kStorage, Locus::NoUnit(line),
                      std::move(message), std::move(os_text));
  }

  // A thread the system refused to start. `os_text` is the system's text
  // for the refusal.
  static ProgramEnd ThreadRefused(std::string os_text) {
    return ProgramEnd(Kind::kOsError, Cause::kThread, Locus::None(),
                      "a thread for the realisations could not be started",
                      std::move(os_text));
  }

  Kind kind() const { return kind_; }
  Cause cause() const { return cause_; }
  const Locus& locus() const { return locus_; }
  const std::string& message() const { return message_; }
  const std::string& os_text() const { return os_text_; }
  // The dialogue's exit status, from the kind of report.
  int ExitStatus() const;

 private:
  ProgramEnd(Kind kind, Cause cause, Locus locus, std::string message,
             std::string os_text)
      : kind_(kind),
        cause_(cause),
        locus_(std::move(locus)),
        message_(std::move(message)),
        os_text_(std::move(os_text)) {}

  Kind kind_;
  Cause cause_;
  Locus locus_;
  std::string message_;
  std::string os_text_;
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_PROGRAM_END_H_
