// The figures an investment decision is made on, over a run's
// realisations: net present value at a discount rate, the levelised cost
// of electricity, the payback points, the odds of missing a hurdle rate and
// of losing money, and the mean of the worst tenth (expected shortfall).
// Each realisation's own figures come from economics/decision_metrics.h;
// here they are pooled, with their Monte Carlo error.
//
// P90, P50 and P10 of every figure are, as for the rate of return, the
// values exceeded with 90 %, 50 % and 10 % probability: the sample 10 %,
// 50 % and 90 % quantiles (for a cost or a payback, where less is better,
// P90 is therefore the favourable end). A payback that never comes counts
// as later than any year; a realisation without a rate of return counts as
// below any hurdle, and its NPV counts as it is.
#ifndef KESTRUNE_ANALYSIS_DECISION_H_
#define KESTRUNE_ANALYSIS_DECISION_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/precision.h"
#include "analysis/proportion.h"
#include "analysis/sensitivity.h"
#include "results/statistics.h"

namespace kestrune {

// Equal classes over the finite values of a figure, for a histogram.
struct FigureHistogram {
  double lower = 0;  // the first class's lower bound
  double width = 0;  // 0 when every finite value is the same
  std::vector<int64_t> counts;
  int64_t not_finite = 0;  // values left out: never, or not a number
};

// Equal classes over the finite values (the largest in the last class).
FigureHistogram BuildFigureHistogram(std::span<const double> values,
                                     int32_t classes);

// One figure of the realisations.
struct FigureSummary {
  int64_t counted = 0;  // realisations with a value (not a number left out)
  // The mean of the finite values and how many they are.
  double mean = 0;
  int64_t finite = 0;
  RateFigures quantiles;  // P90, P50, P10 of the counted values
  FigureHistogram histogram;
  Sensitivity sensitivity;  // its drivers, when the run kept them
};

// A year's cumulative net cash flow over the realisations (a realisation
// whose project has ended keeps its last total): its 10 %, 50 % and 90 %
// quantiles, million USD.
struct CumulativeYear {
  double p10 = 0;  // the 10 % quantile, the low side of the fan
  double p50 = 0;
  double p90 = 0;  // the 90 % quantile
};

struct DecisionFigures {
  double discount_rate = 0.1;
  double hurdle = 0.1;
  FigureSummary npv;                 // million USD at the discount rate
  FigureSummary levelised_cost;      // USD per kWh at the discount rate
  FigureSummary payback;             // years from the start
  FigureSummary discounted_payback;  // years from the start
  Proportion never_paid_back;        // payback never comes
  Proportion never_discounted_paid_back;
  Proportion below_hurdle;    // rate of return below the hurdle
  Proportion npv_below_zero;  // NPV at the discount rate below 0
  // The mean rate of return and the mean NPV of the worst tenth of the
  // realisations (the ceil(n / 10) lowest); no rate shortfall when a
  // realisation of that tenth has no rate of return.
  std::optional<double> rate_shortfall;
  double npv_shortfall = 0;
  double mean_energy_mwh = 0;              // sold over a realisation's years
  std::vector<CumulativeYear> cumulative;  // years 1..longest
};

struct DecisionSettings {
  double discount_rate = 0.1;
  double hurdle = 0.1;
  int32_t classes = 20;  // of each figure's histogram
};

// The figures of `log`'s kept decision figures (log.keep_metrics), the
// rates of return `rates` (a realisation without one at minus infinity),
// the cash flows `tables` (one per well field, `sizes` realisations each)
// of `longest_year` years, with the sensitivity to `drivers` (none when
// empty). Over several fields the quantiles' and shares' intervals treat
// the fields as clusters (pooled.h). Preconditions: the log holds as many
// realisations as `rates`, at least one, as many as `sizes` adds up to.
DecisionFigures AnalyseDecision(const RealisationLog& log,
                                std::span<const float> rates,
                                std::span<const RealisationTable> tables,
                                std::span<const std::size_t> sizes,
                                int32_t longest_year,
                                std::span<const SensitivityInput> drivers,
                                const DecisionSettings& settings);

// The mean of the ceil(n / 10) lowest of `values` (minus infinity when one
// of them is). Precondition: values is not empty, none not a number.
double WorstTenthMean(std::span<const double> values);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_DECISION_H_
