/*
 * Renders a failing statement's locus as its printed line, and maps an end's kind (never its
 * cause) to the dialogue's exit status.
 */
#include "textio/program_end.h"

namespace kestrune {

std::string Locus::Text() const {
  std::string head =
      "At line " + std::to_string(line) + " of file " + kSourceName;
  switch (form) {
    case Form::kNone:
      return {};
    case Form::kUnit:
      if (file.empty()) return head + " (Unit " + std::to_string(unit) + ")";
      return head + " (Unit " + std::to_string(unit) + " \"" + file + "\")";
    case Form::kNoUnit:
      return head;
    case Form::kOpen:
      return head + " file: \"" + file + "\"";
  }
  return {};
}

int ProgramEnd::ExitStatus() const {
  switch (kind_) {
    case Kind::kStop:
      return 0;
    case Kind::kRunTimeError:
      return 2;
    case Kind::kEndOfInput:
      return 3;
    case Kind::kOsError:
      return 1;
  }
  // Only a value outside the four enumerators gets here; it exits as a run-time error.
  return 2;
}

}  // namespace kestrune
