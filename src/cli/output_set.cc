#include "cli/output_set.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <tuple>

#include "cli/interruption.h"

namespace kestrune {
namespace {

using Kind = OutputTarget::Kind;

constexpr char kTemporaryPrefix[] = ".kestrune-";
constexpr size_t kCopyBlock = 1 << 16;

// Six characters a file name can hold, from the system's random source (or
// from the clock and the process number, should that fail).
std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) !=
      static_cast<ssize_t>(sizeof bytes)) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
                   static_cast<uint64_t>(::getpid());
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mix);
      mix = (mix >> 8) | (mix << 56);
    }
  }
  std::string suffix;
  for (unsigned char b : bytes) suffix += kAlphabet[b % (sizeof kAlphabet - 1)];
  return suffix;
}

// Closes `fd`, keeping the first refusal.
int CloseKeeping(int fd, int err) {
  if (::close(fd) != 0 && err == 0) return errno;
  return err;
}

// Clears O_NONBLOCK, with which `fd` was opened so that the open itself
// would not wait.
int Blocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return errno;
  }
  return 0;
}

// Takes the exclusive advisory lock on `fd`, waiting for it.
int Lock(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Gives the temporary file `from` the name `to` only if nothing holds it:
// returns EEXIST when something does.
int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No such rename on this file system: a second name, which the system
  // makes only where there is none, then the first one gone.
  if (::link(from, to) != 0) return errno;
  ::unlink(from);
  return 0;
}

// Copies the `length` bytes of `from` to the start of `to`.
int CopyBytes(int from, int to, off_t length) {
  std::string block(kCopyBlock, '\0');
  for (off_t at = 0; at < length;) {
    ssize_t got = ::pread(from, block.data(), block.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;  // the temporary file shrank
    for (ssize_t put = 0; put < got;) {
      ssize_t n = ::pwrite(to, block.data() + put,
                           static_cast<size_t>(got - put), at + put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      put += n;
    }
    at += got;
  }
  return 0;
}

}  // namespace

struct OutputSet::Entry {
  std::string option;  // "--json"
  std::string what;    // "" or "report file "
  std::string name;    // as given
  OutputTarget target;
  OutputSet::Existing existing = OutputSet::Existing::kReplace;
  std::string temporary;  // while the temporary file exists
  int fd = -1;            // the temporary file, while it is needed
  std::optional<RemovedOnSignal> removal;
  // The file written as it stands (kInPlace, kDirect), open from Add on;
  // for a FIFO without a reader yet, only held (O_PATH) until the commit.
  int target_fd = -1;
  bool held_only = false;
  Content content;
  bool exchanged = false;  // its name holds the old file (step 5)

  ~Entry() { CloseTarget(); }

  bool has_temporary() const {
    return target.kind == Kind::kReplace || target.kind == Kind::kInPlace;
  }
  void RemoveTemporary() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    removal.reset();
    temporary.clear();
  }
  void CloseTarget() {
    if (target_fd >= 0) ::close(target_fd);
    target_fd = -1;
  }
  // The temporary file now has the name, or is gone.
  void Placed() {
    removal.reset();
    temporary.clear();
  }
};

OutputSet::OutputSet(ByteSink& standard_output,
                     std::optional<FileId> standard_output_file)
    : standard_output_(standard_output),
      standard_output_file_(standard_output_file) {}

OutputSet::~OutputSet() {
  for (auto& entry : entries_) entry->RemoveTemporary();
}

bool OutputSet::Fail(const Entry& entry, int refusal) {
  error_ =
      "cannot write " + entry.what + entry.name + ": " + RefusalText(refusal);
  return false;
}

int OutputSet::Add(const std::string& option, const std::string& what,
                   const std::string& name, Existing existing) {
  auto entry = std::make_unique<Entry>();
  entry->option = option;
  entry->what = what;
  entry->name = name;
  entry->existing = existing;
  int refusal = FindOutputTarget(name, standard_output_file_, &entry->target);
  if (refusal == 0 && existing == Existing::kRefuse && entry->target.exists) {
    refusal = EEXIST;
  }
  if (refusal == 0 && entry->has_temporary()) refusal = MakeTemporary(*entry);
  if (refusal == 0 && (entry->target.kind == Kind::kInPlace ||
                       entry->target.kind == Kind::kDirect)) {
    refusal = OpenAsItStands(*entry);
  }
  if (refusal != 0) {
    Fail(*entry, refusal);
    entry->RemoveTemporary();
    return -1;
  }
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size()) - 1;
}

