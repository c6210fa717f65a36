// What the comparison page shows of a comparison of alternatives, as plain
// figures: the heading of the comparison, each alternative's well field
// and headline figures with its exceedance curve of the rate of return,
// and each alternative set against the first (paired or not, the figures
// of the difference, the histogram of the paired differences, the inputs
// that differ). The page and its charts read nothing else;
// comparison_page_data.h fills it from a comparison's results, and tests
// fill it by hand.
#ifndef KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_MODEL_H_
#define KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_MODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outputs/page/page_model.h"

namespace kestrune {

// The decision figures of one alternative, when the metrics were computed.
struct AlternativeDecision {
  QuantileData npv_p50;  // million USD at the discount rate
  ShareData npv_below_zero;
  // Absent when no realisation sold energy.
  std::optional<QuantileData> levelised_cost_p50;  // USD per kWh
  QuantileData payback_p50;  // years from the start; may be never
  ShareData below_hurdle;
};

// One alternative's run, as its column and its curve show it.
struct AlternativeData {
  std::string name;
  std::string project_file;
  int64_t realisations = 0;  // over every well field
  // The production wells and their output: the one field's, or the least
  // and the most over the fields.
  int32_t fewest_wells = 0;
  int32_t most_wells = 0;
  float least_mw = 0;
  float most_mw = 0;
  // False when a rate is not a number: no quantiles then.
  bool ranked = true;
  ThreeQuantiles rates;  // P90, P50, P10 of the rate of return
  ShareData no_rate;     // realisations without a rate of return
  // The exceedance curve of its rates of return (at most a few hundred
  // points; analysis/exceedance.h).
  std::vector<ExceedancePoint> rate_exceedance;
  std::optional<AlternativeDecision> decision;
};

// A figure of an alternative B against the first, A (study/comparison.h).
struct DifferenceData {
  bool paired = false;
  int64_t counted = 0;  // paired: realisations with a difference
  // Paired: the mean of the differences B - A; not paired: the difference
  // of the means. Each with its 95 % interval when there is one.
  double mean = 0;
  std::optional<Interval> mean_interval;
  // Paired: P90, P50, P10 of the differences, and the share of the
  // realisations in which B does better.
  ThreeQuantiles quantiles;
  std::optional<ShareData> better;
  // Not paired: P50 of B less P50 of A, and its 95 % half-width.
  std::optional<double> p50_difference;
  std::optional<double> p50_half_width;
};

// One alternative set against the first.
struct ComparisonData {
  std::string name;  // of the alternative; the first's is the page's
  bool paired = false;
  std::string pairing;  // "paired (common random numbers)", "not paired,
                        // because ..."
  DifferenceData rate;
  std::optional<DifferenceData> npv;  // when the metrics were computed
  // Paired: the histogram of the differences of each realisation.
  FigureClasses rate_histogram;
  std::optional<FigureClasses> npv_histogram;
};

// An input in which an alternative differs from the first.
struct InputDifference {
  std::string alternative;
  std::string quantity;  // its name
  std::string unit;
  std::string first;  // the first alternative's value, as a file holds it
  std::string value;  // this alternative's
};

struct ComparisonPageData {
  std::string version;  // of the program
  int32_t seed = 0;
  int32_t fields = 1;  // well fields of every alternative
  // When the metrics were computed.
  std::optional<double> discount_rate;
  double hurdle = 0.1;
  std::vector<AlternativeData> alternatives;  // the first first
  std::vector<ComparisonData> comparisons;    // [i]: alternative i + 1
  std::vector<InputDifference> inputs;        // in alternative order
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_MODEL_H_
