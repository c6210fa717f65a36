// The token that lets a browser into the workbench, and the files that
// hold the link with it, so that a browser can be started on the link
// without the token showing in the list of processes.
//
// The link files are FOLDER/PREFIX + PID + ".url" (the link alone, one
// line) and ".html" (a page that opens the link). Each is created new with
// mode 0600, so it is never readable by others, not even for a moment,
// whatever the umask; a file left under the same name by an earlier
// process is removed first. The folder is $XDG_RUNTIME_DIR/kestrune when
// the session has a runtime folder (made with mode 0700, and refused if it
// is not a folder of this user's that only this user can reach); without
// one, it is the served folder itself, under a hidden name that the
// workbench never serves.
#ifndef KESTRUNE_SERVER_ACCESS_LINK_H_
#define KESTRUNE_SERVER_ACCESS_LINK_H_

#include <memory>
#include <optional>
#include <string>

namespace kestrune::server {

// 32 bytes from the system's random source, as 64 hexadecimal digits;
// nothing, with the cause, when the source fails (there is no weaker
// fallback).
std::optional<std::string> NewToken(std::string* error);

class LinkFiles {
 public:
  // Where the link files go: `runtime_dir` is $XDG_RUNTIME_DIR (empty
  // when unset), `served` the served folder's path.
  struct Place {
    std::string folder;
    std::string prefix;
  };
  static std::optional<Place> PlaceFor(const std::string& runtime_dir,
                                       const std::string& served,
                                       std::string* error);

  // Writes both files for `url`; nothing, with the cause, when one cannot
  // be written (none is left then).
  static std::unique_ptr<LinkFiles> Write(const Place& place,
                                          const std::string& url,
                                          std::string* error);
  // Removes both.
  ~LinkFiles();
  LinkFiles(const LinkFiles&) = delete;
  LinkFiles& operator=(const LinkFiles&) = delete;

  const std::string& url_file() const { return url_file_; }
  const std::string& html_file() const { return html_file_; }

 private:
  LinkFiles(std::string url_file, std::string html_file)
      : url_file_(std::move(url_file)), html_file_(std::move(html_file)) {}
  std::string url_file_;
  std::string html_file_;
};

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_ACCESS_LINK_H_
