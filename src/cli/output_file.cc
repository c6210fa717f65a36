/*
 * Writes a data file whole through a temporary file. The constructor makes a uniquely named
 * temporary beside the name with mkostemp, Commit writes the content there, closes it and renames
 * it onto the name, and Discard, also run by the destructor, closes and unlinks any temporary
 * left. For "-", Commit writes to the given sink instead.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kestrune {

OutputFile::OutputFile(std::string name) : name_(std::move(name)) {
  if (!wanted() || to_standard_output()) return;
  struct stat st;
  // A directory is refused here, before the run, rather than at the commit.
  if (::stat(name_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error_ = std::strerror(EISDIR);
    return;
  }
  std::string pattern = name_ + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  temporary_ = buffer.data();
  // mkostemp makes the file private; a data file is as readable as any
  // file the user creates.
  mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd_, 0666 & ~mask);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::Commit(std::string_view content, ByteSink& standard_output) {
  if (to_standard_output()) {
    int err = standard_output.Write(content.data(), content.size());
    if (err != 0) error_ = std::strerror(err);
    return err == 0;
  }
  FdSink sink(fd_);
  int err = sink.Write(content.data(), content.size());
  // A failing close can be the first sign of a failed write, so it counts as one.
  if (err == 0 && ::close(fd_) != 0) err = errno;
  fd_ = -1;
  if (err == 0 && ::rename(temporary_.c_str(), name_.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    error_ = std::strerror(err);
    Discard();
    return false;
  }
  // Cleared so that the destructor's Discard does not unlink the file that now holds the name.
  temporary_.clear();
  return true;
}

}  // namespace kestrune
