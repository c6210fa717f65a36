// A comparison of alternatives as a study: the same request (seed, well
// fields, realisations, discount rate, hurdle, keep-going) made of several
// projects, one after another through the one study sequence (study_run.h),
// and each alternative then set against the first (comparison.h: paired
// where the realisations drew the same deviates). Its results are one value,
// as a study's are, that the comparison's writers read.
//
// A comparison of the points of a sweep is the same call: each point an
// alternative, compared with the first.
#ifndef KESTRUNE_STUDY_COMPARISON_STUDY_H_
#define KESTRUNE_STUDY_COMPARISON_STUDY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "project/project_changes.h"
#include "study/comparison.h"
#include "study/field_study.h"
#include "study/study_run.h"

namespace kestrune {

// An alternative as studied: its name and its project's inputs, already
// read and changed.
struct Alternative {
  std::string name;  // as given (base=PATH), or the file's own name
  std::string project_path;
  ProjectInputs inputs;
};

struct ComparedAlternative {
  std::string name;
  StudyResults results;
  // The quantities whose values differ from the first alternative's
  // (`before` the first's, `after` this one's); empty for the first.
  std::vector<ChangeRecord> differing;
};

struct ComparisonResults {
  StudyRequest request;  // every alternative's
  // In the order given; a comparison that met an alternative that is not
  // feasible ends with it.
  std::vector<ComparedAlternative> alternatives;
  // comparisons[i]: alternative i + 1 against alternative 0 (when every
  // alternative is feasible).
  std::vector<AlternativeComparison> comparisons;

  bool feasible() const {
    return !alternatives.empty() && alternatives.back().results.feasible();
  }
};

// What the alternatives' studies meet, one alternative after another.
class ComparisonEvents {
 public:
  virtual ~ComparisonEvents() = default;
  // The events of alternative `index`'s study, which begins when `before`
  // of the comparison's `total` realisations are done.
  virtual FieldEvents& StudyEvents(std::size_t index, int64_t before,
                                   int64_t total) = 0;
  // Alternative `index`'s study has ended (feasible or not).
  virtual void StudyDone(std::size_t index, const StudyResults& results) {
    (void)index;
    (void)results;
  }
};

// Studies every alternative as `request` asks, keeping the deviates of each
// realisation (whatever the request says) so that the pairing can be found,
// and compares each with the first. Stops after the first alternative that
// is not feasible. Ends as RunStudy does, within the alternative that
// `events` last handed out events for. Precondition: at least two
// alternatives.
ComparisonResults RunComparison(const StudyRequest& request,
                                std::vector<Alternative> alternatives,
                                ComparisonEvents& events);

}  // namespace kestrune

#endif  // KESTRUNE_STUDY_COMPARISON_STUDY_H_
