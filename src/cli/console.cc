/*
 * Writes text, or lines each followed by a line feed, to a byte sink, turning a nonzero write
 * result into a console refusal.
 */
#include "cli/console.h"

namespace kestrune {

Refusal WriteOut(ByteSink& out, const std::string& text) {
  if (int err = out.Write(text.data(), text.size()); err != 0) {
    return ConsoleRefusal(err);
  }
  return {};
}

Refusal WriteLines(ByteSink& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Stops at the first refused line; the lines before it stay written.
    if (Refusal refusal = WriteOut(out, line + "\n"); refusal.refused()) {
      return refusal;
    }
  }
  return {};
}

}  // namespace kestrune
