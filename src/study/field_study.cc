/*
 * Runs a study's well fields one after another, each as an ordinary RunProject from its own
 * laid-out seed. It also records how far each field's generator stream went, so fields that
 * outgrew their room can be named. OneField adapts each run's events to the study's, adding the
 * field number and turning per-field progress into progress over the whole study.
 */
#include "study/field_study.h"

#include <utility>
#include <vector>

#include "run/outcomes.h"
#include "sampling/field_seeds.h"
#include "textio/record_output.h"

namespace kestrune {
namespace {

// One field's events, passed on with its number; progress counted over the
// whole study.
class OneField : public RunEvents {
 public:
  OneField(FieldEvents& events, int32_t field, int64_t before, int64_t total)
      : events_(events), field_(field), before_(before), total_(total) {}

  void WrongArgument(int32_t ireal) override {
    events_.WrongArgument(field_, ireal);
  }
  void TooManyBisections(int32_t ireal) override {
    events_.TooManyBisections(field_, ireal);
  }
  void NotFeasible(int32_t ireal) override {
    events_.NotFeasible(field_, ireal);
  }
  // Progress is offset by the earlier fields: with 300 realisations per field, field 3 reporting
  // 50 done gives 650 of the study's total.
  void Progress(int32_t done, int32_t) override {
    events_.Progress(before_ + done, total_);
  }

 private:
  FieldEvents& events_;
  int32_t field_;
  int64_t before_;
  int64_t total_;
};

}  // namespace

FieldStudy RunFields(const Project& project, int32_t seed, int32_t field_count,
                     FieldEvents& events, const RunSettings& settings,
                     Keep keep, RecordOutput* first_field_records) {
  const FieldLayout layout = LayOutFields(seed, field_count);
  FieldStudy study;
  study.seed = seed;
  study.spacing = layout.clear_steps;
  // Widened before multiplying, so field count times realisations cannot overflow 32 bits.
  const int64_t total = int64_t{field_count} * project.nreal;
  DiscardedRecords discarded;
  std::vector<int64_t> steps;
  events.StudyBegin();
  for (int32_t field = 1; field <= field_count; ++field) {
    const int32_t field_seed = layout.seeds[field - 1];
    OneField field_events(events, field, int64_t{field - 1} * project.nreal,
                          total);
    RecordOutput& records = field == 1 && first_field_records != nullptr
                                ? *first_field_records
                                : discarded;
    FieldRun run{field, field_seed,
                 RunProject(project, field_seed, Outcomes(project.nreal),
                            records, field_events, settings, keep)};
    // Steps are recorded before the feasibility check, so a field that ends the study still counts
    // for OverlappingFields; fields after it add none.
    steps.push_back(StepsOnCycle(field_seed, run.run.generator_steps));
    study.fields.push_back(std::move(run));
    if (!study.fields.back().run.end.feasible) break;
  }
  study.overlapping = OverlappingFields(layout, steps);
  events.StudyEnd();
  return study;
}

}  // namespace kestrune
