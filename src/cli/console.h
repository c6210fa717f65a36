// The console a command writes to: standard output and standard error,
// whether standard error is a terminal (that shows the progress line),
// standard input (the project "-") and the files standard input and output
// are, when they are files.
#ifndef KESTRUNE_CLI_CONSOLE_H_
#define KESTRUNE_CLI_CONSOLE_H_

#include <optional>
#include <string>
#include <vector>

#include "cli/output_target.h"
#include "cli/refusal.h"
#include "textio/channel.h"

namespace kestrune {

struct Console {
  ByteSink& out;
  ByteSink& err;
  bool err_is_terminal = false;    // shows the progress line there
  ByteSource* in = nullptr;        // standard input, for the project "-"
  std::optional<FileId> in_file;   // the regular file standard input is
  std::optional<FileId> out_file;  // the file standard output is
};

// Writes `text` on standard output; the refusal of a refused write.
Refusal WriteOut(ByteSink& out, const std::string& text);

// Writes `lines` on standard output, a line feed after each; the refusal of
// a refused write.
Refusal WriteLines(ByteSink& out, const std::vector<std::string>& lines);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_CONSOLE_H_
