/*
 * Reduces kept realisations to one RunAnalysis. Shares and counts come first, then the schedule's
 * yearly and commissioning figures. Only when every rate and driver is a number does it add the
 * rate quantiles, the precision study, the sensitivity and the decision figures. AnalyseRun wraps
 * one run as a one-field RealisationSet for AnalyseSet, and AnalysePrecision traces over
 * realisations or over fields according to SeveralFields.
 */
#include "analysis/run_analysis.h"

#include <algorithm>
#include <cmath>

#include "analysis/clustered.h"
#include "analysis/pooled.h"
#include "results/statistics.h"

namespace kestrune {
namespace {

bool AnyNotANumber(std::span<const float> values) {
  return std::any_of(values.begin(), values.end(),
                     [](float v) { return std::isnan(v); });
}

// Checkpoints of a trace over fields: 2, 5, 10, 20, 50, ... below K, then
// K itself.
std::vector<std::size_t> FieldCheckpoints(std::size_t fields) {
  std::vector<std::size_t> checkpoints;
  // For 12 fields the loop pushes 2, 5 and 10, then at 20 >= 12 pushes 12 itself and returns,
  // giving {2, 5, 10, 12}. A count of 2 gives just {2}, so the last checkpoint is always the whole
  // set.
  for (std::size_t decade = 1;; decade *= 10) {
    for (std::size_t step : {1, 2, 5}) {
      const std::size_t k = step * decade;
      if (k < 2) continue;  // one field has no interval
      if (k >= fields) {
        checkpoints.push_back(fields);
        return checkpoints;
      }
      checkpoints.push_back(k);
    }
  }
}

Precision AnalysePrecision(const RealisationSet& set, const Project& project,
                           const RateFigures& figures, double wanted) {
  Precision p;
  p.wanted_half_width = wanted;
  // A non-positive accuracy gives resolution 0, so neither the half-width floor nor
  // beyond_resolution can then apply.
  p.resolution = project.acc > 0 ? static_cast<double>(project.acc) : 0.0;
  p.fields = std::max<std::size_t>(set.sizes.size(), 1);
  if (std::optional<double> half = HalfWidth(figures.p50)) {
    p.p50_half_width = std::max(*half, p.resolution);
  }
  // No number of realisations brings P50 below the resolution, so in that case both estimates are
  // left empty.
  p.beyond_resolution = wanted < p.resolution;
  if (!SeveralFields(set.sizes)) {
    p.trace = ConvergenceTrace(set.rates);
    if (!p.beyond_resolution) {
      p.realisations_needed = EstimateRealisationsForPrecision(
          figures.p50, set.rates.size(), wanted);
    }
    return p;
  }
  // The figures of the first k fields, as a study of k fields from the
  // same seed would give them had its fields the same seeds (they do not:
  // the fields' spacing depends on their number).
  std::size_t end = 0, k = 0;
  // k and end carry over between checkpoints, so each field's size is added once and end is always
  // the realisation count of the first `fields` fields.
  for (std::size_t fields : FieldCheckpoints(set.sizes.size())) {
    for (; k < fields; ++k) end += set.sizes[k];
    std::vector<double> first(set.rates.begin(), set.rates.begin() + end);
    std::span<const std::size_t> sizes(set.sizes.data(), fields);
    p.trace.push_back(QuantilesOverFields(first, sizes));
    p.trace_fields.push_back(fields);
  }
  // P50's interval is copied into a ClusteredQuantile for EstimateClustersForPrecision; without an
  // interval fields_needed stays empty.
  if (!p.beyond_resolution && figures.p50.interval) {
    ClusteredQuantile p50;
    p50.value = figures.p50.value;
    p50.interval = ClusteredInterval{};
    p50.interval->lower = figures.p50.interval->lower;
    p50.interval->upper = figures.p50.interval->upper;
    p.fields_needed =
        EstimateClustersForPrecision(p50, set.sizes.size(), wanted);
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

RunAnalysis AnalyseSet(const Project& project, const RealisationSet& set,
                       const AnalysisSettings& settings) {
  RunAnalysis a;
  // set.log is dereferenced without a check, so it must point to a log.
  const RealisationLog& log = *set.log;
  std::span<const float> rates = set.rates;
  const auto n = static_cast<int64_t>(rates.size());
  a.realisations = n;
  a.no_rate = ShareOverFields(set.no_rate, set.sizes);
  a.impossible = log.impossible;

  // This block runs before the ranked check, so years and commissioning figures are filled even
  // when the early return leaves rates, precision, sensitivity and decision at their defaults.
  if (log.keep_schedule) {
    a.longest_year = LongestYear(log);
    a.years =
        YearsOverFields(set.tables, set.sizes, a.longest_year, project.deduct);
    std::vector<double> years;
    for (float tcom : log.tcom) {
      years.push_back(Summarise(tcom).commissioning_year);
    }
    if (!years.empty())
      a.commissioning_year = QuantilesOverFields(years, set.sizes);
  }

  a.ranked = !AnyNotANumber(rates);
  for (const std::vector<float>& values : log.drivers) {
    a.ranked = a.ranked && !AnyNotANumber(values);
  }
  if (!a.ranked || n == 0) return a;
  // The rates are widened to double once; the same vector feeds the quantiles and the sensitivity.
  const std::vector<double> results(rates.begin(), rates.end());
  a.rates = QuantilesOverFields(results, set.sizes);
  a.precision =
      AnalysePrecision(set, project, a.rates, settings.wanted_half_width);
  std::vector<SensitivityInput> drivers;
  if (log.keep_drivers) drivers = DriverInputs(log, project);
  drivers.insert(drivers.end(), set.extra_inputs.begin(),
                 set.extra_inputs.end());
  if (!drivers.empty()) a.sensitivity = AnalyseSensitivity(drivers, results);
  // keep_schedule is needed as well because a.longest_year is set only in the schedule block
  // above.
  if (log.keep_metrics && log.keep_schedule) {
    DecisionSettings decision;
    decision.discount_rate = log.discount_rate;
    decision.hurdle = settings.hurdle;
    decision.classes = project.nclass;
    a.decision = AnalyseDecision(log, rates, set.tables, set.sizes,
                                 a.longest_year, drivers, decision);
  }
  return a;
}

RunAnalysis AnalyseRun(const Project& project, const ProjectRun& run,
                       const AnalysisSettings& settings) {
  RealisationSet set;
  set.log = &run.log;
  // The span stops at run.end.completed, so only completed realisations are analysed.
  set.rates = run.outcomes.rates().first(run.end.completed);
  set.tables = {run.outcomes.table()};
  set.sizes = {static_cast<std::size_t>(run.end.completed)};
  set.no_rate = {run.end.no_rate};
  return AnalyseSet(project, set, settings);
}

}  // namespace kestrune
