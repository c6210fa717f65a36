// One realisation and whole runs of the example project: the drawing of a
// realisation's deviates (the part of a run that stays on one thread), the
// build and solve of its cash flow from them, and the engine's throughput
// with one thread and with several.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/field_sizing.h"
#include "model/realisation.h"
#include "run/engine.h"
#include "run/example_run_testutil.h"
#include "run/outcomes.h"
#include "sampling/deviates.h"

namespace kestrune {
namespace {

struct Example {
  Project project = ExampleProject();
  DeviateStream stream{-1};
  WellField field = SizeWellField(project, stream);
};

// `count` realisations' deviates drawn from `example`'s stream.
std::vector<std::vector<float>> DrawnRealisations(Example& example, int count) {
  std::vector<std::vector<float>> deviates(static_cast<size_t>(count));
  for (auto& one : deviates) {
    DrawRealisationDeviates(example.project, example.field, example.stream,
                            one);
  }
  return deviates;
}

void BM_DrawRealisationDeviates(benchmark::State& state) {
  Example example;
  std::vector<float> deviates;
  for (auto _ : state) {
    deviates.clear();
    DrawRealisationDeviates(example.project, example.field, example.stream,
                            deviates);
    benchmark::DoNotOptimize(deviates.data());
  }
}
BENCHMARK(BM_DrawRealisationDeviates);

// Build of 256 realisations drawn beforehand, per realisation, and with
// `range(0)` 1 their solve too.
void BM_BuildRealisation(benchmark::State& state) {
  const bool solve = state.range(0) != 0;
  Example example;
  constexpr int kRealisations = 256;
  std::vector<std::vector<float>> deviates =
      DrawnRealisations(example, kRealisations);
  CashFlow block1;
  int k = 0;
  for (auto _ : state) {
    DeviateCursor cursor(deviates[k]);
    BuildCashFlow(example.project, example.field, cursor, k + 1, block1);
    if (solve) {
      float r1 = example.project.r1;
      float r2 = example.project.r2;
      SolveResult result =
          SolveRateOfReturn(block1, r1, r2, example.project.acc);
      benchmark::DoNotOptimize(result.irr);
    }
    benchmark::DoNotOptimize(block1.cf.data());
    k = (k + 1) % kRealisations;
  }
}
BENCHMARK(BM_BuildRealisation)->ArgName("solve")->Arg(0)->Arg(1);

// A whole run of `range(0)` realisations on `range(1)` threads; the rate is
// realisations a second.
void BM_Run(benchmark::State& state) {
  const auto nreal = static_cast<int32_t>(state.range(0));
  RunSettings settings;
  settings.threads = static_cast<int>(state.range(1));
  Outcomes outcomes(nreal);
  for (auto _ : state) {
    state.PauseTiming();
    Example example;
    example.project.nreal = nreal;
    IgnoredEvents events;
    state.ResumeTiming();
    RunEnd end = RunRealisations(example.project, example.field, example.stream,
                                 outcomes, events, settings);
    benchmark::DoNotOptimize(end.completed);
  }
  state.SetItemsProcessed(state.iterations() * nreal);
}
BENCHMARK(BM_Run)
    ->Args({20000, 1})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kestrune
