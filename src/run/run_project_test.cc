/*
 * Tests RunProject on the bundled example project. A single Trace object serves as both the record
 * output and the event listener, logging each record's unit and statement line, and each event, in
 * one list. The cases check the order of heading, well records, realisations and figures. They
 * also check that a seed and its negative give the same run, where a too-big field cuts the report
 * short, and that a realisation without a rate leaves no figures.
 */
#include "run/run_project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/example_run_testutil.h"
#include "sampling/deviates.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// Records the unit and statement line of every record, and the events, in
// the order they come.
class Trace : public RecordOutput, public RunEvents {
 public:
  void WriteFree(int unit, int line,
                 std::initializer_list<WriteItem>) override {
    Add(unit, line);
  }
  void WriteFormatted(int unit, int line, std::string_view,
                      std::initializer_list<FormatValue>) override {
    Add(unit, line);
  }
  void WrongArgument(int32_t ireal) override {
    steps.push_back("wrong argument " + std::to_string(ireal));
  }
  void TooManyBisections(int32_t ireal) override {
    steps.push_back("too many bisections " + std::to_string(ireal));
  }
  void NotFeasible(int32_t ireal) override {
    steps.push_back("not feasible " + std::to_string(ireal));
  }
  void RealisationsBegin() override { steps.push_back("begin"); }
  void RealisationsEnd() override { steps.push_back("end"); }

  // The steps up to the first record of the yearly figures.
  std::vector<std::string> Head() const {
    std::vector<std::string> head;
    for (const std::string& step : steps) {
      if (step == "6:357") break;
      head.push_back(step);
    }
    return head;
  }

  std::vector<std::string> steps;

 private:
  void Add(int unit, int line) {
    steps.push_back(std::to_string(unit) + ":" + std::to_string(line));
  }
};

// Every run here starts with these six heading records, on unit 6 then unit 2, before any well is
// sized.
const std::vector<std::string> kHeading = {"6:114", "6:114", "6:115",
                                           "2:116", "2:116", "2:117"};

std::vector<std::string> Joined(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

RunSettings OneThread() {
  RunSettings settings;
  settings.threads = 1;
  return settings;
}

TEST(RunProjectTest, HeadingWellsRealisationsThenFigures) {
  Project p = ExampleProject();
  p.nreal = 50;
  Trace trace;
  Keep keep;
  keep.schedule = true;
  ProjectRun run =
      RunProject(p, 42, Outcomes(p.nreal), trace, trace, OneThread(), keep);
  // 6:132 and 2:134 are the production wells' records and 6:145 and 2:147 the reinjection wells',
  // as the too-big-field tests show by stopping after one pair or before both.
  EXPECT_EQ(trace.Head(), Joined(kHeading, {"6:132", "2:134", "6:145", "2:147",
                                            "begin", "end"}));
  ASSERT_TRUE(run.figures.has_value());
  EXPECT_TRUE(run.end.feasible);
  EXPECT_EQ(run.end.completed, 50);
  EXPECT_EQ(trace.steps.back(), "2:469");  // the threshold rates, last
  EXPECT_EQ(run.log.tcom.size(), 50u);
  // Only schedule was kept, so the log has one tcom entry per realisation but no drawn quantities.
  EXPECT_TRUE(run.log.quantities[0].empty());
  // The report's figures are those of the kept rates and cash flows.
  ReportFigures again =
      ComputeReportFigures(p, run.outcomes.table(), run.end.nyear,
                           run.end.last.tcom, run.end.last.nmakeup);
  EXPECT_EQ(run.figures->p50, again.p50);
  EXPECT_EQ(run.figures->years.size(), again.years.size());
}

TEST(RunProjectTest, SeedAndItsNegativeGiveOneRun) {
  Project p = ExampleProject();
  p.nreal = 20;
  DiscardedRecords records;
  IgnoredEvents events;
  ProjectRun a =
      RunProject(p, 17, Outcomes(p.nreal), records, events, OneThread());
  // StateWordOfSeed gives -17 for both 17 and -17, so the two runs draw the same stream.
  ProjectRun b =
      RunProject(p, -17, Outcomes(p.nreal), records, events, OneThread());
  EXPECT_EQ(a.field.nprod, b.field.nprod);
  EXPECT_EQ(
      std::vector<float>(a.outcomes.rates().begin(), a.outcomes.rates().end()),
      std::vector<float>(b.outcomes.rates().begin(), b.outcomes.rates().end()));
  // The field is the stream's first draws: the same as sizing it alone.
  DeviateStream stream(StateWordOfSeed(17));
  // Sizing the field alone from a fresh stream of the same seed gives the same total, since the
  // field takes the stream's first deviates.
  EXPECT_EQ(SizeWellField(p, stream).totmw, a.field.totmw);
}

TEST(RunProjectTest, FieldTooBigAfterProductionKeepsTheProductionRecord) {
  Project p = ExampleProject();
  // Zero reinjection capacity lets production sizing finish and its record be written; reinjection
  // sizing then exceeds the 58-well limit.
  p.reinjcap = {0.0f, 0.0f, 0.0f};  // no reinjection well takes any brine
  Trace trace;
  try {
    RunProject(p, 1, Outcomes(p.nreal), trace, trace, OneThread());
    FAIL() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause(), Cause::kModelLimit);
    EXPECT_EQ(end.message(), "The well field needs more than 58 wells");
  }
  EXPECT_EQ(trace.steps, Joined(kHeading, {"6:132", "2:134"}));
}

TEST(RunProjectTest, FieldTooBigInProductionWritesOnlyTheHeading) {
  Project p = ExampleProject();
  // With no well output, production sizing cannot reach the plant's capacity and throws before any
  // well record, leaving only the heading.
  p.wellmw = {0.0f, 0.0f, 0.0f};  // never reaches the plant's capacity
  Trace trace;
  EXPECT_THROW(RunProject(p, 1, Outcomes(p.nreal), trace, trace, OneThread()),
               ProgramEnd);
  EXPECT_EQ(trace.steps, kHeading);
}

TEST(RunProjectTest, RealisationWithoutARateEndsWithoutFigures) {
  Project p = ExampleProject();
  p.r1 = 0.2f;  // equal ends cannot be widened
  p.r2 = 0.2f;
  Trace trace;
  ProjectRun run =
      RunProject(p, 1, Outcomes(p.nreal), trace, trace, OneThread());
  EXPECT_FALSE(run.end.feasible);
  // The first realisation reports a wrong argument and is not feasible, so the run stops at 1,
  // sends the end event and writes no figure records.
  EXPECT_EQ(run.end.stopped_at, 1);
  EXPECT_FALSE(run.figures.has_value());
  EXPECT_EQ(trace.steps,
            Joined(kHeading, {"6:132", "2:134", "6:145", "2:147", "begin",
                              "wrong argument 1", "not feasible 1", "end"}));
}

}  // namespace
}  // namespace kestrune
