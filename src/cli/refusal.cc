/*
 * Turns the ways a command ends into Refusal values and says them: Say prefixes each line with
 * "kestrune: ", ProjectRefusal and RunEndRefusal map a ProgramEnd's cause to an exit status and
 * text, and RefuseStorage runs a whole command and turns a storage exception into status 1.
 */
#include "cli/refusal.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace kestrune {

void Say(ByteSink& err, const std::string& text) {
  std::string line = "kestrune: " + text + "\n";
  (void)err.Write(line.data(), line.size());
}

Refusal ProjectRefusal(const ProgramEnd& end, const std::string& path) {
  switch (end.cause()) {
    case Cause::kOpen:
      return {kExitProjectMissing,
              "cannot read project file " + path + ": " + end.message()};
    case Cause::kStorage:
      return {kExitFailure,
              path + ": storage for the realisations could not be had: " +
                  end.os_text()};
    default:
      break;
  }
  // Other causes concern the project's content; the record is named only when the locus holds a
  // positive record, so record 0 leaves it out.
  std::string where = path;
  if (end.locus().record > 0) {
    where += ": record " + std::to_string(end.locus().record);
  }
  return {kExitProjectInvalid, where + ": " + end.message()};
}

Refusal RunEndRefusal(const ProgramEnd& end, const std::string& path,
                      const std::string& who) {
  switch (end.cause()) {
    case Cause::kStorage: {
      Refusal refusal = ProjectRefusal(end, path);
      // The storage text already begins with the path, so `who` is put in front only when it
      // differs, which keeps the path from appearing twice.
      if (who != path) refusal.text = who + ": " + refusal.text;
      return refusal;
    }
    case Cause::kThread:
      return {kExitFailure, who + ": " + end.message() + ": " + end.os_text()};
    default:
      return {kExitProjectInvalid, who + ": " + end.message()};
  }
}

Refusal ConsoleRefusal(int err) {
  return {kExitFailure, "cannot write to standard output: " +
                            std::string(std::strerror(err))};
}

Refusal OutputRefusal(const OutputSet& outputs) {
  return {kExitOutputFailed, outputs.error()};
}

int RefuseStorage(ByteSink& err, const std::string& text,
                  const std::function<int()>& command) {
  try {
    return command();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Reached only after a catch, once unwinding has destroyed every object command() created.
  Say(err, text);
  return kExitFailure;
}

}  // namespace kestrune
