// The random stream's arithmetic, reference forms beside the forms the
// stream uses, and the stream itself. Compare the pairs within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sampling/deviates.h"

namespace kestrune {
namespace {

constexpr int kChain = 1024;

// The generator step as the stream uses it: each state feeds the next.
template <int32_t (*Step)(int32_t)>
void BM_GeneratorStep(benchmark::State& state) {
  int32_t s = 1;
  for (auto _ : state) {
    for (int k = 0; k < kChain; ++k) s = Step(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * kChain);
}
BENCHMARK(BM_GeneratorStep<GeneratorStepSchrage>)->Name("StepSchrage");
BENCHMARK(BM_GeneratorStep<GeneratorStep>)->Name("StepProduct");

// Accepted pairs from the stream, so the inputs are those of a run.
const std::vector<PolarPair>& Pairs() {
  static const std::vector<PolarPair> pairs = [] {
    std::vector<PolarPair> drawn(4096);
    DeviateStream stream(-1);
    for (PolarPair& pair : drawn) pair = stream.NextPair();
    return drawn;
  }();
  return pairs;
}

// The polar factor alone, with the logarithm already taken.
template <float (*Factor)(float, float)>
void BM_NormalFactor(benchmark::State& state) {
  std::vector<float> logs;
  for (const PolarPair& pair : Pairs()) {
    logs.push_back(static_cast<float>(std::log(static_cast<double>(pair.rsq))));
  }
  for (auto _ : state) {
    for (size_t k = 0; k < logs.size(); ++k) {
      benchmark::DoNotOptimize(Factor(Pairs()[k].rsq, logs[k]));
    }
  }
  state.SetItemsProcessed(state.iterations() * logs.size());
}
BENCHMARK(BM_NormalFactor<NormalFactorExtended>)->Name("FactorExtended");
BENCHMARK(BM_NormalFactor<NormalFactor>)->Name("FactorDouble");

// An accepted pair to its two normal deviates (logarithm included); items
// are deviates.
template <void (*Normals)(const PolarPair&, float&, float&)>
void BM_PolarNormals(benchmark::State& state) {
  float first;
  float second;
  for (auto _ : state) {
    for (const PolarPair& pair : Pairs()) {
      Normals(pair, first, second);
      benchmark::DoNotOptimize(first);
      benchmark::DoNotOptimize(second);
    }
  }
  state.SetItemsProcessed(state.iterations() * Pairs().size() * 2);
}
BENCHMARK(BM_PolarNormals<PolarNormalsExtended>)->Name("NormalsExtended");
BENCHMARK(BM_PolarNormals<DeviateStream::PolarNormals>)->Name("NormalsFast");

void BM_Ran1(benchmark::State& state) {
  DeviateStream stream(-1);
  for (auto _ : state) benchmark::DoNotOptimize(stream.ran1());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ran1);

void BM_Gasdev(benchmark::State& state) {
  DeviateStream stream(-1);
  for (auto _ : state) benchmark::DoNotOptimize(stream.gasdev());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Gasdev);

void BM_NextPair(benchmark::State& state) {
  DeviateStream stream(-1);
  for (auto _ : state) benchmark::DoNotOptimize(stream.NextPair());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextPair);

// The bulk fill; items are deviates.
void BM_NextNormals(benchmark::State& state) {
  std::vector<float> out(static_cast<size_t>(state.range(0)));
  DeviateStream stream(-1);
  for (auto _ : state) {
    stream.NextNormals(out.data(), out.size());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_NextNormals)->Arg(1)->Arg(64)->Arg(4096);

// The same fill by one gasdev call per deviate, as the model draws today.
void BM_GasdevFill(benchmark::State& state) {
  std::vector<float> out(static_cast<size_t>(state.range(0)));
  DeviateStream stream(-1);
  for (auto _ : state) {
    for (float& z : out) z = stream.gasdev();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_GasdevFill)->Arg(1)->Arg(64)->Arg(4096);

}  // namespace
}  // namespace kestrune
