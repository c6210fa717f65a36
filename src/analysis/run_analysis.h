// What drives a run's rate of return, and how far its figures can be
// trusted: the sensitivity of the rate of return to every drawn quantity,
// and the Monte Carlo precision of P90, P50, P10 and of the yearly means.
// Computed once from what the run kept; the data outputs and the page read
// these values.
#ifndef KESTRUNE_ANALYSIS_RUN_ANALYSIS_H_
#define KESTRUNE_ANALYSIS_RUN_ANALYSIS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "analysis/precision.h"
#include "analysis/rank_correlation.h"
#include "analysis/tornado.h"
#include "model/drawn_quantities.h"
#include "results/statistics.h"
#include "run/engine.h"

namespace kestrune {

// Quantities that get tornado bars: the largest few correlations.
inline constexpr std::size_t kTornadoQuantities = 8;

struct SensitivityEntry {
  int quantity = 0;  // a Quantity
  RankCorrelation correlation;
  // For the kTornadoQuantities largest correlations (defined ones only).
  std::optional<TornadoBars> tornado;
};

// Every quantity, the largest correlation magnitude first; quantities that
// did not vary come last, without a correlation.
using Sensitivity = std::vector<SensitivityEntry>;

// The rank correlation of each quantity kept in `log` with the rates, and
// the tornado bars of the largest few. Preconditions: log.keep_quantities;
// every quantity and `rates` hold the same number of values, none of them
// not a number.
Sensitivity AnalyseSensitivity(const RealisationLog& log,
                               std::span<const float> rates);

struct Precision {
  RateFigures rates;  // P90, P50, P10 of all rates, with their intervals
  double precision = kDefaultPrecision;  // the half-width asked of P50
  // Realisations that would bring P50's half-width to `precision` (an
  // estimate); none without a P50 interval.
  std::optional<double> realisations_needed;
  // The running figures after 100, 200, 500, ... realisations.
  std::vector<RateFigures> trace;
  // The interval of each reported yearly mean (its spread scaled by the
  // deduction where the report reduced the mean); none for one
  // realisation.
  std::vector<std::optional<MeanInterval>> years;
};

// Preconditions: rates not empty, none not a number; figures of the same
// run, whose project deducted `deduct`.
Precision AnalysePrecision(std::span<const float> rates,
                           const ReportFigures& figures, float deduct,
                           double precision);

// Half the distance between the ends of a figure's interval; none without
// an interval.
std::optional<double> HalfWidth(const QuantileFigure& figure);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_RUN_ANALYSIS_H_
