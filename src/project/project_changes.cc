/*
 * Turns NAME=VALUE texts into quantity changes, applies them to a project's values, lists the
 * quantities two projects differ in, and derives the base case with every triple at its mean.
 * ParseChange looks the name up with FindQuantity, splits the value at commas and reads each part
 * with ReadPart, which goes through ReadToken and then the quantity's range rule. ParseChanges
 * runs ParseChange on each text and refuses a quantity named twice. ApplyChanges,
 * DifferingQuantities and DeterministicChanges work on ProjectValues indexed by QuantityIndex; the
 * last two walk ProjectQuantities in table order and let SameValue drop changes that would change
 * nothing.
 */
#include "project/project_changes.h"

#include <cmath>
#include <cstdio>

#include "project/project_scan.h"

namespace kestrune {
namespace {

// Reads one value of `q` from `part` into `value` (position `k` of a
// triple); on failure returns why.
std::optional<std::string> ReadPart(const ProjectQuantity& q,
                                    std::string_view part, int k,
                                    QuantityValue& value) {
  // `whole` picks both the field that is written (value.integer or value.reals[k]) and the wording
  // of every message below.
  bool whole = q.kind() == ValueKind::kInteger;
  std::string shown(part);
  std::string kind = whole ? "a whole number" : "a number";
  // One value, without separators or a repeat count.
  if (part.empty() ||
      part.find_first_of(" \t\r\n,/*") != std::string_view::npos) {
    // Checking this before ReadToken keeps "5 6" from being read as two values and "3*5" as a
    // repeat count; an empty part, as in "capacity=" or the middle of "1,,3", is refused here too.
    return "'" + shown + "' is not " + kind;
  }
  // The ReadItem refers into `value`, so a successful ReadToken leaves the number in place and
  // nothing is copied afterwards.
  ReadItem item =
      whole ? ReadItem::Integer(value.integer) : ReadItem::Real(value.reals[k]);
  // Trailing text such as "5x", a point in a whole number ("10.5") and a whole number beyond int32
  // ("2147483648") are all refused by ReadToken here.
  if (!ReadToken(part, item).ok()) return "'" + shown + "' is not " + kind;
  // ReadToken accepts "inf" and "nan" as reals, so finiteness is checked separately; whole numbers
  // cannot hold them.
  if (!whole && !std::isfinite(value.reals[k])) {
    return "'" + shown + "' is not a finite number";
  }
  // Only whole numbers carry a range rule. required_message is a printf format that takes the
  // value, so nclass=60 gives "Number of histogram classes must be from 1 to 50, got 60"; snprintf
  // cuts a longer text at 127 characters.
  if (whole && q.required_message != nullptr &&
      !q.required.Holds(value.integer)) {
    char text[128];
    std::snprintf(text, sizeof text, q.required_message, value.integer);
    return std::string(text);
  }
  // An empty optional means the part was read.
  return {};
}

// Empty parts are kept, so the result always has at least one part: "" gives one empty part,
// "1,,3" gives "1", "" and "3", and "1,2," gives three parts with the last one empty.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    size_t comma = text.find(',');
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace

// Returns nothing and writes `error` on the first problem it meets; `error` is left untouched on
// success.
std::optional<QuantityChange> ParseChange(std::string_view text,
                                          std::string* error) {
  std::string shown(text);
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    *error = "'" + shown + "': a change is NAME=VALUE";
    return {};
  }
  std::string name(text.substr(0, equals));
  // Only the table's quantities are found; `target`, although a field of Project, is refused like
  // a misspelt name.
  const ProjectQuantity* q = FindQuantity(name);
  if (q == nullptr) {
    *error = shown + ": no quantity is named '" + name +
             "' (kestrune describe lists them)";
    return {};
  }
  std::vector<std::string_view> parts = Split(text.substr(equals + 1));
  bool triple = q->kind() == ValueKind::kTriple;
  // One part is always allowed and three only on a triple, so "wellmw=1,2" and "capacity=1,2,3"
  // are refused before any value is read.
  if (parts.size() != 1 && !(triple && parts.size() == 3)) {
    *error = shown + ": " + name +
             (triple ? " takes one value or three (LOW,MEAN,HIGH)"
                     : " takes one value");
    return {};
  }
  // The slots that are not read keep what {} gives them; the tests expect capacity=60 to hold
  // reals {60, 0, 0} and integer 0.
  QuantityChange change{q, {}};
  for (size_t k = 0; k < parts.size(); ++k) {
    if (std::optional<std::string> why =
            ReadPart(*q, parts[k], static_cast<int>(k), change.value)) {
      *error = shown + ": " + *why;
      return {};
    }
  }
  // A single value on a triple is copied to the mean and the high value: "wellmw=5" becomes {5, 5,
  // 5}.
  if (triple && parts.size() == 1) {
    change.value.reals[1] = change.value.reals[2] = change.value.reals[0];
  }
  return change;
}

std::optional<std::vector<QuantityChange>> ParseChanges(
    std::span<const std::string> texts, std::string* error) {
  std::vector<QuantityChange> changes;
  for (const std::string& text : texts) {
    std::optional<QuantityChange> change = ParseChange(text, error);
    // `error` has already been set by ParseChange.
    if (!change) return {};
    for (const QuantityChange& earlier : changes) {
      // Quantities are compared by pointer, and each new change is checked against all earlier
      // ones, so the refusal comes at the second mention of a name.
      if (earlier.quantity == change->quantity) {
        *error = std::string(change->quantity->name) + " is changed twice";
        return {};
      }
    }
    changes.push_back(*change);
  }
  return changes;
}

std::vector<ChangeRecord> ApplyChanges(
    ProjectValues& values, std::span<const QuantityChange> changes) {
  std::vector<ChangeRecord> record;
  for (const QuantityChange& change : changes) {
    QuantityValue& value = values[QuantityIndex(*change.quantity)];
    // The old value is recorded before it is overwritten. If the same quantity appears twice
    // (ParseChanges refuses this, a direct caller might not), the later change wins and its
    // `before` is the earlier change's value.
    record.push_back({change.quantity, value, change.value});
    value = change.value;
  }
  return record;
}

std::vector<ChangeRecord> DifferingQuantities(const ProjectValues& first,
                                              const ProjectValues& other) {
  std::vector<ChangeRecord> differing;
  for (const ProjectQuantity& q : ProjectQuantities()) {
    const int i = QuantityIndex(q);
    // SameValue decides whether two values differ, so a change back to the same value, such as
    // life=30 on a project with life 30, is not listed.
    if (!SameValue(q, first[i], other[i])) {
      differing.push_back({&q, first[i], other[i]});
    }
  }
  return differing;
}

std::vector<QuantityChange> DeterministicChanges(const ProjectValues& values) {
  std::vector<QuantityChange> changes;
  for (const ProjectQuantity& q : ProjectQuantities()) {
    if (q.kind() != ValueKind::kTriple) continue;
    const Triple& t = values[QuantityIndex(q)].reals;
    // The mean t[1] fills all three slots; for prepdur 18 24 30 this gives 24 24 24.
    QuantityChange change{&q, {{t[1], t[1], t[1]}, 0}};
    // A triple that already has no spread, such as omesc 0.03 0.03 0.03, gives no change.
    if (!SameValue(q, change.value, values[QuantityIndex(q)])) {
      changes.push_back(change);
    }
  }
  return changes;
}

std::string ChangeText(const QuantityChange& change) {
  // ValueText separates the three values of a triple with blanks ("4 6.5 8"); turning them into
  // commas gives text that ParseChange reads back as the same change.
  std::string text = ValueText(*change.quantity, change.value);
  for (char& c : text) {
    if (c == ' ') c = ',';
  }
  return std::string(change.quantity->name) + "=" + text;
}

}  // namespace kestrune
