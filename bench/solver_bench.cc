// The rate-of-return solver on a realistic 40-year cash flow: npv, the
// filtered sign of a midpoint, and whole solves the way they were done
// before (every value from npv, the ends evaluated twice) beside the exact
// path (the ends' values handed on) and the filtered path.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "economics/cash_flow.h"
#include "economics/flow_shapes_testutil.h"
#include "economics/npv_sign.h"
#include "economics/solver.h"

namespace kestrune {
namespace {

// Rates around the flow's rate of return (about 0.079), as the bisection
// visits them.
std::array<float, 16> Rates() {
  std::array<float, 16> rates;
  for (int k = 0; k < 16; ++k) {
    rates[k] = 0.05f + 0.25f * std::ldexp(1.0f, -(k % 8)) * (k < 8 ? 1 : 0.3f);
  }
  return rates;
}

// 64 variants of the flow, each year moved by up to 10 %, so that the
// solves take different paths.
std::vector<CashFlow> Variants() {
  FlowShapes shapes(5);
  std::vector<CashFlow> flows;
  for (int k = 0; k < 64; ++k) {
    CashFlow block1 = FortyYearProject();
    for (int y = 0; y < block1.nyear; ++y) {
      block1.cf[y] *= static_cast<float>(shapes.Uniform(0.9, 1.1));
    }
    flows.push_back(block1);
  }
  return flows;
}

// The solve as it was done before: zbrac and rtbis each evaluating their
// ends, every value from npv.
SolveResult SolveAsBefore(const CashFlow& block1, float& r1, float& r2,
                          float acc) {
  SolveResult result;
  result.wrong_argument = r1 == r2;
  float f1 = npv(block1, r1);
  float f2 = npv(block1, r2);
  for (int j = 0; j < 50; ++j) {
    if (static_cast<long double>(f1) * f2 < 0.0L) break;
    if (std::fabs(f1) < std::fabs(f2)) {
      r1 = static_cast<float>(r1 + 1.6f * (static_cast<long double>(r1) - r2));
      f1 = npv(block1, r1);
    } else {
      r2 = static_cast<float>(r2 + 1.6f * (static_cast<long double>(r2) - r1));
      f2 = npv(block1, r2);
    }
  }
  f2 = npv(block1, r2);
  f1 = npv(block1, r1);
  if (static_cast<long double>(f1) * f2 >= 0.0L) {
    result.not_feasible = true;
    return result;
  }
  float x = f1 < 0.0f ? r1 : r2;
  float dx = static_cast<float>(f1 < 0.0f ? static_cast<long double>(r2) - r1
                                          : static_cast<long double>(r1) - r2);
  for (int j = 0; j < 40; ++j) {
    dx = static_cast<float>(dx * 0.5L);
    float xm = static_cast<float>(static_cast<long double>(x) + dx);
    float fm = npv(block1, xm);
    if (fm <= 0.0f) x = xm;
    if (std::fabs(dx) < acc || fm == 0.0f) {
      result.irr = x;
      return result;
    }
  }
  result.too_many_bisections = true;
  result.irr = x;
  return result;
}

void BM_Npv(benchmark::State& state) {
  const CashFlow block1 = FortyYearProject();
  const std::array<float, 16> rates = Rates();
  unsigned k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(npv(block1, rates[k++ % 16]));
  }
}
BENCHMARK(BM_Npv)->Name("Npv/exact");

void BM_FilteredSign(benchmark::State& state) {
  const NpvSignFilter filter(FortyYearProject());
  const std::array<float, 16> rates = Rates();
  unsigned k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filter.Sign(rates[k++ % 16]));
  }
}
BENCHMARK(BM_FilteredSign)->Name("Npv/filtered_sign");

void BM_FilterSetUp(benchmark::State& state) {
  const CashFlow block1 = FortyYearProject();
  for (auto _ : state) {
    NpvSignFilter filter(block1);
    benchmark::DoNotOptimize(&filter);
  }
}
BENCHMARK(BM_FilterSetUp)->Name("Npv/filter_set_up");

template <SolveResult (*kSolve)(const CashFlow&, float&, float&, float)>
void BM_Solve(benchmark::State& state) {
  const std::vector<CashFlow> flows = Variants();
  unsigned k = 0;
  for (auto _ : state) {
    float r1 = 0.05f;
    float r2 = 0.25f;
    benchmark::DoNotOptimize(kSolve(flows[k++ % 64], r1, r2, 0.0001f));
  }
}

SolveResult Filtered(const CashFlow& block1, float& r1, float& r2, float acc) {
  return SolveRateOfReturn(block1, r1, r2, acc);
}

// Every value from npv, but the bisection takes the ends' values from the
// widening.
SolveResult ExactEndsReused(const CashFlow& block1, float& r1, float& r2,
                            float acc) {
  ZbracResult widened = zbrac(block1, r1, r2);
  SolveResult result =
      rtbis(block1, r1, r2, widened.ends, acc, SignTest::kExact);
  result.wrong_argument = widened.wrong_argument;
  return result;
}

BENCHMARK(BM_Solve<SolveAsBefore>)->Name("Solve/as_before");
BENCHMARK(BM_Solve<SolveRateOfReturnExact>)->Name("Solve/exact");
BENCHMARK(BM_Solve<ExactEndsReused>)->Name("Solve/exact_ends_reused");
BENCHMARK(BM_Solve<Filtered>)->Name("Solve/filtered");

}  // namespace
}  // namespace kestrune
