/*
 * Draws the histogram of one figure's paired differences as an SVG chart, or returns a note when
 * it cannot be drawn. DifferenceHistogramChart first asks DifferenceNote for a reason not to draw,
 * and only then relies on the classes having a positive count, finite bounds and a spread. The
 * horizontal axis covers the classes and every finite mark, so 0, the mean, its interval and the
 * quantiles always fall on the plot. Top labels are laid out before the plot's top is fixed,
 * because their row count decides where that top goes. The band is drawn first, then the bars,
 * then the lines and labels, so the band sits behind the bars and the lines over them.
 */
#include "outputs/page/charts/difference_histogram_chart.h"

#include <algorithm>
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

// A missing interval counts as not finite, so every later use can take both ends directly once
// this holds.
bool Finite(const std::optional<Interval>& i) {
  return i && std::isfinite(i->lower) && std::isfinite(i->upper);
}

// Why the histogram cannot be drawn; nothing when it can.
std::optional<std::string> DifferenceNote(const DifferenceChart& chart) {
  // Both pointers are dereferenced before any check, so the caller must set them.
  const DifferenceData& d = *chart.difference;
  const FigureClasses& c = *chart.classes;
  if (!d.paired) {
    return ChartNote(
        "The alternatives are not paired, so their realisations have no "
        "differences one by one to draw.");
  }
  // A sum of zero also covers an empty counts vector, such as a default FigureClasses.
  int64_t counted = 0;
  for (int64_t n : c.counts) counted += n;
  if (counted == 0) {
    return ChartNote("No realisation has a finite difference of the " +
                     chart.figure + ", so there is no histogram to draw.");
  }
  // Checked after the count, so an empty histogram gets its own note rather than this one.
  if (!std::isfinite(c.lower) || !std::isfinite(c.width)) {
    return ChartNote("The differences of the " + chart.figure +
                     " are not all finite numbers; the histogram cannot be "
                     "drawn.");
  }
  // A width of zero or less means every difference fell on one value, so lower is reported as that
  // value: lower 0.0125 and width 0 over one class of 100 gives "All 100 differences ... are
  // +0.0125".
  if (!(c.width > 0)) {
    return ChartNote("All " + FormatCount(counted) + " differences of the " +
                     chart.figure + " are " +
                     SignedNumber(c.lower, chart.decimals) +
                     ", so there is no spread to draw.");
  }
  return std::nullopt;
}

// The marks: 0, the mean and its interval, the finite quantiles.
std::vector<double> Marks(const DifferenceData& d) {
  // 0 is always a mark, so the no-difference line always lies inside the axis; values that are not
  // finite may enter here and are filtered by the caller.
  std::vector<double> marks = {0, d.mean};
  if (Finite(d.mean_interval)) {
    marks.push_back(d.mean_interval->lower);
    marks.push_back(d.mean_interval->upper);
  }
  for (const QuantileData& q : d.quantiles) marks.push_back(q.value);
  return marks;
}

