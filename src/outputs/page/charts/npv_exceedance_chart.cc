/*
 * Draws the exceedance curve of the NPV over the realisations, with the chance of a loss marked at
 * 0 and the P90, P50 and P10 marked across the plot. CurveNote returns the first reason the curve
 * cannot be drawn. NpvExceedanceChart then builds the value axis from ValueTicks, lays out the top
 * labels at their x positions, and sets the plot's top from the legend and the label rows. The
 * zero line and the quantile marks are drawn before the curve, and the loss mark is drawn after
 * it, so each lies in that order on top of the one before.
 */
#include "outputs/page/charts/npv_exceedance_chart.h"

#include <algorithm>
#include <cmath>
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

// NPV figures are in millions, shown with one decimal.
std::string MoneyText(double musd) {
  return FormatFixed(musd, 1) + " million USD";
}

// Why the curve cannot be drawn; nothing when it can.
std::optional<std::string> CurveNote(const PageData& data) {
  if (!data.decision) {
    return ChartNote("Decision figures were not computed for this run.");
  }
  const DecisionData& d = *data.decision;
  const std::vector<ExceedancePoint>& curve = d.npv_exceedance;
  if (curve.empty()) {
    return ChartNote(
        "No realisation has a finite NPV, so there is no exceedance curve "
        "to draw.");
  }
  // Any point with a value or share that is not finite stops the chart. This check comes before
  // the tests below, so MoneyText never prints such a figure.
  if (std::any_of(curve.begin(), curve.end(), [](const ExceedancePoint& p) {
        return !std::isfinite(p.value) || !std::isfinite(p.at_or_above) ||
               !std::isfinite(p.above);
      })) {
    return ChartNote(
        "The exceedance curve holds figures that are not finite numbers; "
        "it cannot be drawn.");
  }
  // The test uses the count of realisations, not the size of the curve. A curve of a single point
  // with two or more realisations means they all share one NPV, which the next test reports.
  if (d.npv.counted < 2) {
    return ChartNote("A single realisation has one NPV, " +
                     MoneyText(curve.front().value) +
                     "; an exceedance curve needs at least two "
                     "realisations.");
  }
  if (curve.size() == 1) {
    return ChartNote("All " + FormatCount(d.npv.counted) +
                     " realisations have the same NPV, " +
                     MoneyText(curve.front().value) +
                     ", so there is no spread to draw.");
  }
  return std::nullopt;
}

// The value axis: every point, the finite quantiles and 0.
Ticks ValueTicks(const DecisionData& d) {
  // The first point is taken as the lowest value and the last as the highest, so the curve must
  // run in rising value. 0 is always included so that the zero line and the loss mark fall within
  // the axis.
  double lo = std::min(0.0, d.npv_exceedance.front().value);
  double hi = std::max(0.0, d.npv_exceedance.back().value);
  for (const QuantileData& q : d.npv.quantiles) {
    if (std::isfinite(q.value)) {
      lo = std::min(lo, q.value);
      hi = std::max(hi, q.value);
    }
  }
  return NiceTicks(lo, hi, 10);
}

std::string LossText(const ShareData& loss) {
  // The share and its two bounds are each given as percentages.
  return "P(NPV < 0) = " + PercentDigits(loss.share) + " % (" +
         PercentDigits(loss.lower) + " to " + PercentDigits(loss.upper) + " %)";
}

// The loss label over 0, then "P90 -14.9" and the like over each finite
// quantile.
std::vector<TopLabel> CurveLabels(const DecisionData& d, const LinearScale& x) {
  // The loss label always comes first and sits over 0, which ValueTicks keeps on the axis.
  std::vector<TopLabel> labels = {{x(0), LossText(d.npv_below_zero)}};
  for (int q = 0; q < 3; ++q) {
    double v = d.npv.quantiles[q].value;
    if (!std::isfinite(v)) continue;
    labels.push_back(
        {x(v), std::string(kQuantileNames[q]) + " " + FormatFixed(v, 1)});
  }
  return labels;
}

// The chance of a loss: from 1 at 0 down to the share of the realisations
// with an NPV of 0 or more, where a diamond sits on the curve.
void DrawLoss(Svg& svg, const ShareData& loss, const LinearScale& x,
              const LinearScale& y) {
  double px = x(0);
  // The line drops from 1 to 1 minus the loss share. A share of 0.25 ends it at 0.75, where the
  // diamond meets the curve.
  svg.Line(px, y(1), px, y(1 - loss.share), "loss-line");
  DrawMarker(svg, Marker::kDiamond, px, y(1 - loss.share), "loss-dot");
}

// A line across the plot at each finite quantile, with a dot where it
// meets its probability of exceeding.
void DrawQuantileMarks(Svg& svg, const DecisionData& d, const Frame& f,
                       const LinearScale& x, const LinearScale& y) {
  // Index q pairs each quantile with its threshold: P90 at 0.9, P50 at 0.5 and P10 at 0.1.
  for (int q = 0; q < 3; ++q) {
    double v = d.npv.quantiles[q].value;
    if (!std::isfinite(v)) continue;
    svg.Line(x(v), f.top, x(v), f.bottom,
             "p-line p-" + std::string(kQuantileNames[q]));
    svg.Circle(x(v), y(kThresholds[q]), 4, "p-dot");
  }
}

}  // namespace

std::string NpvExceedanceChart(const PageData& data) {
  if (std::optional<std::string> note = CurveNote(data)) return *note;
  const DecisionData& d = *data.decision;

  Svg svg("chart-npv-exceedance", kChartWidth, kChartHeight,
          "The share of the realisations whose NPV exceeds each value, with "
          "the chance of a loss marked at 0");
  double legend_baseline = DrawLegend(
      svg, {LineItem("share of the realisations whose NPV exceeds the value",
                     "exceedance"),
            LineItem("P(NPV < 0): from 1 down to the curve at 0", "loss-line",
                     Marker::kDiamond, "loss-dot"),
            LineItem("P90, P50, P10 (sample quantiles)", "p-line")});

  Frame f;
  Ticks xt = ValueTicks(d);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  TopLabels labels = LayOutTopLabels(CurveLabels(d, x), f);
  f.top = PlotTop(legend_baseline, labels.row_count);
  // The probability axis always spans 0 to 1, whatever the data.
  Ticks yt = NiceTicks(0, 1, 6);
  LinearScale y{0, 1, f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "NPV at " + RatePercent(d.discount_rate) + ", million USD");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "probability of exceeding");
  // The zero line is drawn first so that the curve and the loss mark lie over it.
  svg.Line(x(0), f.top, x(0), f.bottom, "zero");
  DrawQuantileMarks(svg, d, f, x, y);
  DrawExceedanceSteps(svg, d.npv_exceedance, f, x, y, "exceedance");
  // The loss mark comes after the curve so that its diamond sits on top of the step it touches.
  DrawLoss(svg, d.npv_below_zero, x, y);
  DrawTopLabels(svg, labels, f);
  return svg.Finish();
}

}  // namespace kestrune
