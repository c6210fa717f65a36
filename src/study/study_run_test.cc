#include "study/study_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/example_run_testutil.h"
#include "study/study_fixtures_testutil.h"

namespace kestrune {
namespace {

std::string Example() {
  return std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat";
}

// Every record of the report file, in order.
class Records : public RecordOutput {
 public:
  void WriteFree(int unit, int,
                 std::initializer_list<WriteItem> items) override {
    if (unit == kReportFileUnit) lines.push_back(FreeRecord(items));
  }
  void WriteFormatted(int unit, int, std::string_view format,
                      std::initializer_list<FormatValue> values) override {
    if (unit != kReportFileUnit) return;
    for (std::string& r : FormatRecords(format, values)) lines.push_back(r);
  }
  std::vector<std::string> lines;
};

std::vector<float> Rates(const ProjectRun& run) {
  return {run.outcomes.rates().begin(),
          run.outcomes.rates().begin() + run.end.completed};
}

StudyRequest Request(int32_t seed, int32_t fields) {
  StudyRequest request;
  request.seed = seed;
  request.fields = fields;
  request.threads = 2;
  return request;
}

// A study of one well field is the ordinary run of its seed, its report's
// records included, with that run's figures.
TEST(StudyRunTest, OneFieldIsTheOrdinaryRun) {
  IgnoredFieldEvents events;
  Records written;
  const StudyResults results =
      RunStudy(Request(-5, 1), "p.dat", FixtureInputs(Example(), {"nreal=300"}),
               events, &written);
  ASSERT_TRUE(results.feasible());
  EXPECT_FALSE(results.several_fields());
  EXPECT_FALSE(results.fields_analysis.has_value());

  Project p = ExampleProject();
  p.nreal = 300;
  Records plain;
  IgnoredEvents quiet;
  RunSettings settings;
  Keep keep;
  keep.schedule = keep.impossible = true;
  keep.metrics_at = 0.1;
  const ProjectRun run =
      RunProject(p, -5, Outcomes(p.nreal), plain, quiet, settings, keep);
  EXPECT_EQ(written.lines, plain.lines);
  EXPECT_EQ(Rates(results.run()), Rates(run));
  ASSERT_NE(results.report(), nullptr);
  EXPECT_EQ(results.report()->p50, run.figures->p50);
  AnalysisSettings analysis;
  const RunAnalysis alone = AnalyseRun(p, run, analysis);
  EXPECT_EQ(results.analysis().rates, alone.rates);
  EXPECT_EQ(results.analysis().decision->npv.quantiles,
            alone.decision->npv.quantiles);
  EXPECT_EQ(results.runs(), std::vector<const ProjectRun*>{&results.run()});
}

// Over several fields: the report's records are field 1's (the ordinary
// run's), the figures pooled, with each field's own.
TEST(StudyRunTest, SeveralFieldsArePooled) {
  IgnoredFieldEvents events;
  Records one, three;
  const StudyResults single =
      RunStudy(Request(9, 1), "p.dat", FixtureInputs(Example(), {"nreal=100"}),
               events, &one);
  const StudyResults fields =
      RunStudy(Request(9, 3), "p.dat", FixtureInputs(Example(), {"nreal=100"}),
               events, &three);
  EXPECT_EQ(three.lines, one.lines);
  ASSERT_TRUE(fields.feasible());
  EXPECT_TRUE(fields.several_fields());
  ASSERT_TRUE(fields.fields_analysis.has_value());
  EXPECT_EQ(fields.fields_analysis->rows.size(), 3u);
  EXPECT_EQ(fields.analysis().realisations, 300);
  EXPECT_EQ(fields.report(), nullptr);  // the report is one field's
  ASSERT_EQ(fields.runs().size(), 3u);
  EXPECT_EQ(Rates(*fields.runs()[0]), Rates(single.run()));
}

// A realisation without a rate of return ends the study with no figures,
// saying where; kept going past, it is counted.
TEST(StudyRunTest, NotFeasibleSaysWhere) {
  IgnoredFieldEvents events;
  // Equal ends of the rate interval: the first realisation has no rate.
  const ProjectInputs inputs =
      FixtureInputs(Example(), {"nreal=20", "r1=0.2", "r2=0.2"});
  for (int32_t fields : {1, 2}) {
    SCOPED_TRACE(fields);
    const StudyResults results =
        RunStudy(Request(3, fields), "p.dat", inputs, events);
    EXPECT_FALSE(results.feasible());
    EXPECT_EQ(results.study.fields.size(), 1u);
    const Infeasible at = InfeasibleAt(results);
    EXPECT_EQ(at.field, 1);
    EXPECT_EQ(at.realisation, 1);
  }
  StudyRequest going = Request(3, 2);
  going.keep_going = true;
  const StudyResults counted = RunStudy(going, "p.dat", inputs, events);
  ASSERT_TRUE(counted.feasible());
  EXPECT_EQ(counted.analysis().no_rate.count, 40);
}

// What the request asks reaches every realisation's log and the figures.
TEST(StudyRunTest, TheRequestSaysWhatIsKeptAndHowTheFiguresAreMade) {
  IgnoredFieldEvents events;
  StudyRequest request = Request(4, 2);
  request.discount = 0.07;
  request.precision = 0.01;
  request.keep_quantities = true;
  request.keep_deviates = true;
  const StudyResults kept = RunStudy(
      request, "p.dat", FixtureInputs(Example(), {"nreal=50"}), events);
  for (const ProjectRun* run : kept.runs()) {
    EXPECT_EQ(run->log.quantities[0].size(), 50u);
    EXPECT_FALSE(run->log.deviates.empty());
    EXPECT_EQ(run->log.discount_rate, 0.07);
    EXPECT_TRUE(run->log.drivers[0].empty());  // not asked
  }
  ASSERT_TRUE(kept.analysis().decision.has_value());
  EXPECT_EQ(kept.analysis().decision->hurdle, 0.07);  // the discount rate
  EXPECT_EQ(kept.analysis().precision.wanted_half_width, 0.01);
  request.hurdle = 0.12;
  const StudyResults hurdle = RunStudy(
      request, "p.dat", FixtureInputs(Example(), {"nreal=50"}), events);
  EXPECT_EQ(hurdle.analysis().decision->hurdle, 0.12);
}

// The inputs: the file's values, the changes in order (the request's
// realisations among them), then the means.
TEST(StudyInputsTest, ChangesInOrderThenTheMeans) {
  StudyRequest request;
  EXPECT_TRUE(RequestChanges(request).empty());
  request.realisations = 250;
  EXPECT_EQ(RequestChanges(request), std::vector<std::string>{"nreal=250"});

  const ProjectSource source = ReadProjectSource(Example());
  std::vector<std::string> changes = {"price=0.06", "nreal=250"};
  std::string error;
  std::optional<ProjectInputs> inputs =
      StudyInputs(source, changes, true, &error);
  ASSERT_TRUE(inputs.has_value()) << error;
  EXPECT_EQ(inputs->title, source.title);
  ASSERT_GE(inputs->changes.size(), 3u);
  EXPECT_EQ(inputs->changes[0].quantity->name, std::string("price"));
  EXPECT_EQ(inputs->changes[1].quantity->name, std::string("nreal"));
  const Project p = ProjectOf(inputs->values);
  EXPECT_EQ(p.nreal, 250);
  // The means, after the changes.
  EXPECT_EQ(p.price, (Triple{0.06f, 0.06f, 0.06f}));

  const std::vector<std::string> unknown = {"nosuch=1"};
  EXPECT_FALSE(StudyInputs(source, unknown, false, &error).has_value());
  EXPECT_EQ(error,
            "nosuch=1: no quantity is named 'nosuch' (kestrune "
            "describe lists them)");
}

}  // namespace
}  // namespace kestrune
