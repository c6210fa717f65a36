#include "cli/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace kestrune {
namespace {

// The most links followed from one name, as the system itself does.
constexpr int kMostLinks = 40;

// The folder part of `path` ("." when there is none).
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the link at `path` holds, taken relative to the link's folder.
int FollowLink(std::string* path) {
  std::string text(PATH_MAX, '\0');
  ssize_t n = ::readlink(path->c_str(), text.data(), text.size());
  if (n < 0) return errno;
  if (static_cast<size_t>(n) >= text.size()) return ENAMETOOLONG;
  text.resize(static_cast<size_t>(n));
  if (text.empty()) return ENOENT;
  if (text[0] != '/') {
    std::string folder = FolderOf(*path);
    text = (folder == "." ? "" : folder + "/") + text;
  }
  *path = text;
  return 0;
}

// The absolute name of a file that does not exist yet in `folder`.
std::string NormalPath(const std::string& folder, const std::string& base) {
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(folder.c_str(), nullptr), &std::free);
  std::error_code ignored;
  std::filesystem::path dir =
      real ? std::filesystem::path(real.get())
           : std::filesystem::absolute(folder, ignored).lexically_normal();
  return (dir / base).string();
}

// Whether a rename over the existing file `st` in the folder `dir` is
// refused: a sticky folder lets only the file's owner, the folder's owner
// and a privileged user replace a file.
bool StickyRefuses(const struct stat& dir, const struct stat& st) {
  uid_t me = ::geteuid();
  return (dir.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me &&
         dir.st_uid != me;
}

// How an existing file (not a folder, not a link) is written.
int Classify(const struct stat& dir, OutputTarget* target) {
  const struct stat& st = target->st;
  // The name as given reaches the file whatever links lead to it.
  const char* path = target->path.c_str();
  if (S_ISREG(st.st_mode)) {
    // A regular file without any write permission bit is read-only for
    // everyone, as the dialogue treats its report file.
    if ((st.st_mode & 0222) == 0) return kReadOnlyFile;
    if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) return errno;
    if (st.st_nlink > 1) {
      target->kind = OutputTarget::Kind::kInPlace;
      return 0;
    }
    target->kind = OutputTarget::Kind::kReplace;
    return StickyRefuses(dir, st) ? kStickyFolder : 0;
  }
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
    target->kind = OutputTarget::Kind::kDirect;
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  return kNotWritableKind;
}

}  // namespace

std::optional<FileId> FileIdOf(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool OutputTarget::SameFileAs(const OutputTarget& other) const {
  if (id && other.id) return *id == *other.id;
  if (id || other.id) return false;
  return normal_path == other.normal_path;
}

// The name of the file that the links from `name` end at, existing or
// not (`*exists`).
int FollowLinks(const std::string& name, OutputTarget* target) {
  std::string path = name;
  for (int links = 0;; ++links) {
    if (links > kMostLinks) return ELOOP;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      break;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (int err = FollowLink(&path); err != 0) return err;
  }
  target->path = path;
  return 0;
}

int FindOutputTarget(const std::string& name,
                     const std::optional<FileId>& standard_output,
                     OutputTarget* target) {
  *target = OutputTarget{};
  if (name == "-") {
    target->kind = OutputTarget::Kind::kStandardOutput;
    target->id = standard_output;
    target->normal_path = "-";
    return 0;
  }
  if (name.empty()) return ENOENT;
  // A name ending in a slash names a folder, never a file.
  if (name.back() == '/') {
    struct stat st;
    return ::stat(name.c_str(), &st) != 0 ? errno : EISDIR;
  }
  // The system follows the links to an existing file (also the links of
  // /proc, which name no path); only a link to a file not there yet is
  // followed here, to find where the file is to be made.
  if (::stat(name.c_str(), &target->st) == 0) {
    target->exists = true;
  } else if (errno != ENOENT) {
    return errno;
  }
  if (int err = FollowLinks(name, target); err != 0) return err;
  target->folder = FolderOf(target->path);
  struct stat dir;
  if (::stat(target->folder.c_str(), &dir) != 0) return errno;
  if (!S_ISDIR(dir.st_mode)) return ENOTDIR;
  if (!target->exists) {
    long longest = ::pathconf(target->folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 &&
        BaseOf(target->path).size() > static_cast<size_t>(longest)) {
      return ENAMETOOLONG;
    }
    target->normal_path = NormalPath(target->folder, BaseOf(target->path));
    target->kind = OutputTarget::Kind::kReplace;
    return 0;
  }
  if (S_ISDIR(target->st.st_mode)) return EISDIR;
  target->id = FileId{target->st.st_dev, target->st.st_ino};
  if (standard_output && *target->id == *standard_output) {
    target->kind = OutputTarget::Kind::kStandardOutput;
    return 0;
  }
  int refusal = Classify(dir, target);
  // A link whose text does not lead to the file itself (a deleted file
  // under /proc): the file is written where it is, in place.
  struct stat followed;
  if (refusal == 0 && target->kind == OutputTarget::Kind::kReplace &&
      (::stat(target->path.c_str(), &followed) != 0 ||
       followed.st_dev != target->st.st_dev ||
       followed.st_ino != target->st.st_ino)) {
    target->kind = OutputTarget::Kind::kInPlace;
    target->path = name;
  }
  return refusal;
}

std::string RefusalText(int refusal) {
  switch (refusal) {
    case kReadOnlyFile:
      return "the file is read-only";
    case kStickyFolder:
      return std::string(std::strerror(EPERM)) +
             " (another user's file in a sticky folder)";
    case kNotWritableKind:
      return "not a file that can be written";
    case kChangedFile:
      return "another file took its name while it was checked";
    case kFifoGone:
      return "the FIFO was removed or replaced during the run";
    default:
      return std::strerror(refusal);
  }
}

}  // namespace kestrune
