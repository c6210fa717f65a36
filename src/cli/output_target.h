// Where an output file named on the command line goes, found before the
// run from what the file system holds under the name.
//
// A name is followed through its symbolic links (a link stays, the file it
// points to is written, even when that file does not exist yet). What is
// there then decides how the output is written:
//   - nothing, or a regular file with one link: a temporary file beside it,
//     renamed over it once the run is complete, with the old file's mode
//     (a new file gets 0666 less the umask);
//   - a regular file with several hard links: rewritten in place once its
//     whole content is ready, so that every link keeps seeing it (this one
//     case cannot be atomic);
//   - a device or a FIFO: opened and written as it stands, never replaced;
//   - the file that standard output already is: written there.
// Every refusal that can be known beforehand is found here: a directory, a
// missing folder, a folder that takes no new file, a file that may not be
// written, a name too long for its folder, a rename that a sticky folder
// would refuse.
#ifndef KESTRUNE_CLI_OUTPUT_TARGET_H_
#define KESTRUNE_CLI_OUTPUT_TARGET_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace kestrune {

// A file as the system knows it.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// The file an open descriptor refers to, if any.
std::optional<FileId> FileIdOf(int fd);

struct OutputTarget {
  enum class Kind {
    kStandardOutput,  // "-", or the file standard output is
    kReplace,         // a new name or a regular file with one link
    kInPlace,         // a regular file with several hard links
    kDirect,          // a device or a FIFO
  };
  Kind kind = Kind::kReplace;
  std::string path;    // the file written: the name, its links followed
  std::string folder;  // path's folder, where the temporary file goes
  bool exists = false;
  struct stat st = {};  // of the existing file (exists)
  // What tells two outputs apart: the file for an existing one, else the
  // absolute path with "." and ".." and the folder's links resolved.
  std::optional<FileId> id;
  std::string normal_path;

  bool SameFileAs(const OutputTarget& other) const;
};

// Finds where `name` goes. `standard_output` is the file standard output
// is, if any. Returns 0, or the refusal: an errno value, or one of the
// codes below.
int FindOutputTarget(const std::string& name,
                     const std::optional<FileId>& standard_output,
                     OutputTarget* target);

// Refusals that the system reports only later, or never.
inline constexpr int kReadOnlyFile = -1;     // no write permission bit
inline constexpr int kStickyFolder = -2;     // another user's file there
inline constexpr int kNotWritableKind = -3;  // a socket
inline constexpr int kChangedFile = -4;      // another file took the name
inline constexpr int kFifoGone = -5;         // a FIFO left without a name

// The text of a refusal from FindOutputTarget.
std::string RefusalText(int refusal);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_OUTPUT_TARGET_H_
