/*
 * Draws the histogram of the rates of return as an SVG, or returns a note when the data cannot
 * support one. RateHistogramChart first asks HistogramNote for a reason not to draw, and only when
 * there is none does it build the legend, the rate axis, the labels above the plot and the frame.
 * The frame's top is set only after the labels are laid out, because the plot top depends on how
 * many label rows they need. The bars use a count axis, while the exceedance curve and the
 * quantile dots share a second axis from 0 to 1; both map onto the same frame. MarkedRates
 * supplies the P90, P50 and P10 that RateTicks, RateLabels and DrawRateMarks each skip when not
 * finite.
 */
#include "outputs/page/charts/rate_histogram_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// The probability of exceeding each of P90, P50 and P10.
constexpr double kThresholds[3] = {0.9, 0.5, 0.1};

// The headline rates: the sample P90, P50 and P10.
std::array<double, 3> MarkedRates(const PageData& data) {
  // Reads indices 0 to 2, so data.rates needs at least three entries, in the order of
  // kQuantileNames and kThresholds.
  return {data.rates[0].value, data.rates[1].value, data.rates[2].value};
}

// Why the histogram cannot be drawn; nothing when it can.
std::optional<std::string> HistogramNote(const PageData& data) {
  const std::vector<RateClass>& classes = data.rate_classes;
  // The checks run in this order, so an empty class list is reported before anything else, and the
  // later classes.front() calls only run on a non-empty list.
  if (classes.empty()) {
    return ChartNote(
        "The report's histogram needs a rate of return for every "
        "realisation; " +
        FormatCount(data.no_rate.count) + " of " +
        FormatCount(data.realisations) + " have none.");
  }
  if (data.realisations < 2) {
    return ChartNote("A single realisation has one rate of return, " +
                     ReportNumber(classes.front().midpoint, 3) +
                     "; a histogram needs at least two realisations.");
  }
  // Finiteness is checked before the width test below: !(NaN > 0) is true, so a NaN width would
  // otherwise get the "same rate of return" note.
  bool finite = std::isfinite(data.class_width);
  for (const RateClass& c : classes) {
    finite = finite && std::isfinite(c.midpoint) && std::isfinite(c.exceedance);
  }
  if (!finite) {
    return ChartNote(
        "The rates of return are not all finite numbers; the histogram cannot "
        "be drawn.");
  }
  // Written as a negation so that a negative width lands here too, not only a width of exactly 0.
  if (!(data.class_width > 0)) {
    return ChartNote("All " + FormatCount(data.realisations) +
                     " realisations have the same rate of return, " +
                     ReportNumber(classes.front().midpoint, 3) +
                     ", so there is no spread to draw.");
  }
  return std::nullopt;
}

