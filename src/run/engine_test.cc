#include "run/engine.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "model/activity_table_testutil.h"
#include "model/scripted_source_testutil.h"
#include "project/project_file.h"
#include "run/example_run_testutil.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// Records what the run reports, in order.
class EventLog : public RunEvents {
 public:
  void WrongArgument(int32_t ireal) override {
    lines.push_back("wrong argument " + std::to_string(ireal));
  }
  void TooManyBisections(int32_t ireal) override {
    lines.push_back("too many bisections " + std::to_string(ireal));
  }
  void NotFeasible(int32_t ireal) override {
    lines.push_back("not feasible " + std::to_string(ireal));
  }
  void Progress(int32_t done, int32_t total) override {
    EXPECT_GT(done, last_done);
    EXPECT_LE(done, total);
    last_done = done;
  }
  std::vector<std::string> lines;
  int32_t last_done = 0;
};

RunSettings Threads(int threads, int32_t batch = 256) {
  RunSettings settings;
  settings.threads = threads;
  settings.batch = batch;
  return settings;
}

TEST(RunRealisationsTest, KeepsRatesAndWholeCashFlows) {
  Project p = LoopProject();
  WellField f = ActivityTable(p, 1, 1);
  std::vector<float> script = RealisationScript(0.0f);
  std::vector<float> second = RealisationScript(1.0f);
  script.insert(script.end(), second.begin(), second.end());
  ScriptedSource source(script);
  Outcomes outcomes(2);
  EventLog events;

  RunEnd end = RunRealisations(p, f, source, outcomes, events, Threads(1));
  EXPECT_EQ(source.used(), 36u);
  EXPECT_TRUE(end.feasible);
  EXPECT_EQ(end.completed, 2);

  // Realisation 1 is the cash flow of BuildCashFlowTest; realisation 2's
  // plant takes 2.5 years (cost -250), commissioning at 3.5, so nyear is 6
  // and the make-up wells fall in years 12 and 20.
  CashFlow first;
  ScriptedSource again(RealisationScript(0.0f));
  BuildCashFlow(p, f, again, 1, first);
  EXPECT_EQ(std::vector<float>(outcomes.column(1), outcomes.column(1) + 60),
            std::vector<float>(first.cf.begin(), first.cf.end()));
  EXPECT_EQ(end.nyear, 6);
  EXPECT_EQ(end.last.tcom, 3.5f);
  EXPECT_EQ(end.last.nmakeup, 2);
  EXPECT_EQ(outcomes.cfs(12, 2), -5.0f);
  EXPECT_EQ(outcomes.cfs(20, 2), -6.0f);

  // The later plant costs more and earns later: a lower rate.
  EXPECT_GT(outcomes.irr(1), outcomes.irr(2));
  EXPECT_EQ(outcomes.irrmax, outcomes.irr(1));
  EXPECT_EQ(outcomes.irrmin, outcomes.irr(2));
  EXPECT_EQ(events.lines, std::vector<std::string>{});
  EXPECT_EQ(events.last_done, 2);
}

TEST(RunRealisationsTest, FirstRateSetsBothExtremes) {
  Project p = LoopProject();
  p.nreal = 1;
  ScriptedSource source(RealisationScript(0.0f));
  Outcomes outcomes(1);
  EventLog events;
  RunRealisations(p, ActivityTable(p, 1, 1), source, outcomes, events,
                  Threads(1));
  EXPECT_EQ(outcomes.irrmin, outcomes.irr(1));
  EXPECT_EQ(outcomes.irrmax, outcomes.irr(1));
  EXPECT_GT(outcomes.irr(1), 0.0f);
  EXPECT_LT(outcomes.irr(1), 0.5f);
}

TEST(RunRealisationsTest, WidenedIntervalCarriesToTheNextRealisation) {
  Project p = LoopProject();
  p.nreal = 1;
  p.r1 = 0.5f;  // no sign change in [0.5, 0.6]: the solver widens it
  p.r2 = 0.6f;
  ScriptedSource source(RealisationScript(0.0f));
  Outcomes outcomes(1);
  EventLog events;
  RunEnd end = RunRealisations(p, ActivityTable(p, 1, 1), source, outcomes,
                               events, Threads(1));
  EXPECT_LT(end.interval.r1, 0.5f);
  EXPECT_LE(end.interval.r1, outcomes.irr(1));
  EXPECT_GE(end.interval.r2, outcomes.irr(1));
  // The project keeps the interval it was read with.
  EXPECT_EQ(p.r1, 0.5f);
  EXPECT_EQ(p.r2, 0.6f);
}

