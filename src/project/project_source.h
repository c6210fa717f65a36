// A project file as every command reads it, once: its bytes, its title line
// and, read from those bytes, its values.
//
// The file is read whole, with the safety a run needs whoever reads it: only
// a regular file is read (a FIFO or a device would hold the command until
// someone writes to it, or for ever, and is refused before it is opened for
// reading; a folder is refused as the system refuses to read one), and at
// most kMaxProjectBytes of it (a project file of 49 records takes about two
// kilobytes). Standard input, named "-" where a command takes it, is read
// whole in the same way.
//
// A refusal ends the command with the run's end and its cause
// (textio/program_end.h): cause kOpen for a file that cannot be read (its
// message the system's text, "not a regular file" or, beyond the limit,
// "File too large"). The values are read as a run reads them (project_file.h),
// with its errors.
#ifndef KESTRUNE_PROJECT_PROJECT_SOURCE_H_
#define KESTRUNE_PROJECT_PROJECT_SOURCE_H_

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "project/quantities.h"
#include "textio/channel.h"

namespace kestrune {

// The most bytes a project file may hold.
inline constexpr int64_t kMaxProjectBytes = int64_t{1} << 20;

struct ProjectSource {
  std::string path;   // as named; "-" for standard input
  std::string bytes;  // the whole file
  std::string title;  // its first line, without the line end
  // The file as the system knows it; not for standard input.
  bool from_file = false;
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads the project file `path`. Throws ProgramEnd (cause kOpen) where it
// cannot be read as the head of the file says.
ProjectSource ReadProjectSource(const std::string& path);

// Reads the whole of `standard_input` as the project file "-". Throws
// ProgramEnd (cause kOpen) for a refused read or more than kMaxProjectBytes.
ProjectSource ReadProjectSource(ByteSource& standard_input);

// Every quantity's value as the file gives it, read as a run reads its
// project file (ReadProjectValues), with its errors: throws ProgramEnd
// where a value is malformed, missing or one the run cannot use.
ProjectValues ReadSourceValues(const ProjectSource& source);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_SOURCE_H_
