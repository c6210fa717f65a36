// The report as one self-contained HTML page: the heading of the run, the
// well field, the yearly cash flow as a fan chart, the histogram of the rates
// of return with its exceedance curve and the P90, P50 and P10 rates, and,
// when the run computed them, the sensitivity of the rate of return to each
// uncertain quantity (a tornado chart) and the Monte Carlo precision of the
// three rates (a convergence chart). The report's tables follow their
// charts as HTML tables.
//
// The page needs nothing outside itself: no script, no style sheet or font
// from elsewhere, no network access. Charts are inline SVG drawn here, sized
// for a laptop's width (about 1280 pixels) and told apart in grey print by
// dash patterns, markers and hatching as well as colour. Report figures carry
// the report's decimals and rounding (two for cash flow, three for rates, one
// for MW and t/h), so they read as in the text report. Data that cannot be
// drawn (one realisation, all rates equal, spreads that are not numbers, an
// empty sensitivity or precision part) gives a note in place of the chart;
// no attribute of the page ever holds a number that is not finite.
#ifndef KESTRUNE_OUTPUTS_HTML_REPORT_H_
#define KESTRUNE_OUTPUTS_HTML_REPORT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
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

// Size of every chart's drawing, in pixels (the page scales it down on a
// narrower window), and the plot area inside it; the tornado chart's height
// grows with its rows and its plot starts further right, after the names.
inline constexpr double kChartWidth = 960;
inline constexpr double kChartHeight = 400;
inline constexpr double kPlotLeft = 80;
inline constexpr double kPlotRight = 880;
inline constexpr double kPlotTop = 56;
inline constexpr double kPlotBottom = 340;
// At most this many quantities get tornado bars.
inline constexpr int kTornadoRows = 8;

// The charts, each an <svg> element, or a <p class="note"> saying why there
// is no chart; the cash-flow chart of a run without spreads is drawn
// without its band and followed by a note saying so. Exposed for tests;
// WriteHtmlReport places them on the page.
std::string CashFlowChart(const PageData& data);
std::string RateHistogramChart(const PageData& data);
std::string TornadoChart(const PageData& data);
std::string ConvergenceChart(const PageData& data);

// The plain sentence on the precision of P50, e.g. "P50 is known to
// ±0.00083 (95 %); about 40,000 realisations would reach ±0.0005."
std::string PrecisionSentence(const PageData& data);

// One line of plain ASCII for a console: the sample P50 with its 95 %
// interval, then the sentence above with "+/-" for the plus-minus sign.
// Empty without a precision part.
std::string PrecisionLine(const PageData& data);

// Writes the whole page (UTF-8) to `out`.
void WriteHtmlReport(const PageData& data, std::ostream& out);
std::string HtmlReport(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_HTML_REPORT_H_