TEST(RunRealisationsTest, NoRealisationWhenTheCountIsNotPositive) {
  Project p = LoopProject();
  p.nreal = 0;
  ScriptedSource source({});
  Outcomes outcomes(1);
  outcomes.irrmin = 0.0f;
  EventLog events;
  RunEnd end = RunRealisations(p, ActivityTable(p, 1, 1), source, outcomes,
                               events, Threads(2));
  EXPECT_EQ(source.used(), 0u);
  EXPECT_EQ(end.completed, 0);
  EXPECT_EQ(end.last.tcom, 0.0f);
  EXPECT_EQ(end.last.nmakeup, 0);
  EXPECT_EQ(outcomes.irrmin, 10000.0f);
  EXPECT_EQ(outcomes.irrmax, -10000.0f);
}

// Realisation 1 pauses (an accuracy of 0 never stops the bisection early);
// realisation 2 then books a year outside the record. The pause comes
// first, and nothing of realisation 2 is reported, whatever the threads.
TEST(RunRealisationsTest, AnErrorComesAfterTheEventsBeforeIt) {
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    Project p = LoopProject();
    p.acc = 0.0f;
    // Realisation 2 draws a preparation stage of 1 - 7 * 0.5 = -2.5 years:
    // its own cost is not booked (it ends in an earlier year than it
    // starts), the first well then runs from -2.5 to -2.25, in year
    // Int(-2.5) + 1 = -1.
    std::vector<float> script = RealisationScript(0.0f);
    std::vector<float> second = RealisationScript(0.0f);
    second[0] = -7.0f;
    script.insert(script.end(), second.begin(), second.end());
    ScriptedSource source(script);
    Outcomes outcomes(2);
    EventLog events;
    try {
      RunRealisations(p, ActivityTable(p, 1, 1), source, outcomes, events,
                      Threads(threads, 1));
      ADD_FAILURE() << "realisation 2 was booked";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind(), ProgramEnd::Kind::kRunTimeError);
      EXPECT_EQ(end.locus().form, Locus::Form::kNone);
      EXPECT_EQ(end.message(),
                "Cash flow year -1 is outside 1 to 60 in realisation 2");
    }
    EXPECT_EQ(events.lines, std::vector<std::string>{"too many bisections 1"});
  }
}

// Realisation 2 earns nothing (a price far below zero every year): its
// flows never change sign, so the run ends there.
TEST(RunRealisationsTest, NotFeasibleEndsTheRunInOrder) {
  for (int threads : {1, 2, 3}) {
    for (int32_t batch : {1, 2, 256}) {
      SCOPED_TRACE(std::to_string(threads) + " " + std::to_string(batch));
      Project p = LoopProject();
      p.nreal = 2;
      std::vector<float> script = RealisationScript(0.0f);
      std::vector<float> second = RealisationScript(0.0f);
      for (size_t price : {6, 9, 12}) second[price] = -10.0f;
      script.insert(script.end(), second.begin(), second.end());
      ScriptedSource source(script);
      Outcomes outcomes(2);
      EventLog events;
      RunEnd end = RunRealisations(p, ActivityTable(p, 1, 1), source, outcomes,
                                   events, Threads(threads, batch));
      EXPECT_FALSE(end.feasible);
      EXPECT_EQ(end.stopped_at, 2);
      EXPECT_EQ(end.completed, 1);
      EXPECT_EQ(events.lines, std::vector<std::string>{"not feasible 2"});
      EXPECT_EQ(outcomes.irrmin, outcomes.irr(1));
    }
  }
}

// Runs the example project with `nreal` realisations.
struct ExampleRun {
  std::vector<uint32_t> irr;  // bit patterns
  std::vector<float> cfs;
  float r1 = 0, r2 = 0;
  RunEnd end;
  std::vector<std::string> events;
};

