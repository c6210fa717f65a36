// Cost of the analysis figures on a million rates of return, against a
// plain sort of the same rates as the yardstick. Compare medians of one
// run, e.g.
//   kestrune_bench --benchmark_filter=Analysis --benchmark_repetitions=9
//                  --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/precision.h"
#include "analysis/rank_correlation.h"
#include "analysis/tornado.h"

namespace kestrune {
namespace {

constexpr int kRealisations = 1000000;

// Rates about 0.115 with a spread near 0.02 (a sum of four uniform draws),
// rounded to steps of 2^-14 as the bisection of the rate solver leaves
// them on a grid: about 1500 distinct rates, so ties are common. A second
// set keeps the full single precision, with hardly any ties.
std::vector<float> MakeRates(bool on_grid) {
  std::mt19937_64 generator(1);
  std::vector<float> rates(kRealisations);
  for (float& r : rates) {
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
      sum += static_cast<double>(generator() >> 11) * 0x1p-53;
    }
    double rate = 0.115 + (sum - 2.0) * 0.035;
    if (on_grid) rate = std::round(rate * 16384) / 16384;
    r = static_cast<float>(rate);
  }
  return rates;
}

// A drawn quantity that moves the rate of return, with noise of its own.
std::vector<float> MakeQuantity(const std::vector<float>& rates) {
  std::mt19937_64 generator(2);
  std::vector<float> values(rates.size());
  for (std::size_t k = 0; k < rates.size(); ++k) {
    const double noise = static_cast<double>(generator() >> 11) * 0x1p-53;
    values[k] = static_cast<float>(-70.0 - 300.0 * rates[k] + 10.0 * noise);
  }
  return values;
}

const std::vector<float>& Rates(const benchmark::State& state) {
  static const std::vector<float> grid = MakeRates(true);
  static const std::vector<float> fine = MakeRates(false);
  return state.range(0) != 0 ? grid : fine;
}

// The yardstick: copy and sort.
void BM_AnalysisSortRates(benchmark::State& state) {
  const std::vector<float>& rates = Rates(state);
  for (auto _ : state) {
    std::vector<float> copy = rates;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_AnalysisSortRates)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// P90, P50 and P10 with their intervals of all the rates.
void BM_AnalysisFigureRates(benchmark::State& state) {
  const std::vector<float>& rates = Rates(state);
  for (auto _ : state) {
    RateFigures figures = FigureRates(rates);
    benchmark::DoNotOptimize(figures);
  }
}
BENCHMARK(BM_AnalysisFigureRates)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// Everything the precision figures need: the trace (whose last point is the
// figures of all the rates), the estimate and 60 yearly mean intervals.
void BM_AnalysisPrecision(benchmark::State& state) {
  const std::vector<float>& rates = Rates(state);
  for (auto _ : state) {
    std::vector<RateFigures> trace = ConvergenceTrace(rates);
    std::optional<double> estimate = EstimateRealisationsForPrecision(
        trace.back().p50, rates.size(), kDefaultPrecision);
    for (int year = 0; year < 60; ++year) {
      std::optional<MeanInterval> mean =
          FigureMean(year, 1.5, static_cast<std::size_t>(kRealisations));
      benchmark::DoNotOptimize(mean);
    }
    benchmark::DoNotOptimize(trace.data());
    benchmark::DoNotOptimize(estimate);
  }
}
BENCHMARK(BM_AnalysisPrecision)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Ranking one sample (done once for the rates, once per quantity).
void BM_AnalysisAverageRanks(benchmark::State& state) {
  const std::vector<float>& rates = Rates(state);
  for (auto _ : state) {
    std::vector<double> ranks = AverageRanks(rates);
    benchmark::DoNotOptimize(ranks.data());
  }
}
BENCHMARK(BM_AnalysisAverageRanks)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// The same ranks by a comparison sort, the plain form.
void BM_AnalysisAverageRanksBySorting(benchmark::State& state) {
  const std::vector<float>& rates = Rates(state);
  for (auto _ : state) {
    std::vector<double> ranks = AverageRanksBySorting(rates);
    benchmark::DoNotOptimize(ranks.data());
  }
}
BENCHMARK(BM_AnalysisAverageRanksBySorting)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// One quantity's share of the sensitivity: its ranks, its correlation with
// the ranked rates, and its tornado bars.
void BM_AnalysisOneQuantity(benchmark::State& state) {
  const std::vector<float>& rates = Rates(state);
  const std::vector<float> values = MakeQuantity(rates);
  const std::vector<double> rate_ranks = AverageRanks(rates);
  const std::vector<double> results(rates.begin(), rates.end());
  for (auto _ : state) {
    RankCorrelation r = CorrelateRanks(AverageRanks(values), rate_ranks);
    std::optional<TornadoBars> bars = FigureTornado(values, results);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(bars);
  }
}
BENCHMARK(BM_AnalysisOneQuantity)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrune
