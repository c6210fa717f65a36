/*
 * ServedFolder keeps one directory descriptor from Open until it is destroyed. List and Read reach
 * names through it with fstatat and openat, not through path strings. Save checks the name through
 * the descriptor too, then writes by the path under path_ through an OutputSet that commits the
 * file whole. With confined_ set, each call looks at a name's kind without following links before
 * acting on it. Read also checks that the file it opened is the one it looked at.
 */
#include "server/served_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/output_set.h"
#include "textio/channel.h"

namespace kestrune::server {

std::unique_ptr<ServedFolder> ServedFolder::Open(const std::string& path,
                                                 bool confined,
                                                 std::string* error) {
  // O_DIRECTORY makes a file that is not a folder fail here with ENOTDIR.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return nullptr;
  }
  // realpath allocates the result with malloc, hence the free below; it resolves links and "..",
  // but from the path string, not from the descriptor.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    *error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::string absolute = resolved;
  std::free(resolved);
  return std::unique_ptr<ServedFolder>(
      new ServedFolder(fd, std::move(absolute), confined));
}

ServedFolder::~ServedFolder() { ::close(fd_); }

std::vector<ServedFolder::Entry> ServedFolder::List(bool* more) const {
  *more = false;
  std::vector<Entry> entries;
  // fdopendir takes over the descriptor it is given and closedir closes it, so a fresh descriptor
  // for "." is opened; fd_ stays untouched and each listing starts at the beginning.
  int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or list gives an empty list with `*more` false.
  if (fd < 0) return entries;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return entries;
  }
  while (dirent* d = ::readdir(dir)) {
    // Also skips "." and "..".
    if (d->d_name[0] == '.') continue;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW holds in both modes, so a link is never listed.
    if (::fstatat(fd_, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    // Checked before adding, so the list stops at exactly kMaxListed and the next regular file
    // sets `*more`; which files are kept follows readdir's order, not the sorted one.
    if (entries.size() == kMaxListed) {
      *more = true;
      break;
    }
    entries.push_back({d->d_name, static_cast<uint64_t>(st.st_size),
                       static_cast<int64_t>(st.st_mtim.tv_sec)});
  }
  ::closedir(dir);
  // Byte order: "B.dat" sorts before "a.dat", since 'B' (0x42) is below 'a' (0x61).
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

ServedFolder::ReadResult ServedFolder::Read(std::string_view name,
                                            size_t max_bytes) const {
  using Status = ReadResult::Status;
  ReadResult result;
  const std::string file(name);
  struct stat looked {};
  if (confined_) {
    // The kind is known before anything is opened.
    if (::fstatat(fd_, file.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing name is kMissing; any other failure is kFailed with the system's text.
      result.status = errno == ENOENT ? Status::kMissing : Status::kFailed;
      result.error = std::strerror(errno);
      return result;
    }
    if (!S_ISREG(looked.st_mode)) {
      result.status = Status::kNotRegular;
      return result;
    }
  }
  // Never blocks on a FIFO, never becomes a controlling terminal.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  // If the name is replaced by a link between the look and the open, openat fails with ELOOP,
  // reported as kNotRegular below.
  if (confined_) flags |= O_NOFOLLOW;
  int fd = ::openat(fd_, file.c_str(), flags);
  if (fd < 0) {
    result.status = errno == ENOENT  ? Status::kMissing
                    : errno == ELOOP ? Status::kNotRegular
                                     : Status::kFailed;
    result.error = std::strerror(errno);
    return result;
  }
  struct stat st;
  // Status stays at its default, kFailed.
  if (::fstat(fd, &st) != 0) {
    result.error = std::strerror(errno);
    ::close(fd);
    return result;
  }
  // Comparing device and inode catches a regular file swapped in under the name after it was
  // looked at.
  if (confined_ && (!S_ISREG(st.st_mode) || st.st_dev != looked.st_dev ||
                    st.st_ino != looked.st_ino)) {
    ::close(fd);
    result.status = Status::kNotRegular;
    return result;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN ends reading with the bytes got so far, reported as kRead.
    if (got < 0 && errno == EAGAIN) break;  // a FIFO without a writer
    if (got < 0) {
      result.error = std::strerror(errno);
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    // More than max_bytes fails, so a file of exactly max_bytes is read; at most max_bytes + 65536
    // bytes are ever held.
    if (bytes.size() > max_bytes) {
      ::close(fd);
      result.status = Status::kTooLarge;
      return result;
    }
  }
  ::close(fd);
  result.status = Status::kRead;
  result.bytes = std::move(bytes);
  return result;
}

ServedFolder::SaveResult ServedFolder::Save(std::string_view name,
                                            std::string_view bytes,
                                            bool replace) const {
  using Status = SaveResult::Status;
  SaveResult result;
  const std::string file(name);
  struct stat st;
  // Confined, the name itself is looked at; unconfined, a link is followed to its target.
  int looked = confined_
                   ? ::fstatat(fd_, file.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                   : ::fstatat(fd_, file.c_str(), &st, 0);
  if (looked == 0) {
    if (confined_ && !S_ISREG(st.st_mode)) {
      result.status = Status::kNotRegular;
      return result;
    }
    // st_nlink above 1 means the file also has another name.
    if (confined_ && st.st_nlink > 1) {
      result.status = Status::kLinked;
      return result;
    }
    // Reached only for a name that exists.
    if (!replace) {
      result.status = Status::kExists;
      return result;
    }
  } else if (errno != ENOENT) {
    result.error = "cannot write " + file + ": " + std::strerror(errno);
    return result;
  }
  // Nothing goes to standard output: the name is always a path.
  StringSink no_output;
  OutputSet outputs(no_output, std::nullopt);
  // `name` must not be empty. An absolute name is kept as it is; a relative one is joined to
  // path_.
  const std::string path = file.front() == '/' ? file : path_ + "/" + file;
  const int output = outputs.Add("save as", "", path);
  if (output < 0) {
    result.error = outputs.error();
    return result;
  }
  // The lambda holds a view of `bytes`, which must stay valid until Commit below returns.
  outputs.SetContent(output, [bytes](ByteSink& sink) {
    return sink.Write(bytes.data(), bytes.size());
  });
  // When the commit fails, the output set's refusal is returned as kFailed.
  if (!outputs.Commit()) {
    result.error = outputs.error();
    return result;
  }
  result.status = Status::kSaved;
  return result;
}

}  // namespace kestrune::server
