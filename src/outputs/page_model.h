// What the report page shows of a run, as plain figures: the heading, the
// well field, the yearly cash flow, the histogram of the rates of return
// and the three reported rates, and the optional sensitivity and precision
// parts. The page and its charts read nothing else; page_data.h fills it
// from a run's results, and tests fill it by hand.
#ifndef KESTRUNE_OUTPUTS_PAGE_MODEL_H_
#define KESTRUNE_OUTPUTS_PAGE_MODEL_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {

// The well field as sized once for the run.
struct WellFieldData {
  int32_t production_wells = 0;
  float total_mw = 0;  // MW of all production wells
  float brine = 0;     // t/h of brine they bring up
  int32_t reinjection_wells = 0;
  float reinjection_capacity = 0;  // t/h the reinjection wells take
};

// One cash-flow year (million USD).
struct YearData {
  float mean_before_deduction = 0;  // mean over the realisations
  float mean = 0;    // as reported: reduced by `deduct` when positive
  float spread = 0;  // sample standard deviation; not a number for one
                     // realisation
};

// One class of the histogram of the rates of return.
struct RateClass {
  float midpoint = 0;
  int32_t count = 0;
  float exceedance = 0;  // share of the realisations above the class
};

// A 95 % interval of a figure.
struct Interval {
  double lower = 0;
  double upper = 0;
};

// A quantile of the realisations' rates of return and its 95 % interval
// (absent when the realisations are too few to give one).
struct QuantileData {
  double value = 0;
  std::optional<Interval> interval;
};

// Figures that come in threes are in the order P90, P50, P10.
using ThreeQuantiles = std::array<QuantileData, 3>;
inline constexpr const char* kQuantileNames[3] = {"P90", "P50", "P10"};

// The P90 and P10 rates of return of the realisations whose draw of one
// quantity lies in its lowest tenth, and of those in its highest tenth.
struct TenthGroups {
  float low_p90 = 0, low_p10 = 0;
  float high_p90 = 0, high_p10 = 0;
};

// How one uncertain quantity moves the rate of return.
struct SensitivityRow {
  std::string name;  // as the sensitivity figures name it
  std::string unit;  // may be empty
  // Rank correlation with the rate of return; absent when the quantity did
  // not vary (a constant).
  std::optional<double> correlation;
  // Absent for a constant, or for a quantity outside the largest few.
  std::optional<TenthGroups> groups;
};

// The running quantiles after the first `realisations` realisations.
struct Checkpoint {
  int64_t realisations = 0;
  ThreeQuantiles quantiles;
};

// The Monte Carlo precision of the three rates of return.
struct PrecisionData {
  // How the sample quantile is taken (for example "the k-th smallest rate,
  // k = ceil(n p)"), shown beside the table; may be empty.
  std::string quantile_rule;
  ThreeQuantiles quantiles;  // over all realisations
  double target = 0.001;     // the half-width asked for
  // Half-width of the P50 interval that the realisations estimate starts
  // from; absent when P50 has no interval.
  std::optional<double> p50_half_width;
  // Realisations that would bring that half-width down to `target`, by the
  // 1/sqrt(n) law; absent when there is no interval to start from.
  std::optional<int64_t> realisations_needed;
  std::vector<Checkpoint> trace;  // ascending in realisations
};

// Everything the page shows. The caller fills it from the run.
struct PageData {
  // Heading.
  std::string project_file;
  int32_t seed = 0;
  int32_t realisations = 0;
  int32_t classes = 0;  // histogram classes asked for
  std::string version;  // of the program

  WellFieldData wells;

  // Years 1..nyear, and the summary of the last realisation.
  float deduct = 0;
  std::vector<YearData> years;
  int32_t commissioning_year = 0;
  int32_t first_makeup_year = 0;
  int32_t second_makeup_year = 0;
  int32_t makeup_wells = 0;

  // Histogram of the rates of return and the three reported rates.
  float class_width = 0;
  std::vector<RateClass> rate_classes;
  float p90 = 0, p50 = 0, p10 = 0;

  // Optional parts: absent when the run did not compute them.
  std::optional<std::vector<SensitivityRow>> sensitivity;
  std::optional<PrecisionData> precision;
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_MODEL_H_
