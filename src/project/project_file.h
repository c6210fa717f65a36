// The project file reader: 49 text records, read once from top to bottom.
//
// Free-text records (titles, headings, labels) are skipped whole, whatever
// they hold; value records are free-format reads. Which record holds which
// quantity, and the statement line each read shows in an error report, come
// from the table of quantities (quantities.h). The months of `deadline`,
// `prepdur` and `plantdur` become years, and `target` is derived from
// `capacity`, when the values become the project record.
#ifndef KESTRUNE_PROJECT_PROJECT_FILE_H_
#define KESTRUNE_PROJECT_PROJECT_FILE_H_

#include <string_view>

#include "project/project.h"
#include "project/quantities.h"
#include "textio/io.h"

namespace kestrune {

// Opens the file named by `name_field` as unit 12 (it must exist), reads
// every quantity's value as the file gives it and closes the unit. Returns
// only on success: a failed open, a short file, a malformed value, or a
// value the run cannot use (`life` below 0, `nreal` below 1, `nclass`
// outside 1..50, checked as soon as it is read) ends the program with the
// run-time error report at the record's statement line, naming unit 12 and
// the file; the locus carries the record of a failed read, or the table's
// record of a value the run cannot use.
ProjectValues ReadProjectValues(Io& io, std::string_view name_field);

// The project record of the file: ProjectOf(ReadProjectValues(...)).
Project ReadProjectFile(Io& io, std::string_view name_field);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_FILE_H_
