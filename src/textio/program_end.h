// Ways the program ends: a stop, or one of the three error reports.
//
// Whatever decides that the program ends throws a ProgramEnd; main catches it
// once and hands it to Io::Finish, which closes the units, writes the report
// on standard error and yields the exit status. Nothing else catches it.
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

class ProgramEnd {
 public:
  enum class Kind {
    kStop,          // exit status 0, nothing written
    kRunTimeError,  // exit status 2
    kEndOfInput,    // exit status 3: input ended where it cannot be handled
    kOsError,       // exit status 1: storage for the run could not be had
  };

  // A stop at statement `line`; the line only shows if closing a unit fails.
  static ProgramEnd Stop(int line) {
    return ProgramEnd(Kind::kStop, Locus::NoUnit(line), {}, {});
  }
  static ProgramEnd RunTimeError(Locus locus, std::string message) {
    return ProgramEnd(Kind::kRunTimeError, std::move(locus), std::move(message),
                      {});
  }
  static ProgramEnd EndOfInput(int line) {
    return ProgramEnd(Kind::kEndOfInput, Locus::NoUnit(line), {}, {});
  }
  // `os_text` is the platform's text for the failure, `message` the line
  // that follows it.
  static ProgramEnd OsError(int line, std::string os_text,
                            std::string message) {
    return ProgramEnd(Kind::kOsError, Locus::NoUnit(line), std::move(message),
                      std::move(os_text));
  }

  Kind kind() const { return kind_; }
  const Locus& locus() const { return locus_; }
  const std::string& message() const { return message_; }
  const std::string& os_text() const { return os_text_; }
  int ExitStatus() const;

 private:
  ProgramEnd(Kind kind, Locus locus, std::string message, std::string os_text)
      : kind_(kind),
        locus_(std::move(locus)),
        message_(std::move(message)),
        os_text_(std::move(os_text)) {}

  Kind kind_;
  Locus locus_;
  std::string message_;
  std::string os_text_;
};

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_PROGRAM_END_H_