ExampleRun RunExample(Project p, int32_t seed, int32_t nreal,
                      const RunSettings& settings) {
  p.nreal = nreal;
  DeviateStream stream(seed);
  WellField field = SizeWellField(p, stream);
  Outcomes outcomes(nreal);
  EventLog events;
  ExampleRun run;
  run.end = RunRealisations(p, field, stream, outcomes, events, settings);
  for (int32_t k = 1; k <= run.end.completed; ++k) {
    run.irr.push_back(std::bit_cast<uint32_t>(outcomes.irr(k)));
  }
  run.cfs.assign(outcomes.column(1),
                 outcomes.column(1) + int64_t{60} * run.end.completed);
  run.r1 = run.end.interval.r1;
  run.r2 = run.end.interval.r2;
  run.events = events.lines;
  return run;
}

void ExpectSameRun(const ExampleRun& a, const ExampleRun& b) {
  EXPECT_EQ(a.irr, b.irr);
  EXPECT_TRUE(a.cfs == b.cfs);  // (no element-wise dump when it fails)
  EXPECT_EQ(std::bit_cast<uint32_t>(a.r1), std::bit_cast<uint32_t>(b.r1));
  EXPECT_EQ(std::bit_cast<uint32_t>(a.r2), std::bit_cast<uint32_t>(b.r2));
  EXPECT_EQ(a.end.completed, b.end.completed);
  EXPECT_EQ(a.end.nyear, b.end.nyear);
  EXPECT_EQ(a.end.last.tcom, b.end.last.tcom);
  EXPECT_EQ(a.end.last.nmakeup, b.end.last.nmakeup);
  EXPECT_EQ(a.events, b.events);
}

TEST(RunRealisationsTest, ThreadsAndBatchesGiveTheSameBits) {
  const Project p = ExampleProject();
  for (int32_t seed : {1, -42, 7777}) {
    for (int32_t nreal : {1, 2, 255, 256, 257, 3001}) {
      SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(nreal));
      ExampleRun one = RunExample(p, seed, nreal, Threads(1));
      EXPECT_EQ(one.end.completed, nreal);
      for (int threads : {2, 3}) {
        for (int32_t batch : {1, 255, 256, 257}) {
          ExpectSameRun(one,
                        RunExample(p, seed, nreal, Threads(threads, batch)));
        }
      }
    }
  }
}

// An interval far too narrow is widened again and again as ever more
// extreme realisations come; every widening makes the realisations solved
// ahead with the old interval be solved again, in order.
TEST(RunRealisationsTest, IntervalWidenedLateInTheRunMatchesOneThread) {
  Project p = ExampleProject();
  p.r1 = 0.1f;
  p.r2 = 0.1000001f;
  ExampleRun one = RunExample(p, 5, 20000, Threads(1, 64));
  // The interval moved after the first batches too, or the test shows
  // nothing.
  ExampleRun early = RunExample(p, 5, 256, Threads(1, 64));
  EXPECT_TRUE(early.r1 != one.r1 || early.r2 != one.r2);
  for (int threads : {2, 3}) {
    for (int32_t batch : {1, 64, 300}) {
      SCOPED_TRACE(std::to_string(threads) + " " + std::to_string(batch));
      ExpectSameRun(one, RunExample(p, 5, 20000, Threads(threads, batch)));
    }
  }
}

// The audit checks every sign the bisection's filter decides against the
// exact value, on every thread, and changes nothing.
TEST(RunRealisationsTest, AuditedRunFindsNoMismatch) {
  Project p = ExampleProject();
  ExampleRun plain = RunExample(p, 77, 4000, Threads(1));
  for (int threads : {1, 3}) {
    SolverAudit audit;
    RunSettings settings = Threads(threads, 100);
    settings.audit = &audit;
    ExpectSameRun(plain, RunExample(p, 77, 4000, settings));
    EXPECT_EQ(audit.mismatches, 0);
    EXPECT_GT(audit.filtered, 4000 * 5);
    EXPECT_LT(audit.fallbacks, audit.filtered / 20);
  }
}

// An accuracy of 0 makes every realisation pause: the pauses come in
// realisation order with any number of threads.
TEST(RunRealisationsTest, EventsComeInRealisationOrder) {
  Project p = ExampleProject();
  p.acc = 0.0f;
  ExampleRun one = RunExample(p, 3, 40, Threads(1));
  ASSERT_EQ(one.events.size(), 40u);
  EXPECT_EQ(one.events[39], "too many bisections 40");
  for (int threads : {2, 3}) {
    ExpectSameRun(one, RunExample(p, 3, 40, Threads(threads, 3)));
  }
}

}  // namespace
}  // namespace kestrune
