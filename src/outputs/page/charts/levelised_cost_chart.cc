/*
 * Draws the histogram of the levelised cost, with its quantiles and the price's mean marked.
 * CostNote tests, in order, whether a chart is possible and returns the first reason it is not.
 * LevelisedCostChart draws the legend and builds the x scale from CostTicks. It lays out the top
 * labels at x positions and only then sets the plot's top from the legend and the label rows. The
 * y scale needs that top, so it is built last. Realisations without a finite cost are reported in
 * a note appended after the chart.
 */
#include "outputs/page/charts/levelised_cost_chart.h"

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

// The same four decimals are used in the notes, the top labels and the legend text.
constexpr int kCostDecimals = 4;

std::string CostText(double usd_per_kwh) {
  return FormatFixed(usd_per_kwh, kCostDecimals) + " USD per kWh";
}

// Why the histogram cannot be drawn; nothing when it can.
std::optional<std::string> CostNote(const PageData& data) {
  if (!data.decision) {
    return ChartNote("Decision figures were not computed for this run.");
  }
  const FigureData& cost = data.decision->levelised_cost;
  const FigureClasses& c = cost.classes;
  // An empty class list leads to this note as well, which guarantees max_element in
  // LevelisedCostChart has an element.
  if (cost.finite == 0 || c.counts.empty()) {
    return ChartNote(
        "No realisation has a finite levelised cost (none sold any "
        "energy), so there is no histogram to draw.");
  }
  // This comes before the finite < 2 test so that a single realisation gets its own wording.
  if (data.realisations < 2) {
    return ChartNote("A single realisation has one levelised cost, " +
                     CostText(c.lower) +
                     "; a histogram needs at least two realisations.");
  }
  if (cost.finite < 2) {
    return ChartNote("Only 1 of " + RealisationsText(data.realisations) +
                     " has a finite levelised cost, " + CostText(c.lower) +
                     "; a histogram needs at least two.");
  }
  // This runs before the width test, because a NaN width also fails width > 0 and would otherwise
  // be reported as every cost being equal.
  if (!std::isfinite(c.lower) || !std::isfinite(c.width)) {
    return ChartNote(
        "The levelised costs are not all finite numbers; the histogram "
        "cannot be drawn.");
  }
  // A width of zero or less means there is no spread. For example, classes {0.051, 0, {1000}, 0}
  // give "All 1,000 realisations have the same levelised cost".
  if (!(c.width > 0)) {
    return ChartNote("All " + FormatCount(cost.finite) +
                     " realisations have the same levelised cost, " +
                     CostText(c.lower) + ", so there is no spread to draw.");
  }
  return std::nullopt;
}

