#include "analysis/run_analysis.h"

#include <algorithm>
#include <cmath>

#include "results/statistics.h"

namespace kestrune {
namespace {

bool AnyNotANumber(std::span<const float> values) {
  return std::any_of(values.begin(), values.end(),
                     [](float v) { return std::isnan(v); });
}

Precision AnalysePrecision(std::span<const float> rates, const Project& project,
                           const RateFigures& figures, double wanted) {
  Precision p;
  p.wanted_half_width = wanted;
  p.resolution = project.acc > 0 ? static_cast<double>(project.acc) : 0.0;
  p.trace = ConvergenceTrace(rates);
  if (std::optional<double> half = HalfWidth(figures.p50)) {
    p.p50_half_width = std::max(*half, p.resolution);
  }
  p.beyond_resolution = wanted < p.resolution;
  if (!p.beyond_resolution) {
    p.realisations_needed =
        EstimateRealisationsForPrecision(figures.p50, rates.size(), wanted);
  }
  return p;
}

int32_t LongestYear(const RealisationLog& log) {
  int32_t longest = 0;
  for (uint8_t n : log.nyear) longest = std::max<int32_t>(longest, n);
  return longest;
}

}  // namespace

std::optional<double> HalfWidth(const QuantileFigure& figure) {
  if (!figure.interval) return std::nullopt;
  return (figure.interval->upper - figure.interval->lower) / 2.0;
}

RunAnalysis AnalyseRun(const Project& project, const ProjectRun& run,
                       const AnalysisSettings& settings) {
  RunAnalysis a;
  const RealisationLog& log = run.log;
  const int32_t n = run.end.completed;
  std::span<const float> rates = run.outcomes.rates().first(n);
  a.realisations = n;
  a.no_rate = FigureProportion(run.end.no_rate, n);
  a.impossible = log.impossible;

  if (log.keep_schedule) {
    a.longest_year = LongestYear(log);
    a.years = FigureYearsExactly(run.outcomes.table(), n, a.longest_year,
                                 project.deduct);
    std::vector<double> years;
    for (float tcom : log.tcom) {
      years.push_back(Summarise(tcom).commissioning_year);
    }
    if (!years.empty()) a.commissioning_year = FigureQuantiles(years);
  }

  a.ranked = !AnyNotANumber(rates);
  for (const std::vector<float>& values : log.drivers) {
    a.ranked = a.ranked && !AnyNotANumber(values);
  }
  if (!a.ranked || n == 0) return a;
  a.rates = FigureRates(rates);
  a.precision =
      AnalysePrecision(rates, project, a.rates, settings.wanted_half_width);
  std::vector<SensitivityInput> drivers;
  if (log.keep_drivers) drivers = DriverInputs(log, project);
  if (!drivers.empty()) {
    std::vector<double> results(rates.begin(), rates.end());
    a.sensitivity = AnalyseSensitivity(drivers, results);
  }
  if (log.keep_metrics && log.keep_schedule) {
    DecisionSettings decision;
    decision.discount_rate = log.discount_rate;
    decision.hurdle = settings.hurdle;
    decision.classes = project.nclass;
    a.decision = AnalyseDecision(log, rates, run.outcomes.table(),
                                 a.longest_year, drivers, decision);
  }
  return a;
}

}  // namespace kestrune
