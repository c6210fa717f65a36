// A data file written whole at the end of a scripted run.
//
// The file is prepared before the run: a temporary file is created beside
// the name, so that a name that cannot be written is reported before any
// work is done. When the run completes, the content goes to the temporary
// file, which then replaces the name in one step; a run that fails leaves
// the name untouched and removes the temporary file. The name "-" is
// standard output, written at the end.
#ifndef KESTRUNE_CLI_OUTPUT_FILE_H_
#define KESTRUNE_CLI_OUTPUT_FILE_H_

#include <string>
#include <string_view>

#include "textio/channel.h"

namespace kestrune {

class OutputFile {
 public:
  // Prepares the file `name` (nothing when it is empty). On failure
  // error() holds the system's text.
  explicit OutputFile(std::string name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool wanted() const { return !name_.empty(); }
  bool to_standard_output() const { return name_ == "-"; }
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

  // Writes `content` to the file (or to `standard_output`) and puts it in
  // place. Returns false with error() set when that fails; the name is then
  // left as it was.
  bool Commit(std::string_view content, ByteSink& standard_output);

 private:
  void Discard();

  std::string name_;
  std::string temporary_;  // empty once committed or discarded
  int fd_ = -1;
  std::string error_;
};

}  // namespace kestrune

#endif  // KESTRUNE_CLI_OUTPUT_FILE_H_