int OutputSet::MakeTemporary(Entry& entry) {
  const OutputTarget& target = entry.target;
  std::string start =
      (target.folder == "." ? std::string() : target.folder + "/") +
      kTemporaryPrefix;
  // For a new name, 0666: the system takes the umask off (or applies the
  // folder's default access list), as for any new file. Beside an existing
  // file, no permission at all until it has that file's owner and mode.
  const mode_t mode = target.exists ? 0 : 0666;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = start + RandomSuffix();
    // Read and written: a file with several links is copied from it.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    entry.temporary = std::move(name);
    entry.fd = fd;
    entry.removal.emplace(entry.temporary.c_str());
    if (!target.exists) return 0;
    // Ownership goes first, since giving it may clear bits of the mode.
    struct stat made;
    if (::fstat(fd, &made) == 0 &&
        (made.st_uid != target.st.st_uid || made.st_gid != target.st.st_gid)) {
      (void)!::fchown(fd, target.st.st_uid, target.st.st_gid);
    }
    return ::fchmod(fd, target.st.st_mode & 0777) == 0 ? 0 : errno;
  }
  return EEXIST;
}

int OutputSet::OpenAsItStands(Entry& entry) {
  const OutputTarget& target = entry.target;
  // Without waiting: a FIFO refuses a writer until its reader comes, a
  // terminal line may wait for its carrier.
  int fd =
      ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO && S_ISFIFO(target.st.st_mode)) {
    fd = ::open(target.path.c_str(), O_PATH | O_CLOEXEC);
    entry.held_only = true;
  }
  if (fd < 0) return errno;
  entry.target_fd = fd;
  // The name may have gone to another file since it was checked.
  if (FileIdOf(fd) != target.id) return kChangedFile;
  return entry.held_only ? 0 : Blocking(fd);
}

