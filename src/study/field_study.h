// A two-level run over well fields: K well fields, each sized from a
// stream of its own (sampling/field_seeds.h) and followed by the project's
// realisations, each field one ordinary run of the one run sequence
// (RunProject), so that field k alone is the plain run from its seed.
//
// The fields run one after another, each on every thread the settings
// give; the results do not depend on the thread count. What the realisations
// meet reaches `events` in field order and, within a field, in realisation
// order, with the field's number; a realisation without a rate of return
// (without RunSettings::keep_going) ends the study after its field's run.
#ifndef KESTRUNE_STUDY_FIELD_STUDY_H_
#define KESTRUNE_STUDY_FIELD_STUDY_H_

#include <cstdint>
#include <vector>

#include "project/project.h"
#include "run/engine.h"
#include "run/run_project.h"
#include "textio/record_output.h"

namespace kestrune {

// What a study's realisations meet, with the field they belong to.
class FieldEvents {
 public:
  virtual ~FieldEvents() = default;
  virtual void WrongArgument(int32_t field, int32_t ireal) = 0;
  virtual void TooManyBisections(int32_t field, int32_t ireal) = 0;
  // Field `field`'s realisation `ireal` has no rate of return: the study
  // ends after this field.
  virtual void NotFeasible(int32_t field, int32_t ireal) = 0;
  // `done` of `total` realisations of the whole study are complete.
  virtual void Progress(int64_t done, int64_t total) {
    (void)done;
    (void)total;
  }
  virtual void StudyBegin() {}
  virtual void StudyEnd() {}
};

// Events nobody hears.
class IgnoredFieldEvents : public FieldEvents {
 public:
  void WrongArgument(int32_t, int32_t) override {}
  void TooManyBisections(int32_t, int32_t) override {}
  void NotFeasible(int32_t, int32_t) override {}
};

struct FieldRun {
  int32_t field = 0;  // 1..K
  int32_t seed = 0;   // FieldSeed of the study's seed
  ProjectRun run;
};

struct FieldStudy {
  int32_t seed = 0;  // the study's own
  // G: the generator steps every field may take without meeting another
  // field's stream (FieldClearSteps; each field's own room is at least so
  // much).
  int64_t spacing = 0;
  std::vector<FieldRun> fields;  // in field order; the last may have ended
                                 // the study (its run not feasible)
  // Fields whose stream took more generator steps than their room, so that
  // they ran into the next field's stream or its complements
  // (OverlappingFields: a study of too many realisations per field for its
  // number of fields).
  std::vector<int32_t> overlapping;

  bool feasible() const {
    return fields.empty() || fields.back().run.end.feasible;
  }
};

// Runs `field_count` fields of `project` (project.nreal realisations
// each) from `seed`, keeping what `keep` asks of each. The report's records
// of field 1 (the ordinary run's) go to `first_field_records` when given;
// every other record is dropped. Obtains each field's storage as it comes
// to it (a refusal ends the study with the operating-system error report,
// ProgramEnd cause kStorage); ends as RunProject does. Preconditions:
// 1 <= field_count <= kMaxFieldCount; project.nreal >= 1.
FieldStudy RunFields(const Project& project, int32_t seed, int32_t field_count,
                     FieldEvents& events, const RunSettings& settings,
                     Keep keep, RecordOutput* first_field_records = nullptr);

}  // namespace kestrune

#endif  // KESTRUNE_STUDY_FIELD_STUDY_H_
