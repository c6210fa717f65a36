/*
 * Writes requested quantity changes into a project file's text by collecting byte-range edits and
 * applying them to a copy. EditProjectText scans the file, refuses on errors the changes do not
 * replace, applies the changes to the scanned values, and asks RecordEdits for edits on each
 * record that holds a changed quantity. Edits are applied from the end of the text backwards. The
 * result is then scanned again and must match the new values exactly before it is returned.
 */
#include "project/project_edit.h"

#include <algorithm>

#include "project/project_check.h"

namespace kestrune {
namespace {

struct Edit {
  size_t begin;
  size_t end;
  std::string text;
};

bool Changed(std::span<const QuantityChange> changes,
             const ProjectQuantity& q) {
  // Matches by address, so `q` must be the table's own entry, as QuantitiesOnRecord gives.
  return std::any_of(changes.begin(), changes.end(),
                     [&](const QuantityChange& c) { return c.quantity == &q; });
}

// The edits that write `values` (the record's values after the changes)
// into the read `read`; false with `error` when the record cannot be
// rewritten in place.
bool RecordEdits(const ProjectText& text, const RecordRead& read,
                 const ProjectValues& values,
                 std::span<const QuantityChange> changes,
                 std::vector<Edit>& edits, std::string* error) {
  bool plain = std::all_of(
      read.items.begin(), read.items.end(),
      [](const ItemSource& s) { return s.form == ItemSource::Form::kToken; });
  std::span<const ProjectQuantity> on = QuantitiesOnRecord(read.record);
  // Plain means every item was a token of its own, so each value has exact byte bounds to
  // overwrite.
  if (plain) {
    // Each changed value over the text of the value it replaces.
    for (const ProjectQuantity& q : on) {
      if (!Changed(changes, q)) continue;
      const QuantityValue& v = values[QuantityIndex(q)];
      for (int k = 0; k < ValueCount(q); ++k) {
        // q.item is 1-based, and a triple occupies three consecutive items starting there.
        const ItemSource& s = read.items[q.item - 1 + k];
        edits.push_back({s.begin, s.end,
                         q.kind() == ValueKind::kInteger
                             ? std::to_string(v.integer)
                             : RealText(v.reals[k])});
      }
    }
    return true;
  }
  // The rewrite below replaces one span from the record's first line to read.stop, which would
  // swallow line ends if the read ran over several lines.
  if (read.last != read.first) {
    *error = "record " + std::to_string(read.first) +
             ": its values use repeat counts or empty values and run over " +
             "several lines; change them by hand";
    return false;
  }
  // Every value of the record written out, from its first value to where
  // the read stops.
  size_t begin = text.RecordBegin(read.first);
  while (begin < read.stop &&
         (text.bytes()[begin] == ' ' || text.bytes()[begin] == '\t')) {
    ++begin;
  }
  // For "55,,48 / the rest is 0" with capacity changed to 60, the five values become "60 0 48 0
  // 0". They replace everything up to where the read stopped, and " the rest is 0" stays.
  std::string all;
  for (const ProjectQuantity& q : on) {
    all += (all.empty() ? "" : " ") + ValueText(q, values[QuantityIndex(q)]);
  }
  edits.push_back({begin, read.stop, all});
  return true;
}

// True when `edited` reads whole with `expected` as its values.
bool ReadsAsExpected(const ProjectText& edited, const ProjectValues& expected) {
  ProjectScan scan = ScanProject(edited);
  if (!scan.readable) return false;
  for (const ProjectQuantity& q : ProjectQuantities()) {
    int i = QuantityIndex(q);
    if (!SameValue(q, scan.values[i], expected[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> EditProjectText(
    const ProjectText& text, std::span<const QuantityChange> changes,
    std::string* error) {
  ProjectScan scan = ScanProject(text);
  std::vector<Finding> refused = scan.findings;
  // A range error is forgiven when its quantity is one of those being changed, since the new value
  // replaces it.
  for (const Finding& f : RangeErrors(text, scan)) {
    const ProjectQuantity* q = FindQuantity(f.names);
    if (q == nullptr || !Changed(changes, *q)) refused.push_back(f);
  }
  for (const Finding& f : refused) {
    if (f.severity == Finding::Severity::kError) {
      *error = FindingLine("", f).substr(2);
      return {};
    }
  }

  ProjectValues values = scan.values;
  ApplyChanges(values, changes);
  std::vector<Edit> edits;
  for (const RecordRead& read : scan.reads) {
    std::span<const ProjectQuantity> on = QuantitiesOnRecord(read.record);
    bool touched = std::any_of(on.begin(), on.end(), [&](const auto& q) {
      return Changed(changes, q);
    });
    if (touched && !RecordEdits(text, read, values, changes, edits, error)) {
      return {};
    }
  }
  // Applying edits from the highest offset down keeps each remaining edit's offsets valid in the
  // original text.
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
  std::string bytes = text.bytes();
  for (const Edit& e : edits) bytes.replace(e.begin, e.end - e.begin, e.text);

  ProjectText edited(bytes);
  if (!ReadsAsExpected(edited, values)) {
    *error =
        "the changed file would not read back with the values asked "
        "for; it is not written";
    return {};
  }
  return bytes;
}

}  // namespace kestrune
