/*
 * Draws one SVG chart of the rate-of-return exceedance curves of every alternative in a
 * comparison, or a note when no curve can be drawn. CurveProblem decides for each alternative
 * whether its curve is drawable, and the same test drives its legend text, the span of the rate
 * axis and whether it is plotted, so an alternative left out of the plot still gets a legend entry
 * giving the reason. An alternative's index chooses its line class, marker class and marker shape,
 * so its legend entry and its plot match. The legend is drawn first because its baseline, together
 * with the rows of top labels, fixes the top of the plot.
 */
#include "outputs/page/charts/alternatives_chart.h"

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
// MarkerOf shifts the shape once per round of styles: alternative 6 takes class alt-0 again, like
// alternative 0, but (6 + 6 / 6) % 3 = 1 gives it a square instead of a circle.
constexpr Marker kMarkers[3] = {Marker::kCircle, Marker::kSquare,
                                Marker::kDiamond};

std::string LineClass(size_t i) {
  return "alt-" + std::to_string(i % kAlternativeStyles);
}
std::string DotClass(size_t i) {
  return "alt-dot-" + std::to_string(i % kAlternativeStyles);
}
// After the styles come round again, the markers move on by one, so that
// no two of the first 18 alternatives look alike.
Marker MarkerOf(size_t i) { return kMarkers[(i + i / kAlternativeStyles) % 3]; }

// Why an alternative's curve cannot be drawn; nothing when it can.
std::optional<std::string> CurveProblem(const AlternativeData& a) {
  const std::vector<ExceedancePoint>& curve = a.rate_exceedance;
  // Emptiness is checked first so that front() below is safe; the finiteness check comes before
  // the single-point check, so a lone non-finite point is reported as not finite.
  if (curve.empty()) return "no rate of return to draw";
  if (std::any_of(curve.begin(), curve.end(), [](const ExceedancePoint& p) {
        return !std::isfinite(p.value) || !std::isfinite(p.at_or_above) ||
               !std::isfinite(p.above);
      })) {
    return "figures that are not finite, not drawn";
  }
  if (curve.size() == 1) {
    return "every rate " + FormatFixed(curve.front().value, 4) +
           ", no spread to draw";
  }
  return std::nullopt;
}

std::string LegendText(const AlternativeData& a) {
  if (std::optional<std::string> problem = CurveProblem(a)) {
    return a.name + ": " + *problem;
  }
  // The rates are read in the order of kThresholds, so index 1 is P50.
  const double p50 = a.rates[1].value;
  // An unranked alternative, or one with a P50 that is not finite, is named without a figure.
  if (!a.ranked || !std::isfinite(p50)) return a.name;
  return a.name + " (P50 " + FormatFixed(p50, 4) + ")";
}

// The rate axis: every drawable curve, its finite quantiles and the
// hurdle.
Ticks RateTicks(const ComparisonPageData& data) {
  // Starting both ends at the hurdle keeps the hurdle line inside the axis even when every curve
  // lies on one side of it.
  double lo = data.hurdle, hi = data.hurdle;
  for (const AlternativeData& a : data.alternatives) {
    if (CurveProblem(a)) continue;
    // The first point is taken as the lowest rate and the last as the highest.
    lo = std::min(lo, a.rate_exceedance.front().value);
    hi = std::max(hi, a.rate_exceedance.back().value);
    for (const QuantileData& q : a.rates) {
      // Quantiles widen the axis only when ranked, the same condition under which
      // DrawQuantileMarkers draws them.
      if (a.ranked && std::isfinite(q.value)) {
        lo = std::min(lo, q.value);
        hi = std::max(hi, q.value);
      }
    }
  }
  return NiceTicks(lo, hi, 10);
}

void DrawQuantileMarkers(Svg& svg, const AlternativeData& a, size_t i,
                         const LinearScale& x, const LinearScale& y) {
  if (!a.ranked) return;
  for (int q = 0; q < 3; ++q) {
    const double v = a.rates[q].value;
    if (!std::isfinite(v)) continue;
    // Each marker sits at its quantile's rate and at the exceedance share it stands for, e.g. P90
    // at a height of 0.9.
    DrawMarker(svg, MarkerOf(i), x(v), y(kThresholds[q]), DotClass(i));
  }
}

}  // namespace

std::string AlternativesChart(const ComparisonPageData& data) {
  const std::vector<AlternativeData>& alternatives = data.alternatives;
  // all_of is true for an empty list, so a comparison with no alternatives also gets the note.
  if (std::all_of(alternatives.begin(), alternatives.end(),
                  [](const AlternativeData& a) {
                    return CurveProblem(a).has_value();
                  })) {
    return ChartNote(
        "No alternative has rates of return with a spread to draw, so there "
        "are no exceedance curves.");
  }
  Svg svg("chart-alternatives", kChartWidth, kChartHeight,
          "The share of the realisations whose rate of return exceeds each "
          "value, for each alternative");
  std::vector<LegendItem> legend;
  for (size_t i = 0; i < alternatives.size(); ++i) {
    legend.push_back(LineItem(LegendText(alternatives[i]), LineClass(i),
                              MarkerOf(i), DotClass(i)));
  }
  // The hurdle's legend line shares the class "zero" with the hurdle line drawn across the plot.
  legend.push_back(LineItem("hurdle rate", "zero"));
  const double legend_baseline = DrawLegend(svg, legend);

  Frame f;
  const Ticks xt = RateTicks(data);
  const LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  const TopLabels labels = LayOutTopLabels(
      {{x(data.hurdle), "hurdle " + RatePercent(data.hurdle)}}, f);
  f.top = PlotTop(legend_baseline, labels.row_count);
  const Ticks yt = NiceTicks(0, 1, 6);
  // Share 0 maps to the bottom of the frame and 1 to its top.
  const LinearScale y{0, 1, f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "rate of return, fraction per year");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(),
        "probability of exceeding (markers: P90, P50, P10)");
  svg.Line(x(data.hurdle), f.top, x(data.hurdle), f.bottom, "zero");
  for (size_t i = 0; i < alternatives.size(); ++i) {
    const AlternativeData& a = alternatives[i];
    if (CurveProblem(a)) continue;
    DrawExceedanceSteps(svg, a.rate_exceedance, f, x, y, LineClass(i));
    DrawQuantileMarkers(svg, a, i, x, y);
  }
  // Drawn after the curves, so in SVG order the labels paint over them.
  DrawTopLabels(svg, labels, f);
  return svg.Finish();
}

}  // namespace kestrune
