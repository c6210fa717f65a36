/*
 * Draws, as an SVG chart, the share of realisations whose rate of return exceeds each value: one
 * curve per well field and a stepped curve for all fields pooled. CurvesNote gives the reason when
 * the chart cannot be drawn, and only then does the rest rely on fields being present with at
 * least two finite pooled points. The rate axis spans the pooled curve and the finite pooled
 * quantiles; the probability axis is always 0 to 1. Quantile labels are laid out before the plot's
 * top is fixed, and the quantile lines are drawn first so the field curves and then the pooled
 * curve lie over them.
 */
#include "outputs/page/charts/field_exceedance_chart.h"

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

// A quantile of a field that can stand on the chart's value axis, or lies
// below it (minus infinity, a rate that does not exist).
bool Usable(double v) { return std::isfinite(v) || v == -INFINITY; }

// Why the curves cannot be drawn; nothing when they can.
std::optional<std::string> CurvesNote(const PageData& data) {
  if (!data.fields) {
    return ChartNote(
        "This run drew one well field; the curves of several fields belong "
        "to a study over well fields (--fields).");
  }
  const std::vector<ExceedancePoint>& pooled = data.fields->pooled_rates;
  if (pooled.empty()) {
    return ChartNote(
        "No realisation has a rate of return, so there is no exceedance "
        "curve to draw.");
  }
  // The pooled points must be finite in value and in both shares.
  bool finite =
      std::all_of(pooled.begin(), pooled.end(), [](const ExceedancePoint& p) {
        return std::isfinite(p.value) && std::isfinite(p.at_or_above) &&
               std::isfinite(p.above);
      });
  // A field's percentile may be minus infinity and is then left off its curve, but NaN or plus
  // infinity in any field blocks the whole chart.
  for (const FieldData& field : data.fields->rows) {
    finite = finite && std::all_of(field.percentiles.begin(),
                                   field.percentiles.end(), Usable);
  }
  if (!finite) {
    return ChartNote(
        "The exceedance curves hold figures that are not finite numbers; "
        "they cannot be drawn.");
  }
  // One pooled point means a single distinct rate, which has no spread; past here the pooled curve
  // has at least two points.
  if (pooled.size() == 1) {
    return ChartNote("All " + RealisationsText(data.realisations) +
                     " have the same rate of return, " +
                     FormatFixed(pooled.front().value, 4) +
                     ", so there is no spread to draw.");
  }
  return std::nullopt;
}

// The rate axis: the pooled curve (which holds every field's rates) and
// the finite pooled quantiles.
Ticks RateTicks(const PageData& data) {
  const std::vector<ExceedancePoint>& pooled = data.fields->pooled_rates;
  // Front and back are taken as the lowest and highest rates, so pooled_rates must be in ascending
  // order of value.
  double lo = pooled.front().value, hi = pooled.back().value;
  for (const QuantileData& q : data.rates) {
    if (std::isfinite(q.value)) {
      lo = std::min(lo, q.value);
      hi = std::max(hi, q.value);
    }
  }
  return NiceTicks(lo, hi, 10);
}

// Each field's curve: its quantile at p % exceeded by 1 - p / 100 of its
// realisations, one line through its finite quantiles.
void DrawFieldCurves(Svg& svg, const FieldsData& fields, const LinearScale& x,
                     const LinearScale& y) {
  for (const FieldData& field : fields.rows) {
    // Entry i is the (i + 1) % quantile, plotted at the share 1 - (i + 1) / 100 that exceeds it:
    // entry 89, the 90 % quantile, sits at 0.10.
    const std::array<double, 99>& q = field.percentiles;
    // Each run of finite entries becomes its own path, so entries that are not finite leave a gap
    // instead of a line to the axis edge.
    for (auto [a, b] :
         Runs(q.size(), [&](size_t i) { return std::isfinite(q[i]); })) {
      PathBuilder path;
      for (size_t i = a; i <= b; ++i) {
        const double px = x(q[i]), py = y(1 - (i + 1) / 100.0);
        if (i == a) {
          path.MoveTo(px, py);
        } else {
          path.LineTo(px, py);
        }
      }
      svg.Path(path, "field-curve");
    }
  }
}

// "P90 0.0834" and the like over each finite pooled quantile.
std::vector<TopLabel> QuantileLabels(const PageData& data,
                                     const LinearScale& x) {
  std::vector<TopLabel> labels;
  for (int q = 0; q < 3; ++q) {
    // The pooled quantiles come in kQuantileNames order, P90, P50, P10.
    const double v = data.rates[q].value;
    if (!std::isfinite(v)) continue;
    labels.push_back(
        {x(v), std::string(kQuantileNames[q]) + " " + FormatFixed(v, 4)});
  }
  return labels;
}

void DrawQuantileMarks(Svg& svg, const PageData& data, const Frame& f,
                       const LinearScale& x, const LinearScale& y) {
  for (int q = 0; q < 3; ++q) {
    const double v = data.rates[q].value;
    if (!std::isfinite(v)) continue;
    svg.Line(x(v), f.top, x(v), f.bottom,
             "p-line p-" + std::string(kQuantileNames[q]));
    // The dot sits where the pooled curve should pass: P90 is exceeded by 0.9 of the realisations,
    // P10 by 0.1.
    svg.Circle(x(v), y(kThresholds[q]), 4, "p-dot");
  }
}

}  // namespace

std::string FieldExceedanceChart(const PageData& data) {
  if (std::optional<std::string> note = CurvesNote(data)) return *note;
  const FieldsData& fields = *data.fields;

  Svg svg("chart-field-exceedance", kChartWidth, kChartHeight,
          "The share of the realisations whose rate of return exceeds each "
          "value: each well field's own curve and the curve of all fields "
          "pooled");
  const double legend_baseline = DrawLegend(
      svg,
      {LineItem("each well field (its 1 % to 99 % quantiles)", "field-curve"),
       LineItem("the " + std::to_string(fields.rows.size()) +
                    " fields pooled (" + RealisationsText(data.realisations) +
                    ")",
                "pooled-curve"),
       LineItem("P90, P50, P10 of the pooled", "p-line")});
  Frame f;
  const Ticks xt = RateTicks(data);
  const LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  const TopLabels labels = LayOutTopLabels(QuantileLabels(data, x), f);
  f.top = PlotTop(legend_baseline, labels.row_count);
  // The probability axis is fixed at 0 to 1 whatever the data.
  const Ticks yt = NiceTicks(0, 1, 6);
  const LinearScale y{0, 1, f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "rate of return, fraction per year");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "probability of exceeding");
  // Drawing order sets the layers: quantile lines at the back, the pooled steps on top.
  DrawQuantileMarks(svg, data, f, x, y);
  DrawFieldCurves(svg, fields, x, y);
  DrawExceedanceSteps(svg, fields.pooled_rates, f, x, y, "pooled-curve");
  DrawTopLabels(svg, labels, f);
  return svg.Finish();
}

}  // namespace kestrune