// The cost axis: every class, the finite quantiles and the price's mean.
Ticks CostTicks(const DecisionData& d) {
  const FigureClasses& c = d.levelised_cost.classes;
  double lo = c.lower;
  // The right end of the last class: 0.04 + 0.005 * 3 = 0.055 gives ticks from 0.040 to 0.056.
  double hi = c.lower + c.width * static_cast<double>(c.counts.size());
  std::vector<double> marks = {d.price_mean};
  for (const QuantileData& q : d.levelised_cost.quantiles) {
    marks.push_back(q.value);
  }
  // Values that are not finite are skipped. A finite price beyond every cost widens the axis; a
  // price of 0.08 gives 0.040 to 0.080.
  for (double v : marks) {
    if (std::isfinite(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  return NiceTicks(lo, hi, 10);
}

// "P50 0.0493" over each finite quantile and "price's mean 0.0500" over
// the price.
std::vector<TopLabel> CostLabels(const DecisionData& d, const LinearScale& x) {
  std::vector<TopLabel> labels;
  // The first three quantiles are indexed directly, in the order of kQuantileNames, so the figure
  // must hold at least three.
  for (int q = 0; q < 3; ++q) {
    double v = d.levelised_cost.quantiles[q].value;
    if (!std::isfinite(v)) continue;
    labels.push_back({x(v), std::string(kQuantileNames[q]) + " " +
                                FormatFixed(v, kCostDecimals)});
  }
  // This matches CostTicks, which put the price on the axis only when it is finite, so the label
  // always falls within the axis.
  if (std::isfinite(d.price_mean)) {
    labels.push_back(
        {x(d.price_mean),
         "price's mean " + FormatFixed(d.price_mean, kCostDecimals)});
  }
  return labels;
}

void DrawBars(Svg& svg, const FigureClasses& c, const LinearScale& x,
              const LinearScale& y) {
  for (size_t j = 0; j < c.counts.size(); ++j) {
    // Empty classes get no rectangle.
    if (c.counts[j] <= 0) continue;
    // Each edge is computed from its class index. Class 1 runs from x(0.045) = 330 to x(0.050) =
    // 580, a width of 250 at 50,000 pixels per USD per kWh.
    double x0 = x(c.lower + c.width * static_cast<double>(j));
    double x1 = x(c.lower + c.width * static_cast<double>(j + 1));
    double count = static_cast<double>(c.counts[j]);
    // The bar's top is y(count), and its height is measured down to y(0) at the plot's bottom.
    svg.Rect(x0, y(count), x1 - x0, y(0) - y(count), "bar");
  }
}

void DrawMarks(Svg& svg, const DecisionData& d, const Frame& f,
               const LinearScale& x) {
  for (int q = 0; q < 3; ++q) {
    double v = d.levelised_cost.quantiles[q].value;
    if (!std::isfinite(v)) continue;
    svg.Line(x(v), f.top, x(v), f.bottom,
             "p-line p-" + std::string(kQuantileNames[q]));
  }
  if (std::isfinite(d.price_mean)) {
    svg.Line(x(d.price_mean), f.top, x(d.price_mean), f.bottom, "price-line");
  }
}

}  // namespace

std::string LevelisedCostChart(const PageData& data) {
  if (std::optional<std::string> note = CostNote(data)) return *note;
  const DecisionData& d = *data.decision;
  const FigureClasses& c = d.levelised_cost.classes;
  // CostNote has ruled out an empty class list, so there is a largest count to dereference.
  int64_t most = *std::max_element(c.counts.begin(), c.counts.end());

  Svg svg("chart-levelised-cost", kChartWidth, kChartHeight,
          "Histogram of the levelised cost of electricity, with the "
          "electricity price's mean marked");
  double legend_baseline = DrawLegend(
      svg,
      {AreaItem("realisations per class", "bar"),
       LineItem("P90, P50, P10 (sample quantiles)", "p-line"),
       LineItem("electricity price's mean, before escalation", "price-line")});

  Frame f;
  Ticks xt = CostTicks(d);
  // The left and right pixels of the frame do not depend on its top, so x can be built before
  // f.top is known.
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  TopLabels labels = LayOutTopLabels(CostLabels(d, x), f);
  // Each row of top labels pushes the plot down below the legend.
  f.top = PlotTop(legend_baseline, labels.row_count);
  // Using at least 1 keeps the count axis from collapsing to a single value; the axis ends at its
  // last tick, 3 for counts of {1, 3, 2}.
  Ticks yt = WholeTicks(0, static_cast<double>(std::max<int64_t>(most, 1)), 6);
  LinearScale y{0, yt.values.back(), f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "levelised cost at " + RatePercent(d.discount_rate) +
            ", USD per kWh (money of the day)");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "realisations per class");
  DrawBars(svg, c, x, y);
  DrawMarks(svg, d, f, x);
  DrawTopLabels(svg, labels, f);

  std::string out = svg.Finish();
  // The note goes after the closing tag, so the chart itself is unchanged.
  if (c.not_finite > 0) {
    out += ChartNote(FormatCount(c.not_finite) + " of " +
                     RealisationsText(data.realisations) +
                     " have no finite levelised cost (no energy sold) and "
                     "are left out of the classes.");
  }
  return out;
}

}  // namespace kestrune