bool OutputSet::CheckDistinct(const std::string& project_name,
                              const std::optional<FileId>& project) {
  for (const auto& entry : entries_) {
    if (project && entry->target.id == project) {
      error_ = entry->option + " " + entry->name + " names the project file " +
               project_name;
      return false;
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    for (size_t j = i + 1; j < entries_.size(); ++j) {
      const Entry& a = *entries_[i];
      const Entry& b = *entries_[j];
      if (a.target.SameFileAs(b.target)) {
        error_ = a.option + " " + a.name + " and " + b.option + " " + b.name +
                 " name the same file";
        return false;
      }
    }
  }
  return true;
}

bool OutputSet::to_standard_output(int output) const {
  return entries_[static_cast<size_t>(output)]->target.kind ==
         Kind::kStandardOutput;
}

void OutputSet::SetContent(int output, Content content) {
  entries_[static_cast<size_t>(output)]->content = std::move(content);
}

int OutputSet::WriteTemporary(Entry& entry) {
  FdSink sink(entry.fd);
  int err = entry.content(sink);
  const OutputTarget& target = entry.target;
  // The set-id bits, which a write clears.
  if (err == 0 && target.kind == Kind::kReplace && target.exists &&
      (target.st.st_mode & 07000) != 0 &&
      ::fchmod(entry.fd, target.st.st_mode & 07777) != 0) {
    err = errno;
  }
  // A file with several links is copied from it at step 4, and synced
  // there.
  if (target.kind == Kind::kInPlace && err == 0) return 0;
  if (err == 0 && ::fsync(entry.fd) != 0) err = errno;
  err = CloseKeeping(entry.fd, err);
  entry.fd = -1;
  return err;
}

int OutputSet::WriteDirect(Entry& entry) {
  if (entry.target.kind == Kind::kStandardOutput) {
    return entry.content(standard_output_);
  }
  if (entry.held_only) {
    // A FIFO waits here for its reader; one that has no name left would
    // wait for ever.
    struct stat st;
    if (::fstat(entry.target_fd, &st) != 0) return errno;
    if (st.st_nlink == 0) return kFifoGone;
    const std::string held = "/proc/self/fd/" + std::to_string(entry.target_fd);
    int fd = ::open(held.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      // No /proc: the name, if it still leads to the FIFO.
      fd = ::open(entry.target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0 && FileIdOf(fd) != entry.target.id) {
        ::close(fd);
        return kFifoGone;
      }
    }
    if (fd < 0) return errno;
    entry.CloseTarget();
    entry.target_fd = fd;
    entry.held_only = false;
  }
  FdSink sink(entry.target_fd);
  int err = CloseKeeping(entry.target_fd, entry.content(sink));
  entry.target_fd = -1;
  return err;
}

int OutputSet::WriteInPlace(Entry& entry) {
  const int from = entry.fd;
  const int to = entry.target_fd;
  struct stat st;
  int err = ::fstat(from, &st) == 0 ? 0 : errno;
  // Beyond the file-size limit the copy would stop half way: refused
  // before the file is touched.
  rlimit size_limit{};
  if (err == 0 && ::getrlimit(RLIMIT_FSIZE, &size_limit) == 0 &&
      size_limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(st.st_size) > size_limit.rlim_cur) {
    err = EFBIG;
  }
  // Space for the new content is had before the old is overwritten, where
  // the file system can reserve it.
  if (err == 0 && st.st_size > 0 &&
      ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    err = errno;
  }
  if (err == 0) err = CopyBytes(from, to, st.st_size);
  if (err == 0 && ::ftruncate(to, st.st_size) != 0) err = errno;
  if (err == 0 && ::fsync(to) != 0) err = errno;
  // Closing the file gives up its lock.
  err = CloseKeeping(to, err);
  entry.target_fd = -1;
  if (err == 0) entry.RemoveTemporary();
  return err;
}

bool OutputSet::Commit() {
  std::vector<Entry*> chosen;
  for (auto& entry : entries_) {
    if (entry->content) {
      chosen.push_back(entry.get());
    } else {
      entry->RemoveTemporary();
    }
  }
  for (Entry* entry : chosen) {
    if (!entry->has_temporary()) continue;
    if (int err = WriteTemporary(*entry); err != 0) return Fail(*entry, err);
  }
  for (Entry* entry : chosen) {
    if (entry->has_temporary()) continue;
    if (int err = WriteDirect(*entry); err != 0) return Fail(*entry, err);
  }
  std::vector<Entry*> in_place;
  for (Entry* entry : chosen) {
    if (entry->target.kind == Kind::kInPlace) in_place.push_back(entry);
  }
  auto identity = [](const Entry* e) {
    return std::tuple(e->target.id->device, e->target.id->inode);
  };
  std::sort(in_place.begin(), in_place.end(),
            [&](const Entry* a, const Entry* b) {
              return identity(a) < identity(b);
            });
  for (Entry* entry : in_place) {
    if (int err = Lock(entry->target_fd); err != 0) return Fail(*entry, err);
  }
  const HeldSignals held;
  for (Entry* entry : in_place) {
    if (int err = WriteInPlace(*entry); err != 0) return Fail(*entry, err);
  }
  return PutInPlace();
}

bool OutputSet::PutInPlace() {
  std::vector<Entry*> created, exchanged, renamed;
  // Undoes what was done: a new name goes again, a swapped pair is
  // swapped back (a plain rename cannot be undone, so those come last).
  auto fail = [&](Entry& entry, int err) {
    for (Entry* e : created) ::unlink(e->target.path.c_str());
    for (Entry* e : exchanged) {
      ::renameat2(AT_FDCWD, e->temporary.c_str(), AT_FDCWD,
                  e->target.path.c_str(), RENAME_EXCHANGE);
      e->exchanged = false;
    }
    return Fail(entry, err);
  };
  std::vector<Entry*> existing;
  for (auto& e : entries_) {
    if (!e->content || e->target.kind != Kind::kReplace) continue;
    const char* from = e->temporary.c_str();
    const char* to = e->target.path.c_str();
    if (e->existing == Existing::kRefuse) {
      if (int err = RenameNoReplace(from, to); err != 0) return fail(*e, err);
      created.push_back(e.get());
    } else if (e->target.exists) {
      existing.push_back(e.get());
    } else if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) ==
               0) {
      created.push_back(e.get());
    } else if (errno == EEXIST) {
      existing.push_back(e.get());  // made meanwhile by someone else
    } else if (errno != EINVAL && errno != ENOSYS) {
      return fail(*e, errno);
    } else if (::rename(from, to) == 0) {
      created.push_back(e.get());
    } else {
      return fail(*e, errno);
    }
  }
  for (Entry* e : existing) {
    if (::renameat2(AT_FDCWD, e->temporary.c_str(), AT_FDCWD,
                    e->target.path.c_str(), RENAME_EXCHANGE) == 0) {
      e->exchanged = true;
      exchanged.push_back(e);
    } else if (errno == EINVAL || errno == ENOSYS || errno == ENOENT) {
      renamed.push_back(e);  // no swap here, or the old file went meanwhile
    } else {
      return fail(*e, errno);
    }
  }
  for (Entry* e : renamed) {
    if (::rename(e->temporary.c_str(), e->target.path.c_str()) != 0) {
      return fail(*e, errno);
    }
  }
  for (Entry* e : exchanged) ::unlink(e->temporary.c_str());
  for (auto* list : {&created, &exchanged, &renamed}) {
    for (Entry* e : *list) e->Placed();
  }
  return true;
}

}  // namespace kestrune
