// What the outputs of a comparison of alternatives read: each alternative's
// run with its figures (as a run's outputs read them), the inputs in which
// it differs from the first, and each alternative set against the first.
// Writers format these; they compute nothing of their own.
#ifndef KESTRUNE_OUTPUTS_COMPARISON_RESULTS_H_
#define KESTRUNE_OUTPUTS_COMPARISON_RESULTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outputs/run_results.h"
#include "project/project_changes.h"
#include "study/comparison.h"

namespace kestrune {

struct ComparedAlternative {
  std::string name;    // as given (base=PATH), or the file's own name
  RunResults results;  // its run; `inputs` always present
  // The quantities whose values differ from the first alternative's
  // (`before` the first's, `after` this one's); empty for the first.
  std::vector<ChangeRecord> differing;
};

struct ComparisonResults {
  int32_t seed = 0;
  int32_t field_count = 1;              // well fields of every alternative
  std::optional<double> discount_rate;  // when the metrics were computed
  double hurdle = 0.1;
  bool keep_going = false;
  std::vector<ComparedAlternative> alternatives;  // at least two
  // comparisons[i]: alternative i + 1 against alternative 0.
  std::vector<AlternativeComparison> comparisons;
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_COMPARISON_RESULTS_H_
