/*
 * Runs one study per alternative in the order given, with the same request except that deviates
 * are always kept, and reports progress across all of them through `events`. It stops after an
 * alternative that is not feasible, leaving `comparisons` empty. Once every study has run, it
 * records for each later alternative the quantities differing from the first, and compares that
 * alternative's study with the first's.
 */
#include "study/comparison_study.h"

#include <utility>

#include "project/quantities.h"

namespace kestrune {

ComparisonResults RunComparison(const StudyRequest& request,
                                std::vector<Alternative> alternatives,
                                ComparisonEvents& events) {
  ComparisonResults results;
  results.request = request;
  StudyRequest each = request;
  // Without the kept deviates, FindPairing has nothing to compare realisation by realisation.
  each.keep_deviates = true;  // the pairing is found from them

  // The progress counts the realisations of every alternative.
  std::vector<int64_t> sizes;
  int64_t total = 0;
  for (const Alternative& a : alternatives) {
    // Each alternative contributes nreal × fields realisations. Example: 40 × 2 and 60 × 2 give a
    // total of 200.
    sizes.push_back(int64_t{ProjectOf(a.inputs.values).nreal} * request.fields);
    total += sizes.back();
  }
  int64_t before = 0;
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    Alternative& a = alternatives[i];
    // `before` is the sum of earlier alternatives' realisations, so the second study starts at 80
    // of 200 in the example.
    FieldEvents& study_events = events.StudyEvents(i, before, total);
    ComparedAlternative compared{a.name,
                                 RunStudy(each, std::move(a.project_path),
                                          std::move(a.inputs), study_events),
                                 {}};
    results.alternatives.push_back(std::move(compared));
    const StudyResults& done = results.alternatives.back().results;
    events.StudyDone(i, done);
    // Returning here skips every comparison, even for alternatives already studied.
    if (!done.feasible()) return results;
    before += sizes[i];
  }

  // front() requires at least one alternative.
  const ComparedAlternative& first = results.alternatives.front();
  for (std::size_t i = 1; i < results.alternatives.size(); ++i) {
    ComparedAlternative& a = results.alternatives[i];
    a.differing = DifferingQuantities(first.results.inputs->values,
                                      a.results.inputs->values);
    results.comparisons.push_back(CompareStudies(
        first.results.study, a.results.study, first.name, a.name));
  }
  return results;
}

}  // namespace kestrune