Ticks DifferenceTicks(const DifferenceChart& chart) {
  const FigureClasses& c = *chart.classes;
  double lo = c.lower;
  // The upper edge of the last class: lower 0.01, width 0.005 and four classes give 0.03.
  double hi = c.lower + c.width * static_cast<double>(c.counts.size());
  for (double v : Marks(*chart.difference)) {
    if (std::isfinite(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // The horizontal scale later runs from the first to the last of these ticks.
  return NiceTicks(lo, hi, 10);
}

// "P50 +0.0112" over each finite quantile, "mean +0.0105" over the mean.
std::vector<TopLabel> Labels(const DifferenceChart& chart,
                             const LinearScale& x) {
  const DifferenceData& d = *chart.difference;
  std::vector<TopLabel> labels;
  for (int q = 0; q < 3; ++q) {
    const double v = d.quantiles[q].value;
    if (!std::isfinite(v)) continue;
    labels.push_back({x(v), std::string(kQuantileNames[q]) + " " +
                                SignedNumber(v, chart.decimals)});
  }
  if (std::isfinite(d.mean)) {
    labels.push_back(
        {x(d.mean), "mean " + SignedNumber(d.mean, chart.decimals)});
  }
  return labels;
}

void DrawBars(Svg& svg, const FigureClasses& c, const LinearScale& x,
              const LinearScale& y) {
  for (size_t j = 0; j < c.counts.size(); ++j) {
    // Empty classes draw nothing, which leaves a gap on the zero baseline.
    if (c.counts[j] <= 0) continue;
    const double x0 = x(c.lower + c.width * static_cast<double>(j));
    const double x1 = x(c.lower + c.width * static_cast<double>(j + 1));
    const double count = static_cast<double>(c.counts[j]);
    // The scale puts 0 at the frame's bottom and higher counts further up, so y(0) - y(count) is
    // the bar's positive height and y(count) its top edge.
    svg.Rect(x0, y(count), x1 - x0, y(0) - y(count), "bar");
  }
}

// The mean's interval as a band behind the bars.
void DrawBand(Svg& svg, const DifferenceData& d, const Frame& f,
              const LinearScale& x) {
  // The band needs both a finite mean and a finite interval.
  if (!std::isfinite(d.mean) || !Finite(d.mean_interval)) return;
  const double x0 = x(d.mean_interval->lower);
  svg.Rect(x0, f.top, x(d.mean_interval->upper) - x0, f.bottom - f.top,
           "pooled-band");
}

// 0, the quantiles and the mean over the bars.
void DrawMarks(Svg& svg, const DifferenceData& d, const Frame& f,
               const LinearScale& x) {
  svg.Line(x(0), f.top, x(0), f.bottom, "zero");
  for (int q = 0; q < 3; ++q) {
    const double v = d.quantiles[q].value;
    if (!std::isfinite(v)) continue;
    // The second class names the quantile, such as "p-P10", so each line can be picked out on its
    // own.
    svg.Line(x(v), f.top, x(v), f.bottom,
             "p-line p-" + std::string(kQuantileNames[q]));
  }
  if (std::isfinite(d.mean)) {
    svg.Line(x(d.mean), f.top, x(d.mean), f.bottom, "mean-line");
  }
}

}  // namespace

std::string DifferenceHistogramChart(const DifferenceChart& chart) {
  if (std::optional<std::string> note = DifferenceNote(chart)) return *note;
  const FigureClasses& c = *chart.classes;
  const DifferenceData& d = *chart.difference;
  // The counts are not empty here, because DifferenceNote has found a positive total.
  const int64_t most = *std::max_element(c.counts.begin(), c.counts.end());

  Svg svg(chart.id, kChartWidth, kChartHeight,
          "Histogram of the differences of the " + chart.figure +
              " realisation by realisation, with their mean and its "
              "interval, their P90, P50 and P10, and 0 marked");
  std::vector<LegendItem> legend = {AreaItem("realisations per class", "bar"),
                                    LineItem("mean difference", "mean-line")};
  if (Finite(d.mean_interval)) {
    legend.push_back(AreaItem("its 95 % interval", "pooled-band"));
  }
  legend.push_back(LineItem("P90, P50, P10 of the differences", "p-line"));
  legend.push_back(LineItem("no difference", "zero"));
  const double legend_baseline = DrawLegend(svg, legend);

  Frame f;
  const Ticks xt = DifferenceTicks(chart);
  const LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  // Only the scale's left and right are used by the labels, so they can be placed before the
  // frame's top is set.
  const TopLabels labels = LayOutTopLabels(Labels(chart, x), f);
  f.top = PlotTop(legend_baseline, labels.row_count);
  // At least 1 keeps the count axis from collapsing to a single tick.
  const Ticks yt =
      WholeTicks(0, static_cast<double>(std::max<int64_t>(most, 1)), 6);
  const LinearScale y{0, yt.values.back(), f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(), chart.axis_title);
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "realisations per class");
  // This order layers the band behind the bars and the marks over them.
  DrawBand(svg, d, f, x);
  DrawBars(svg, c, x, y);
  DrawMarks(svg, d, f, x);
  DrawTopLabels(svg, labels, f);
  return svg.Finish();
}

}  // namespace kestrune
