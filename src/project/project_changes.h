// Changes of a project's values, as a person writes them: NAME=VALUE.
//
// NAME is a quantity's name (quantities.h). A whole number or a real takes
// one value; a triple takes three, LOW,MEAN,HIGH, or one, which sets all
// three (a quantity without spread). Each value is read as the project file
// reader reads a value, so a change and the same value written into the
// file give the same project.
#ifndef KESTRUNE_PROJECT_PROJECT_CHANGES_H_
#define KESTRUNE_PROJECT_PROJECT_CHANGES_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/quantities.h"

namespace kestrune {

struct QuantityChange {
  const ProjectQuantity* quantity = nullptr;
  QuantityValue value;
};

// Parses one NAME=VALUE. A value must be one number without blanks,
// finite, and for a whole number within what a run needs; otherwise returns
// nothing and says why in `error` ("nclass=60: Number of histogram classes
// must be from 1 to 50, got 60").
std::optional<QuantityChange> ParseChange(std::string_view text,
                                          std::string* error);

// Parses every change; a name given twice is refused.
std::optional<std::vector<QuantityChange>> ParseChanges(
    std::span<const std::string> texts, std::string* error);

// What a change did: the quantity's value before and after it.
struct ChangeRecord {
  const ProjectQuantity* quantity = nullptr;
  QuantityValue before;
  QuantityValue after;
};

// Sets each changed quantity to its new value and returns what changed, in
// the order of `changes`. A run that changes a project in memory reads the
// file's values (ReadProjectValues), applies the changes, and makes the
// project record of the result (ProjectOf): the same project as reading
// the file that `set` writes with the same changes.
std::vector<ChangeRecord> ApplyChanges(ProjectValues& values,
                                       std::span<const QuantityChange> changes);

// The quantities whose values differ between two projects, in table
// order: `before` holds the first project's value, `after` the other's (the
// inputs a comparison of alternatives shows). Values differ when a bit of
// them differs.
std::vector<ChangeRecord> DifferingQuantities(const ProjectValues& first,
                                              const ProjectValues& other);

// The base case: every triple whose three values are not already equal set
// to its mean, in table order.
std::vector<QuantityChange> DeterministicChanges(const ProjectValues& values);

// The change as NAME=VALUE, its values as the file would hold them
// ("wellmw=4,6,8").
std::string ChangeText(const QuantityChange& change);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_CHANGES_H_
