// The check of a project file: every error that would stop a run, each on
// the record that holds it, and every notice of a value that a run accepts
// but that is most likely not what was meant (plausibility.h). A notice
// never stops a run.
//
// An error is the reader's own message (as a scripted run reports it),
// with the quantity's name, what was expected and the text found. Unlike
// the reader, the check goes on after an error: a value missing at the end
// of a record is blamed on that record, not on the record the reader goes
// on to, and values standing a line or more away from their place are
// found and read there.
#ifndef KESTRUNE_PROJECT_PROJECT_CHECK_H_
#define KESTRUNE_PROJECT_PROJECT_CHECK_H_

#include <string>
#include <string_view>
#include <vector>

#include "project/project_scan.h"

namespace kestrune {

// The findings, errors and notices, in the order of the file's records.
std::vector<Finding> CheckProject(const ProjectText& text);

// The errors of a whole number outside what a run needs (`life`, `nreal`,
// `nclass`), for the reads of `scan`.
std::vector<Finding> RangeErrors(const ProjectText& text,
                                 const ProjectScan& scan);

// One line, without its line end:
//   PATH: record R: error: NAME: TEXT
//   PATH: record R: notice: NAME: TEXT
std::string FindingLine(std::string_view path, const Finding& finding);

// "PATH: 2 errors, 1 notice", "PATH: no errors, no notices".
std::string CheckSummary(std::string_view path,
                         const std::vector<Finding>& findings);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_CHECK_H_
