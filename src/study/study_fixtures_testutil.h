// Studies run in-process for the tests of the outputs and for the pages the
// browser check renders: a run or a study over several well fields of a
// project file, and a comparison of alternatives of it, each made by the
// study sequence as the commands make theirs.
#ifndef KESTRUNE_STUDY_STUDY_FIXTURES_TESTUTIL_H_
#define KESTRUNE_STUDY_STUDY_FIXTURES_TESTUTIL_H_

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/project_source.h"
#include "study/comparison_study.h"
#include "study/field_study.h"
#include "study/study_run.h"

namespace kestrune {

// The project file at `path` with the changes `changes` (NAME=VALUE, as
// --set takes them) applied, as a command reads its inputs.
inline ProjectInputs FixtureInputs(const std::string& path,
                                   const std::vector<std::string>& changes) {
  std::string error;
  std::optional<ProjectInputs> inputs =
      StudyInputs(ReadProjectSource(path), changes, false, &error);
  if (!inputs) throw std::invalid_argument(error);
  return *inputs;
}

// A study of `fields` well fields (one: an ordinary run) from `seed` on two
// threads, keeping what the page, the data outputs and a comparison read.
inline StudyRequest FixtureRequest(int32_t seed, int32_t fields,
                                   double discount = 0.1) {
  StudyRequest request;
  request.seed = seed;
  request.fields = fields;
  request.threads = 2;
  request.discount = discount;
  request.keep_drivers = true;
  request.keep_deviates = true;
  return request;
}

// That study of `inputs`, the project file `path`'s.
inline StudyResults FixtureStudy(const std::string& path, ProjectInputs inputs,
                                 int32_t seed, int32_t fields,
                                 double discount = 0.1) {
  IgnoredFieldEvents events;
  return RunStudy(FixtureRequest(seed, fields, discount), path,
                  std::move(inputs), events);
}

// An alternative of the project at `path`: a name and its changes.
struct FixtureAlternative {
  std::string name;
  std::vector<std::string> changes;
};

// A comparison of `alternatives` of the project at `path`, studied from one
// seed over `fields` well fields, the first the one the others are
// compared with.
inline ComparisonResults FixtureComparison(
    const std::string& path,
    const std::vector<FixtureAlternative>& alternatives, int32_t seed,
    int32_t fields) {
  class Quiet : public ComparisonEvents {
   public:
    FieldEvents& StudyEvents(std::size_t, int64_t, int64_t) override {
      return events_;
    }

   private:
    IgnoredFieldEvents events_;
  } quiet;
  std::vector<Alternative> studied;
  for (const FixtureAlternative& a : alternatives) {
    studied.push_back({a.name, path, FixtureInputs(path, a.changes)});
  }
  return RunComparison(FixtureRequest(seed, fields), std::move(studied), quiet);
}

}  // namespace kestrune

#endif  // KESTRUNE_STUDY_STUDY_FIXTURES_TESTUTIL_H_
