#include "project/project_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "project/project_describe.h"
#include "project/project_file.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

[[noreturn]] void Refuse(const std::string& path, std::string why) {
  throw ProgramEnd::RunTimeError(Cause::kOpen, Locus::Open(0, path),
                                 std::move(why));
}

// Reads `source` to its end into `bytes`, refusing more than
// kMaxProjectBytes.
void ReadWhole(ByteSource& source, const std::string& path,
               std::string& bytes) {
  char block[1 << 16];
  for (;;) {
    const long n = source.Read(block, sizeof block);
    if (n == 0) return;
    if (n < 0) Refuse(path, std::strerror(static_cast<int>(-n)));
    if (static_cast<int64_t>(bytes.size()) + n > kMaxProjectBytes) {
      Refuse(path, std::strerror(EFBIG));
    }
    bytes.append(block, static_cast<size_t>(n));
  }
}

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

ProjectSource ReadProjectSource(const std::string& path) {
  // What the name is, before anything is opened: opening a FIFO waits for a
  // writer, and opening a device may do something of its own. A name that
  // cannot be looked at is left to the open, which says why.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISDIR(st.st_mode)) {
    Refuse(path, "not a regular file");
  }
  // Opened without waiting, and looked at again: the name may have been
  // replaced since.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) Refuse(path, std::strerror(errno));
  if (::fstat(fd.get(), &st) != 0) Refuse(path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) Refuse(path, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) Refuse(path, "not a regular file");
  if (st.st_size > kMaxProjectBytes) Refuse(path, std::strerror(EFBIG));
  ProjectSource source;
  source.path = path;
  FdSource file(fd.get());
  ReadWhole(file, path, source.bytes);
  source.title = TitleOf(source.bytes);
  source.from_file = true;
  source.device = st.st_dev;
  source.inode = st.st_ino;
  return source;
}

ProjectSource ReadProjectSource(ByteSource& standard_input) {
  ProjectSource source;
  source.path = "-";
  ReadWhole(standard_input, source.path, source.bytes);
  source.title = TitleOf(source.bytes);
  return source;
}

ProjectValues ReadSourceValues(const ProjectSource& source) {
  // The run's own reader, served the bytes already read.
  StringSource no_input("");
  StringSink no_console;
  Io io(no_input, no_console, no_console, /*terminal=*/false);
  io.set_names_as_given(true);
  io.ServeFile(source.path, source.bytes);
  return ReadProjectValues(io, source.path);
}

}  // namespace kestrune
