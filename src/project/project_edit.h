// Changes written into a project file's text.
//
// Only the bytes of the changed values change: every free-text record,
// every other value, the words after a record's values and every line end
// stay as they were. A new value is written as the shortest decimal that
// reads back to it, over the text of the value it replaces. A record whose
// values use repeat counts or empty values has its values written out one
// by one instead, which needs them on one line.
//
// The new text is read again before it is handed out: it must read as the
// old one did, with exactly the changed values changed.
#ifndef KESTRUNE_PROJECT_PROJECT_EDIT_H_
#define KESTRUNE_PROJECT_PROJECT_EDIT_H_

#include <optional>
#include <span>
#include <string>

#include "project/project_changes.h"
#include "project/project_scan.h"

namespace kestrune {

// The text of `text` with `changes` written in. Refuses, saying why in
// `error`, a file that does not read whole (its first error), a file with
// a whole number a run cannot use that is not among the changes, and a
// record it cannot rewrite in place.
std::optional<std::string> EditProjectText(
    const ProjectText& text, std::span<const QuantityChange> changes,
    std::string* error);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_EDIT_H_
