// The folder a workbench serves, held open by a descriptor from the start:
// every file is reached relative to it, by one name that the edge has
// already checked (CheckName in request_checks.h), so a request can reach
// nothing outside it.
//
// Confined (as the program always is), a name is never followed through a
// symbolic link, even one that stays inside the folder, and only a regular
// file is read or replaced: a link, a folder, a device, a FIFO or a socket
// is refused before it is opened (so opening has no effect of its own),
// and the file opened is checked to be the one looked at. A new file is
// written through the program's output set (cli/output_set.h): a temporary
// file beside it, renamed over the name once it is whole. A regular file
// with several hard links is not replaced (writing it in place would change
// the file under its other names too).
//
// Only the server's own tests make an unconfined folder: it follows names
// wherever they lead, as an unchecked server would, so that they can show
// what confinement refuses.
#ifndef KESTRUNE_SERVER_SERVED_FOLDER_H_
#define KESTRUNE_SERVER_SERVED_FOLDER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::server {

class ServedFolder {
 public:
  // Opens the folder at `path`; nothing, with the cause in `error`, when
  // it is not a folder that can be read.
  static std::unique_ptr<ServedFolder> Open(const std::string& path,
                                            bool confined, std::string* error);
  ~ServedFolder();
  ServedFolder(const ServedFolder&) = delete;
  ServedFolder& operator=(const ServedFolder&) = delete;

  // The folder's absolute path, as found when it was opened.
  const std::string& path() const { return path_; }

  struct Entry {
    std::string name;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since the epoch
  };
  static constexpr size_t kMaxListed = 10000;
  // The regular files of the folder, hidden ones (a name beginning with
  // '.') left out, in byte order of their names; at most kMaxListed, with
  // `*more` set when there were more.
  std::vector<Entry> List(bool* more) const;

  struct ReadResult {
    enum class Status { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
    Status status = Status::kFailed;
    std::string bytes;
    std::string error;  // the system's text for kFailed
  };
  // The whole file `name` when it is a regular file of at most
  // `max_bytes`.
  ReadResult Read(std::string_view name, size_t max_bytes) const;

  struct SaveResult {
    enum class Status { kSaved, kExists, kNotRegular, kLinked, kFailed };
    Status status = Status::kFailed;
    std::string error;  // for kFailed: the output set's refusal
  };
  // Writes `bytes` as the file `name`, whole or not at all. A file that is
  // there is replaced only when `replace`, and only a regular file with one
  // link.
  SaveResult Save(std::string_view name, std::string_view bytes,
                  bool replace) const;

 private:
  ServedFolder(int fd, std::string path, bool confined)
      : fd_(fd), path_(std::move(path)), confined_(confined) {}

  int fd_;
  std::string path_;
  bool confined_;
};

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_SERVED_FOLDER_H_
