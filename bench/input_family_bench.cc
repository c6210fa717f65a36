// The cost of a draw in each input family, of mixing a realisation's
// correlated deviates, and of a dry-hole trial: what a realisation pays for
// each when the study asks for it. Items are draws (or mixings).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "sampling/deviates.h"
#include "sampling/dry_holes.h"
#include "sampling/input_family.h"
#include "sampling/rank_copula.h"

namespace kestrune {
namespace {

// Deviates of the stream, so the inputs are those of a run.
const std::vector<float>& Deviates() {
  static const std::vector<float> drawn = [] {
    std::vector<float> z(4096);
    DeviateStream stream(-1);
    stream.NextNormals(z.data(), z.size());
    return z;
  }();
  return drawn;
}

void DrawAll(benchmark::State& state, const InputFamily& family) {
  for (auto _ : state) {
    for (float z : Deviates()) benchmark::DoNotOptimize(family.Draw(z));
  }
  state.SetItemsProcessed(state.iterations() * Deviates().size());
}

void BM_SplitNormal(benchmark::State& state) {
  DrawAll(state, InputFamily(SplitNormal{{0.04f, 0.05f, 0.06f}}));
}
BENCHMARK(BM_SplitNormal);

void BM_TruncatedNormal(benchmark::State& state) {
  DrawAll(state, InputFamily(TruncatedNormal{0.9, 0.05, 0.03, 0, 1}));
}
BENCHMARK(BM_TruncatedNormal);

void BM_Lognormal(benchmark::State& state) {
  DrawAll(state, InputFamily(Lognormal{3, 6, 10}));
}
BENCHMARK(BM_Lognormal);

void BM_Triangular(benchmark::State& state) {
  DrawAll(state, InputFamily(Triangular{-12, -10, -7}, Sense::kFalling));
}
BENCHMARK(BM_Triangular);

void BM_Pert(benchmark::State& state) {
  DrawAll(state, InputFamily(Pert{-90, -70, -58}, Sense::kFalling));
}
BENCHMARK(BM_Pert);

void BM_Uniform(benchmark::State& state) {
  DrawAll(state, InputFamily(Uniform{0.85, 0.95}));
}
BENCHMARK(BM_Uniform);

// Seven correlated quantities of a realisation mixed in place.
void BM_MixSeven(benchmark::State& state) {
  RankCorrelations c{
      {"prepdur", "plantdur", "capfac", "priceesc", "price", "omcost", "omesc"},
      {{0, 1, 0.5}, {3, 4, 0.4}, {5, 6, 0.3}, {2, 4, -0.2}}};
  const CopulaFactor factor = *CheckCorrelations(c).factor;
  std::vector<float> z = Deviates();
  const std::array<size_t, 7> positions = {0, 9, 10, 14, 12, 13, 17};
  for (auto _ : state) {
    factor.MixAt(z, positions);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MixSeven);

void BM_DryHoleTrial(benchmark::State& state) {
  const WellSuccess success(0.7);
  for (auto _ : state) {
    for (float z : Deviates()) benchmark::DoNotOptimize(success.Productive(z));
  }
  state.SetItemsProcessed(state.iterations() * Deviates().size());
}
BENCHMARK(BM_DryHoleTrial);

}  // namespace
}  // namespace kestrune
