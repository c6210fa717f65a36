// The project file reader: 49 text records, read once from top to bottom.
//
// Free-text records (titles, headings, labels) are skipped whole, whatever
// they hold; value records are free-format reads. The months of `deadline`,
// `prepdur` and `plantdur` become years as they are read, and `target` is
// derived from `capacity`.
#ifndef KESTRUNE_PROJECT_PROJECT_FILE_H_
#define KESTRUNE_PROJECT_PROJECT_FILE_H_

#include <string_view>

#include "project/project.h"
#include "textio/io.h"

namespace kestrune {

// Opens the file named by `name_field` as unit 12 (it must exist), reads the
// project record and closes the unit. Returns only on success: a failed
// open, a short file, a malformed value, or a value the run cannot use
// (`life` below 0, `nreal` below 1, `nclass` outside 1..50) ends the program
// with the run-time error report at the record's statement line, naming
// unit 12 and the file.
Project ReadProjectFile(Io& io, std::string_view name_field);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_FILE_H_
