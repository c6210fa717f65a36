// What the report page shows of a run, as plain figures: the heading, the
// well field, the yearly cash flow, the headline rates of return, the text
// report's histogram and its three interpolated rates, and the optional
// sensitivity, precision and decision parts. The page and its charts read
// nothing else; page_data.h fills it from a run's results, and tests fill it by
// hand.
#ifndef KESTRUNE_OUTPUTS_PAGE_PAGE_MODEL_H_
#define KESTRUNE_OUTPUTS_PAGE_PAGE_MODEL_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outputs/text/impossible_draws.h"

namespace kestrune {

// The well field as sized once for the run.
struct WellFieldData {
  int32_t production_wells = 0;
  float total_mw = 0;  // MW of all production wells
  float brine = 0;     // t/h of brine they bring up
  int32_t reinjection_wells = 0;
  float reinjection_capacity = 0;  // t/h the reinjection wells take
};

// A 95 % interval of a figure.
struct Interval {
  double lower = 0;
  double upper = 0;
};

// One cash-flow year (million USD), figured exactly.
struct YearData {
  double mean_before_deduction = 0;  // mean over the realisations
  double mean = 0;    // as reported: reduced by `deduct` when positive
  double spread = 0;  // sample standard deviation; not a number for one
                      // realisation
  std::optional<Interval> interval;  // of `mean`
  // The text report's own single-precision figures of the year, when the
  // report shows it.
  std::optional<float> report_mean;
  std::optional<float> report_spread;
};

// One class of the histogram of the rates of return.
struct RateClass {
  float midpoint = 0;
  int32_t count = 0;
  float exceedance = 0;  // share of the realisations above the class
};

// A quantile of the realisations' rates of return and its 95 % interval
// (absent when the realisations are too few to give one). A value of minus
// infinity is below any rate (a realisation without one).
struct QuantileData {
  double value = 0;
  std::optional<Interval> interval;
};

// A share of the realisations with its 95 % interval.
struct ShareData {
  int64_t count = 0;
  double share = 0;
  double lower = 0;
  double upper = 1;
};

// A year of the schedule over the realisations: its median, and the
// range from its 10 % to its 90 % quantile.
struct YearRange {
  int32_t median = 0;
  int32_t low = 0;
  int32_t high = 0;
};

// Figures that come in threes are in the order P90, P50, P10.
using ThreeQuantiles = std::array<QuantileData, 3>;
inline constexpr const char* kQuantileNames[3] = {"P90", "P50", "P10"};

// The sample P50 of the rate of return among the realisations whose draw
// of one input lies in its lowest tenth, and among those in its highest
// tenth, with the counts of those realisations.
struct TenthGroups {
  int64_t low_count = 0;
  QuantileData low_p50;
  int64_t high_count = 0;
  QuantileData high_p50;
  double swing() const { return high_p50.value - low_p50.value; }
};

// How one input moves the rate of return (or another figure of a
// realisation: the groups' P50 are then that figure's).
struct SensitivityRow {
  std::string name;  // e.g. "Power plant (construction time and cost)"
  std::string high;  // what a high draw means, e.g. "longer and dearer"
  // Rank correlation with the figure; absent when the input did not vary
  // (a constant).
  std::optional<double> correlation;
  // Absent for a constant.
  std::optional<TenthGroups> groups;
};

// The running quantiles after the first `realisations` realisations (of
// the first `fields` well fields in a study over several; 0 in a run of
// one).
struct Checkpoint {
  int64_t realisations = 0;
  ThreeQuantiles quantiles;
  int64_t fields = 0;
};

// The Monte Carlo precision of the three rates of return.
struct PrecisionData {
  // The sentence on P50's precision, in words (see precision_text.h).
  std::string sentence;
  std::vector<Checkpoint> trace;  // ascending in realisations
};

// Equal classes over the finite values of a figure of the realisations.
struct FigureClasses {
  double lower = 0;  // the first class's lower bound
  double width = 0;  // 0 when every finite value is the same
  std::vector<int64_t> counts;
  int64_t not_finite = 0;  // values left out: never, or not a number
};

// One figure of the realisations (NPV, levelised cost, a payback). Its
// quantiles may be plus infinity: a payback that never comes.
struct FigureData {
  int64_t counted = 0;  // realisations with a value (not a number left out)
  int64_t finite = 0;
  double mean = 0;  // of the finite values
  ThreeQuantiles quantiles;
  FigureClasses classes;
  // What drives the figure; empty when the run kept no drivers.
  std::vector<SensitivityRow> sensitivity;
};

// A point of an exceedance curve: a finite value of the figure and, of the
// realisations counted, the share whose figure lies at or above it and the
// share above it. The curve steps down from the first share to the second
// at `value`.
struct ExceedancePoint {
  double value = 0;
  double at_or_above = 0;
  double above = 0;
};

// A year's cumulative net cash flow over the realisations (million USD):
// its 10 % quantile, median and 90 % quantile.
struct CumulativeRange {
  double low = 0;
  double median = 0;
  double high = 0;
};

// The figures an investment decision is made on. All money is of the day
// (nominal).
struct DecisionData {
  double discount_rate = 0.1;
  double hurdle = 0.1;
  FigureData npv;             // million USD at the discount rate
  FigureData levelised_cost;  // USD per kWh at the discount rate
  FigureData payback;         // years from the start
  FigureData discounted_payback;
  ShareData never_paid_back;
  ShareData never_discounted_paid_back;
  ShareData below_hurdle;    // rate of return below the hurdle
  ShareData npv_below_zero;  // NPV below 0
  // The mean rate of return and NPV of the worst tenth of the
  // realisations; no rate when one of them has none.
  std::optional<double> rate_shortfall;
  double npv_shortfall = 0;
  // The share of the realisations whose NPV exceeds each value, in
  // ascending order of value; at most a few hundred points of the sorted
  // sample (see analysis/exceedance.h).
  std::vector<ExceedancePoint> npv_exceedance;
  std::vector<CumulativeRange> cumulative;  // years 1..longest
  // The electricity price's mean (the project's middle value, before
  // escalation), USD per kWh.
  double price_mean = 0;
};

// One quantity of the project as the run used it.
struct InputRow {
  std::string name;     // as --set and `describe` name it
  std::string meaning;  // what it is, in a sentence
  std::string unit;     // of the value as the file gives it
  std::string value;    // as the file would hold it ("0.05 0.07 0.09")
  // The value the project file holds, when the command line changed it
  // (--set, --deterministic).
  std::optional<std::string> was;
};

// The quantities of one group ("field", "drilling", ...), in table order.
struct InputGroup {
  std::string name;
  std::vector<InputRow> rows;
};

// What the run was given: the project file's title line and every
// quantity's value, grouped as a person reads a project.
struct InputsData {
  std::string title;
  std::vector<InputGroup> groups;
};

// One well field of a study over several, with the figures of its own
// realisations.
struct FieldData {
  int32_t field = 0;  // 1..K
  int32_t seed = 0;   // runs the field again alone
  int32_t production_wells = 0;
  float output_mw = 0;  // of its production wells
  float brine = 0;      // t/h they bring up
  int32_t reinjection_wells = 0;
  int64_t realisations = 0;
  // Its own P50 of the rate of return, with the order-statistic interval
  // of its realisations (within the field).
  QuantileData p50;
  // Its rates of return at the 1 %, 2 %, ..., 99 % levels (sample
  // quantiles); minus infinity is below any rate.
  std::array<double, 99> percentiles{};
};

// How the variance of a figure over the realisations splits between the
// well fields and within them (analysis/clustered.h, VarianceSplit).
struct VarianceShare {
  double share = 0;  // between the fields, of the whole
  double ratio = 0;  // the plain share of the sums of squares
  double design_effect = 1;
};

// A study over two or more well fields: the page's figures then pool every
// field's realisations, with intervals that treat the fields as
// independent clusters.
struct FieldsData {
  std::vector<FieldData> rows;  // in field order
  int32_t realisations_per_field = 0;
  // The exceedance curve of the rates of return of all realisations
  // pooled (at most a few hundred points; analysis/exceedance.h).
  std::vector<ExceedancePoint> pooled_rates;
  // Absent when the split cannot be told (a rate that is not finite, all
  // values equal, no NPV).
  std::optional<VarianceShare> rate_split;
  std::optional<VarianceShare> npv_split;
  // Fields whose stream ran into the next field's.
  std::vector<int32_t> overlapping;
};

// Everything the page shows. The caller fills it from the run.
struct PageData {
  // Heading.
  std::string project_file;
  int32_t seed = 0;
  int64_t realisations = 0;
  int32_t classes = 0;  // histogram classes asked for
  std::string version;  // of the program

