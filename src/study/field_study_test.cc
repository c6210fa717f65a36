#include "study/field_study.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/example_run_testutil.h"
#include "sampling/field_seeds.h"
#include "study/field_analysis.h"

namespace kestrune {
namespace {

// Records what the study meets.
class Log : public FieldEvents {
 public:
  void WrongArgument(int32_t field, int32_t ireal) override {
    lines.push_back("wrong argument " + std::to_string(field) + ":" +
                    std::to_string(ireal));
  }
  void TooManyBisections(int32_t field, int32_t ireal) override {
    lines.push_back("too many bisections " + std::to_string(field) + ":" +
                    std::to_string(ireal));
  }
  void NotFeasible(int32_t field, int32_t ireal) override {
    lines.push_back("not feasible " + std::to_string(field) + ":" +
                    std::to_string(ireal));
  }
  void Progress(int64_t done, int64_t total) override {
    EXPECT_GT(done, last_done);
    EXPECT_LE(done, total);
    last_done = done;
  }
  std::vector<std::string> lines;
  int64_t last_done = 0;
};

Keep Everything() {
  Keep keep;
  keep.schedule = keep.drivers = keep.impossible = true;
  keep.metrics_at = 0.1;
  return keep;
}

RunSettings Threads(int threads) {
  RunSettings settings;
  settings.threads = threads;
  settings.batch = 16;
  return settings;
}

std::vector<float> Rates(const ProjectRun& run) {
  return {run.outcomes.rates().begin(),
          run.outcomes.rates().begin() + run.end.completed};
}

// Field k of a study is the plain run from its seed: a field can be run
// again alone.
TEST(FieldStudyTest, EachFieldIsThePlainRunOfItsSeed) {
  Project p = ExampleProject();
  p.nreal = 300;
  Log events;
  FieldStudy study = RunFields(p, 7, 4, events, Threads(2), Everything());
  ASSERT_EQ(study.fields.size(), 4u);
  EXPECT_EQ(study.fields[0].seed, 7);
  EXPECT_EQ(events.last_done, 1200);
  EXPECT_TRUE(study.overlapping.empty());
  int32_t distinct_wells = 0;
  for (const FieldRun& f : study.fields) {
    SCOPED_TRACE(f.field);
    EXPECT_EQ(f.seed, FieldSeed(7, f.field, 4));
    DiscardedRecords records;
    IgnoredEvents quiet;
    ProjectRun alone = RunProject(p, f.seed, Outcomes(p.nreal), records, quiet,
                                  Threads(1), Everything());
    EXPECT_EQ(Rates(alone), Rates(f.run));
    EXPECT_EQ(alone.field.nprod, f.run.field.nprod);
    EXPECT_EQ(alone.log.npv, f.run.log.npv);
    distinct_wells += f.run.field.totmw != study.fields[0].run.field.totmw;
  }
  // The fields differ, or the study shows nothing.
  EXPECT_GT(distinct_wells, 0);
}

// A study of one field is the ordinary run.
TEST(FieldStudyTest, OneFieldIsTheRun) {
  Project p = ExampleProject();
  p.nreal = 200;
  Log events;
  FieldStudy study = RunFields(p, -3, 1, events, Threads(1), Everything());
  DiscardedRecords records;
  IgnoredEvents quiet;
  ProjectRun run = RunProject(p, -3, Outcomes(p.nreal), records, quiet,
                              Threads(1), Everything());
  ASSERT_EQ(study.fields.size(), 1u);
  EXPECT_EQ(Rates(study.fields[0].run), Rates(run));
}

// The same seed and number of fields give the same figures on any number
// of threads.
TEST(FieldStudyTest, ThreadsChangeNothing) {
  Project p = ExampleProject();
  p.nreal = 250;
  Log events;
  FieldsAnalysis one = AnalyseFields(
      p, RunFields(p, 11, 5, events, Threads(1), Everything()), {});
  for (int threads : {2, 3}) {
    Log more_events;
    FieldsAnalysis more = AnalyseFields(
        p, RunFields(p, 11, 5, more_events, Threads(threads), Everything()),
        {});
    EXPECT_EQ(more.pooled.rates, one.pooled.rates);
    EXPECT_EQ(more.pooled.decision->npv.quantiles,
              one.pooled.decision->npv.quantiles);
    ASSERT_EQ(more.rows.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(more.rows[k].p50, one.rows[k].p50);
      EXPECT_EQ(more.rows[k].percentiles, one.rows[k].percentiles);
    }
  }
}

// The pooled figures hold every field's realisations; the well field's own
// figures are two more inputs of the sensitivity; the intervals are over
// the fields.
TEST(FieldAnalysisTest, PoolsTheFields) {
  Project p = ExampleProject();
  p.nreal = 400;
  Log events;
  FieldStudy study = RunFields(p, 2, 12, events, Threads(2), Everything());
  FieldsAnalysis a = AnalyseFields(p, study, {});
  EXPECT_EQ(a.pooled.realisations, 12 * 400);
  EXPECT_EQ(a.rows.size(), 12u);
  EXPECT_EQ(a.pooled.precision.fields, 12u);
  EXPECT_TRUE(a.pooled.precision.fields_needed.has_value());
  EXPECT_FALSE(a.pooled.precision.realisations_needed.has_value());
  ASSERT_TRUE(a.pooled.rates.p50.interval.has_value());
  EXPECT_FALSE(a.pooled.rates.p50.interval->ranks.exact);
  // The pooled P50 lies between the fields' own.
  double lowest = 1, highest = -1;
  for (const FieldRow& row : a.rows) {
    lowest = std::min(lowest, row.p50.value);
    highest = std::max(highest, row.p50.value);
    EXPECT_EQ(row.percentiles[49], row.p50.value);
  }
  EXPECT_LE(lowest, a.pooled.rates.p50.value);
  EXPECT_GE(highest, a.pooled.rates.p50.value);
  ASSERT_TRUE(a.rate_split.has_value());
  EXPECT_GT(a.rate_split->share, 0.0);
  EXPECT_LT(a.rate_split->share, 1.0);
  bool wells = false;
  for (const SensitivityEntry& e : a.pooled.sensitivity) {
    wells =
        wells || (e.key == "field_production_wells" && e.correlation.defined);
  }
  EXPECT_TRUE(wells);
  // The trace runs over fields: 2, 5, 10, 12.
  EXPECT_EQ(a.pooled.precision.trace_fields,
            (std::vector<std::size_t>{2, 5, 10, 12}));
  EXPECT_EQ(a.pooled.precision.trace.back(), a.pooled.rates);
}

// A realisation without a rate of return ends the study with its field.
TEST(FieldStudyTest, NotFeasibleEndsTheStudy) {
  Project p = ExampleProject();
  p.nreal = 50;
  p.r1 = p.r2 = 0.2f;  // equal ends: no realisation has a rate
  Log events;
  FieldStudy study = RunFields(p, 1, 3, events, Threads(1), Everything());
  EXPECT_FALSE(study.feasible());
  EXPECT_EQ(study.fields.size(), 1u);
  EXPECT_EQ(events.lines, (std::vector<std::string>{"wrong argument 1:1",
                                                    "not feasible 1:1"}));
}

// The study keeps the room every field has (G) and names no field that
// stayed within its own. (A field that outgrows its room takes some 5,000
// realisations of the example at 1,000 fields: OverlappingFields is tested
// at its boundaries beside the rule.) The study ends after field 1, whose
// first realisation has no rate.
TEST(FieldStudyTest, TheStudyKeepsTheFieldsRoom) {
  Project p = ExampleProject();
  p.nreal = 5;
  p.r1 = p.r2 = 0.2f;
  Log events;
  FieldStudy study =
      RunFields(p, 1, kMaxFieldCount, events, Threads(1), Everything());
  EXPECT_EQ(study.spacing, FieldClearSteps(kMaxFieldCount));
  ASSERT_EQ(study.fields.size(), 1u);
  EXPECT_GT(study.fields[0].run.generator_steps, 32);
  EXPECT_TRUE(study.overlapping.empty());
}

}  // namespace
}  // namespace kestrune
