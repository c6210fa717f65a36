// Notices about values a run accepts but that are most likely not what was
// meant: decimal commas, numbers left over after a record's values, a cost
// with the wrong sign, a value outside its plausible range (a share or an
// escalation written as a percentage, a price per MWh), a triple whose mean
// does not lie between its other two values, a triple that often draws a
// value that cannot be, a stage that would cost less the longer it takes, a
// well field or a cash flow that the model cannot hold at the mean values,
// and a first rate interval that does not enclose the usual rates.
//
// Only values whose record was read whole are looked at.
#ifndef KESTRUNE_PROJECT_PLAUSIBILITY_H_
#define KESTRUNE_PROJECT_PLAUSIBILITY_H_

#include <vector>

#include "project/project_scan.h"

namespace kestrune {

// A triple is noticed when at least this share of its draws cannot be.
inline constexpr double kImpossibleShareNoticed = 0.01;

// The rates of return a first interval should enclose.
inline constexpr double kUsualRateLow = 0.05;
inline constexpr double kUsualRateHigh = 0.2;

// The most wells the model's field holds, and the cash-flow years.
inline constexpr int kFieldWellLimit = 58;
inline constexpr int kCashFlowYearLimit = 60;

// Appends the notices about the values of `scan`, record by record.
void AddPlausibilityNotices(const ProjectText& text, const ProjectScan& scan,
                            std::vector<Finding>& findings);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PLAUSIBILITY_H_