  WellFieldData wells;

  // Years 1..the longest realisation's year count.
  float deduct = 0;
  std::vector<YearData> years;
  // The commissioning year over the realisations (the report's count);
  // the make-up years follow it by 7 and 15 years. Absent without a
  // schedule.
  std::optional<YearRange> commissioning;
  // The text report's summary of its last realisation, when it has one:
  // the commissioning and make-up years and the last batch's wells.
  std::optional<std::array<int32_t, 4>> last_realisation;

  // The headline rates of return: sample P90, P50, P10 with intervals.
  ThreeQuantiles rates;
  // Realisations without a rate of return (a run that kept going).
  ShareData no_rate;
  // The text report's histogram of the rates of return and its three
  // interpolated rates; empty and absent when the report has none (a
  // realisation without a rate).
  float class_width = 0;
  std::vector<RateClass> rate_classes;
  std::optional<std::array<float, 3>> report_rates;

  // Quantities some realisations drew outside their physical range.
  std::vector<ImpossibleDraw> impossible_draws;

  // Optional parts: absent when the run did not compute them.
  std::optional<std::vector<SensitivityRow>> sensitivity;
  std::optional<PrecisionData> precision;
  std::optional<DecisionData> decision;
  // Present for a run from a project file.
  std::optional<InputsData> inputs;
  // Present for a study over two or more well fields: `realisations` then
  // counts every field's, `wells` is the first field's, and the text
  // report's figures (which belong to one field) are absent.
  std::optional<FieldsData> fields;
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_PAGE_MODEL_H_