// The rate axis: the classes' full width and every finite marked rate.
Ticks RateTicks(const PageData& data) {
  // Each class spans its midpoint ± w/2. Taking front and back as the ends relies on the classes
  // being in ascending order of midpoint.
  double w = data.class_width;
  double lo = data.rate_classes.front().midpoint - w / 2;
  double hi = data.rate_classes.back().midpoint + w / 2;
  // Widening the range to the marked rates keeps a quantile that lies outside the classes on the
  // plot.
  for (double p : MarkedRates(data)) {
    if (std::isfinite(p)) {
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
  }
  return NiceTicks(lo, hi, 10);
}

// "P90 0.0962" and the like over each finite marked rate.
std::vector<TopLabel> RateLabels(const PageData& data, const LinearScale& x) {
  std::array<double, 3> marked = MarkedRates(data);
  std::vector<TopLabel> labels;
  for (int q = 0; q < 3; ++q) {
    if (!std::isfinite(marked[q])) continue;
    labels.push_back({x(marked[q]), std::string(kQuantileNames[q]) + " " +
                                        FormatFixed(marked[q], 4)});
  }
  return labels;
}

void DrawBars(Svg& svg, const PageData& data, const LinearScale& x,
              const LinearScale& y) {
  double w = data.class_width;
  for (const RateClass& c : data.rate_classes) {
    // A class with no realisations draws no rectangle at all, rather than one of zero height.
    if (c.count <= 0) continue;
    double x0 = x(c.midpoint - w / 2), x1 = x(c.midpoint + w / 2);
    // y runs upward, so y(count) is the bar's top and y(0) - y(count) its height. For example, a
    // count of 8 on a 0..8 axis gives a top of 56 and a height of 340 - 56 = 284.
    svg.Rect(x0, y(c.count), x1 - x0, y(0) - y(c.count), "bar");
  }
}

// The share of rates above each class's upper bound, drawn at that bound,
// from a share of 1 at the lowest class's lower bound: the sample
// quantiles lie on this curve (within a class's interpolation).
void DrawExceedance(Svg& svg, const std::vector<RateClass>& classes,
                    double width, const LinearScale& x, const LinearScale& py) {
  PathBuilder curve;
  // The curve starts at a share of 1 at the lowest class's lower bound, since no rate lies below
  // it.
  curve.MoveTo(x(classes.front().midpoint - width / 2), py(1));
  for (const RateClass& c : classes) {
    curve.LineTo(x(c.midpoint + width / 2), py(c.exceedance));
  }
  svg.Path(curve, "exceedance");
  for (const RateClass& c : classes) {
    DrawMarker(svg, Marker::kSquare, x(c.midpoint + width / 2),
               py(c.exceedance), "exc-dot");
  }
}

// A line across the plot at each finite marked rate, with a dot where it
// meets its probability of exceeding.
void DrawRateMarks(Svg& svg, const PageData& data, const Frame& f,
                   const LinearScale& x, const LinearScale& py) {
  std::array<double, 3> marked = MarkedRates(data);
  for (int q = 0; q < 3; ++q) {
    if (!std::isfinite(marked[q])) continue;
    double px = x(marked[q]);
    svg.Line(px, f.top, px, f.bottom,
             "p-line p-" + std::string(kQuantileNames[q]));
    // The dot sits at the threshold probability itself, not at the curve's value at this rate.
    svg.Circle(px, py(kThresholds[q]), 4, "p-dot");
  }
}

}  // namespace

std::string RateHistogramChart(const PageData& data) {
  if (std::optional<std::string> note = HistogramNote(data)) return *note;
  const std::vector<RateClass>& classes = data.rate_classes;
  int32_t most = 0;
  // most is the tallest bar, and it sets the top of the count axis.
  for (const RateClass& c : classes) most = std::max(most, c.count);

  Svg svg("chart-rate-histogram", kChartWidth, kChartHeight,
          "Histogram of the rates of return with the probability of "
          "exceeding each rate");
  double legend_baseline =
      DrawLegend(svg, {AreaItem("realisations per class", "bar"),
                       LineItem("probability of exceeding", "exceedance",
                                Marker::kSquare, "exc-dot"),
                       LineItem("P90, P50, P10 (sample quantiles)", "p-line")});

  Frame f;
  Ticks xt = RateTicks(data);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  // This needs only x, which uses f.left and f.right, so it can run before f.top is known.
  TopLabels labels = LayOutTopLabels(RateLabels(data, x), f);
  f.top = PlotTop(legend_baseline, labels.row_count);

  // Taking the maximum with 1 keeps the count axis from collapsing to 0..0 when every count is 0.
  Ticks yt = WholeTicks(0, std::max(most, 1), 6);
  LinearScale y{0, yt.values.back(), f.bottom, f.top};
  Ticks pt = NiceTicks(0, 1, 6);
  // py spans exactly 0 to 1 rather than pt's tick ends, so the shares map onto the full plot
  // height.
  LinearScale py{0, 1, f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "rate of return, fraction per year");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "realisations per class");
  YAxis(svg, f, false, pt.Positions(py), pt.Labels(),
        "probability of exceeding");

  DrawBars(svg, data, x, y);
  DrawExceedance(svg, classes, data.class_width, x, py);
  DrawRateMarks(svg, data, f, x, py);
  DrawTopLabels(svg, labels, f);
  return svg.Finish();
}

}  // namespace kestrune
