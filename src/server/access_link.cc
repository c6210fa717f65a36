/*
 * Writes an access URL into two private files, a plain .url file and an HTML page that redirects
 * to it, and deletes both when the LinkFiles object is destroyed. NewToken makes a random hex
 * token, PlaceFor chooses the folder and name prefix, and Write creates both files under a name
 * stem taken from the process id.
 */
#include "server/access_link.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "outputs/page/svg.h"

namespace kestrune::server {
namespace {

// Creates `path` new with mode 0600 and writes `content`; 0 or the errno.
int WritePrivate(const std::string& path, const std::string& content) {
  // O_EXCL means the file is always freshly created with mode 0600, never an existing file or link
  // reused.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left by an earlier process that had the same number.
    if (::unlink(path.c_str()) != 0) return errno;
    fd = ::open(path.c_str(), flags, 0600);
  }
  if (fd < 0) return errno;
  size_t done = 0;
  int err = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // A write cut short by a signal is retried, and a short write loops for the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // A close failure is reported only when no write error came first.
  if (::close(fd) != 0 && err == 0) err = errno;
  // A partly written file is removed so no truncated URL is left behind.
  if (err != 0) ::unlink(path.c_str());
  return err;
}

}  // namespace

std::optional<std::string> NewToken(std::string* error) {
  unsigned char bytes[32];
  size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may return fewer bytes than asked, so the loop keeps filling until all 32 are in.
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error =
          std::string("the system's random source: ") + std::strerror(errno);
      return {};
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Each byte becomes two lowercase hex digits, high nibble first (0xa7 gives "a7"), so the token
  // is 64 characters.
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

std::optional<LinkFiles::Place> LinkFiles::PlaceFor(
    const std::string& runtime_dir, const std::string& served,
    std::string* error) {
  // A runtime folder that is empty or not absolute falls back to hidden files in the served
  // folder.
  if (runtime_dir.empty() || runtime_dir[0] != '/') {
    return Place{served, ".kestrune-serve-"};
  }
  const std::string folder = runtime_dir + "/kestrune";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot make " + folder + ": " + std::strerror(errno);
    return {};
  }
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    *error = "cannot use " + folder + ": " + std::strerror(errno);
    return {};
  }
  // lstat does not follow links, so a symlink fails S_ISDIR; the folder must be owned by the
  // effective user and closed to group and others.
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    *error = folder +
             " is not a folder of this user's that only this user can "
             "reach";
    return {};
  }
  return Place{folder, "serve-"};
}

std::unique_ptr<LinkFiles> LinkFiles::Write(const Place& place,
                                            const std::string& url,
                                            std::string* error) {
  const std::string stem =
      place.folder + "/" + place.prefix + std::to_string(::getpid());
  const std::string url_file = stem + ".url";
  const std::string html_file = stem + ".html";
  const std::string link = EscapeText(url);
  const std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"0;url=" +
      link +
      "\">\n<title>kestrune workbench</title>\n</head>\n<body>\n"
      "<p><a href=\"" +
      link + "\">Open the kestrune workbench</a></p>\n</body>\n</html>\n";
  if (int err = WritePrivate(url_file, url + "\n")) {
    *error = "cannot write " + url_file + ": " + std::strerror(err);
    return nullptr;
  }
  // When the page cannot be written, the URL file already written is removed so no half pair
  // remains.
  if (int err = WritePrivate(html_file, page)) {
    *error = "cannot write " + html_file + ": " + std::strerror(err);
    ::unlink(url_file.c_str());
    return nullptr;
  }
  return std::unique_ptr<LinkFiles>(new LinkFiles(url_file, html_file));
}

LinkFiles::~LinkFiles() {
  ::unlink(url_file_.c_str());
  ::unlink(html_file_.c_str());
}

}  // namespace kestrune::server
