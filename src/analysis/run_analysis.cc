#include "analysis/run_analysis.h"

#include <cmath>

namespace kestrune {

Sensitivity AnalyseSensitivity(const RealisationLog& log,
                               std::span<const float> rates) {
  // The rates are ranked once for all quantities.
  std::vector<double> rate_ranks = AverageRanks(rates);
  std::vector<RankCorrelation> correlations;
  for (int q = 0; q < kQuantityCount; ++q) {
    correlations.push_back(
        CorrelateRanks(AverageRanks(log.quantities[q]), rate_ranks));
  }
  Sensitivity sensitivity;
  std::vector<std::size_t> order =
      StrongestQuantities(correlations, correlations.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto q = static_cast<int>(order[i]);
    SensitivityEntry entry{q, correlations[order[i]], std::nullopt};
    if (i < kTornadoQuantities && entry.correlation.defined) {
      entry.tornado = FigureTornado(log.quantities[q], rates);
    }
    sensitivity.push_back(entry);
  }
  return sensitivity;
}

std::optional<double> HalfWidth(const QuantileFigure& figure) {
  if (!figure.interval) return std::nullopt;
  return (static_cast<double>(figure.interval->upper) -
          figure.interval->lower) /
         2.0;
}

Precision AnalysePrecision(std::span<const float> rates,
                           const ReportFigures& figures, float deduct,
                           double precision) {
  Precision result;
  result.trace = ConvergenceTrace(rates);
  result.rates = result.trace.back();
  result.precision = precision;
  result.realisations_needed = EstimateRealisationsForPrecision(
      result.rates.p50, rates.size(), precision);
  for (const YearFigures& year : figures.years) {
    // A reduced mean is (1 - deduct) times the flows' mean, and so is its
    // spread.
    double spread = year.spread;
    if (year.unreduced_mean > 0.0f) spread *= 1.0 - deduct;
    result.years.push_back(FigureMean(year.mean, spread, rates.size()));
  }
  return result;
}

}  // namespace kestrune
