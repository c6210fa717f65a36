// The results as one JSON object, for scripts: the object of a run, and
// the object of a comparison of alternatives (which holds each
// alternative's run object).
//
// Every value is the unrounded single-precision result, written as the
// shortest decimal that reads back to it, so it agrees with the report to
// the report's printed digits. A value that is not a number (the spread of
// a single realisation) is null.
//
// The comparison: {"program", "version", "seed", "fields", "discount_rate",
// "hurdle", "keep_going", "alternatives":
// [{"name", "differing_inputs": [{"name", "unit", "first", "value"}],
// "run": the run's object}], "comparisons": [{"alternative", "against",
// "paired", "pairing" ("paired (common random numbers)" or "not paired,
// because ..."), "rate_of_return", "npv_musd"}]}. A figure's difference,
// paired: {"method", "realisations", "mean", "mean_interval", "p90",
// "p50", "p10", "better"}; not paired: {"method", "p50_difference",
// "p50_half_width", "mean", "mean_interval"}.
#ifndef KESTRUNE_OUTPUTS_DATA_JSON_H_
#define KESTRUNE_OUTPUTS_DATA_JSON_H_

#include <string>

#include "study/comparison_study.h"
#include "study/study_run.h"

namespace kestrune {

// The run's object, indented, ending with a line feed.
std::string JsonText(const StudyResults& results, const char* version);

// The comparison's object, indented, ending with a line feed.
std::string ComparisonJsonText(const ComparisonResults& results,
                               const char* version);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_DATA_JSON_H_
