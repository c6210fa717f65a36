#include "outputs/page/charts/tornado_chart.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

constexpr double kRowHeight = 40;
// The plot starts after the names (ending at 90 pixels before it) and the
// correlations (ending at 12 pixels before it).
constexpr double kTornadoLeft = 380;
constexpr double kNameEnd = kTornadoLeft - 90;
constexpr double kNameRoom = kNameEnd - 16;

bool Drawable(const SensitivityRow& row) {
  if (!row.correlation || !std::isfinite(*row.correlation) || !row.groups) {
    return false;
  }
  const TenthGroups& g = *row.groups;
  return std::isfinite(g.low_p50.value) && std::isfinite(g.high_p50.value);
}

// The rows to draw, in the order given (the largest swing first), at most
// kTornadoRows.
std::vector<const SensitivityRow*> TornadoRowsOf(
    const std::vector<SensitivityRow>& all) {
  std::vector<const SensitivityRow*> rows;
  for (const SensitivityRow& row : all) {
    if (Drawable(row)) rows.push_back(&row);
  }
  if (rows.size() > static_cast<size_t>(kTornadoRows)) {
    rows.resize(kTornadoRows);
  }
  return rows;
}

// The finite ends of a group's P50 and its interval.
std::vector<double> GroupValues(const QuantileData& q) {
  std::vector<double> values = {q.value};
  if (q.interval) {
    for (double v : {q.interval->lower, q.interval->upper}) {
      if (std::isfinite(v)) values.push_back(v);
    }
  }
  return values;
}

std::string NoRowsNote(const std::vector<SensitivityRow>& all,
                       const std::string& figure) {
  bool all_constant = std::none_of(all.begin(), all.end(), [](auto& row) {
    return row.correlation.has_value();
  });
  return ChartNote(all_constant
                       ? "Every quantity kept one value over the "
                         "realisations, so none moves the " +
                             figure + ": there is no tornado to draw."
                       : "No quantity has figures of the " + figure +
                             " for its lowest and highest tenth, so there "
                             "is no tornado to draw.");
}

// The figure's axis: every group's P50 and interval, and the overall P50
// when it is finite.
Ticks FigureTicks(const std::vector<const SensitivityRow*>& rows, double p50) {
  bool p50_finite = std::isfinite(p50);
  double lo = p50_finite ? p50 : INFINITY;
  double hi = p50_finite ? p50 : -INFINITY;
  for (const SensitivityRow* row : rows) {
    for (const QuantileData* q :
         {&row->groups->low_p50, &row->groups->high_p50}) {
      for (double v : GroupValues(*q)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  }
  return NiceTicks(lo, hi, 8);
}

std::vector<LegendItem> TornadoLegend(const std::string& figure) {
  return {
      AreaItem("lowest tenth of the draws: P50 of the " + figure, "low-bar"),
      AreaItem("highest tenth of the draws: P50 of the " + figure, "high-bar"),
      LineItem("95 % interval of a P50", "whisker"),
      LineItem("P50 of all realisations", "p50-line")};
}

// The input's name, right-aligned before the correlation and centred on
// `mid`. A long name takes two lines, cut short if even that is too
// little, so that it never runs into the correlation.
void DrawName(Svg& svg, const SensitivityRow& row, double mid) {
  std::string name = row.name;
  std::vector<std::string> lines = WrapText(name, kNameRoom, kLabelFont, 2);
  double first = mid + 4 - (lines.size() - 1) * kLabelFont * 0.6;
  for (size_t k = 0; k < lines.size(); ++k) {
    svg.Text(kNameEnd, first + k * kLabelFont * 1.2, lines[k], "label", "end");
  }
}

// A bar from value a to value b, 14 pixels high from y0.
void DrawBar(Svg& svg, const LinearScale& x, double a, double b, double y0,
             std::string_view cls) {
  double x0 = x(std::min(a, b)), x1 = x(std::max(a, b));
  // A group whose P90 and P10 coincide still shows as a thin bar.
  if (x1 - x0 < 2) {
    x0 -= 1;
    x1 += 1;
  }
  svg.Rect(x0, y0, x1 - x0, 14, cls);
}

// The 95 % interval of a group's P50 as a whisker across its bar's end.
void DrawWhisker(Svg& svg, const LinearScale& x, const QuantileData& q,
                 double y) {
  if (!q.interval || !std::isfinite(q.interval->lower) ||
      !std::isfinite(q.interval->upper)) {
    return;
  }
  double x0 = x(q.interval->lower), x1 = x(q.interval->upper);
  svg.Line(x0, y, x1, y, "whisker");
  svg.Line(x0, y - 4, x0, y + 4, "whisker");
  svg.Line(x1, y - 4, x1, y + 4, "whisker");
}

// Row `i`: a grid line above all but the first, the name, the
// correlation, and a bar from the P50 of all realisations (or, without
// one, from the other group's) to each tenth's P50, with its interval.
void DrawRow(Svg& svg, const SensitivityRow& row, size_t i, const Frame& f,
             const LinearScale& x, double p50) {
  const TenthGroups& g = *row.groups;
  double top = f.top + kRowHeight * static_cast<double>(i);
  if (i > 0) svg.Line(f.left, top, f.right, top, "grid");
  double mid = top + kRowHeight / 2;
  DrawName(svg, row, mid);
  svg.Text(f.left - 12, mid + 4, SignedNumber(*row.correlation, 2), "label",
           "end");
  double low_base = std::isfinite(p50) ? p50 : g.high_p50.value;
  double high_base = std::isfinite(p50) ? p50 : g.low_p50.value;
  DrawBar(svg, x, low_base, g.low_p50.value, top + 5, "low-bar");
  DrawBar(svg, x, high_base, g.high_p50.value, top + 21, "high-bar");
  DrawWhisker(svg, x, g.low_p50, top + 12);
  DrawWhisker(svg, x, g.high_p50, top + 28);
}

}  // namespace

std::string TornadoChart(const TornadoFigure& figure) {
  if (figure.rows == nullptr) {
    return ChartNote("Sensitivity figures were not computed for this run.");
  }
  const std::vector<SensitivityRow>& all = *figure.rows;
  if (all.empty()) {
    return ChartNote("The run recorded no uncertain quantities to compare.");
  }
  std::vector<const SensitivityRow*> rows = TornadoRowsOf(all);
  if (rows.empty()) return NoRowsNote(all, figure.figure);

  Frame f;
  f.left = kTornadoLeft;
  f.right = kChartWidth - 40;
  const double p50 = figure.p50;
  Ticks xt = FigureTicks(rows, p50);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  // The drawing's height follows from the legend and the rows.
  bool p50_finite = std::isfinite(p50);
  std::vector<LegendItem> legend = TornadoLegend(figure.figure);
  f.top = PlotTop(LegendBaseline(legend, kChartWidth), p50_finite ? 1 : 0);
  f.bottom = f.top + kRowHeight * static_cast<double>(rows.size());

  Svg svg(figure.id, kChartWidth, f.bottom + 64,
          "Tornado chart: the P50 of the " + figure.figure +
              " among the realisations in the lowest and highest tenth of "
              "each input's draws");
  svg.HatchPattern(figure.id + "-hatch", "hatch-line-dark", -45, 6);
  DrawLegend(svg, legend);
  XAxis(svg, f, xt.Positions(x), xt.Labels(), figure.axis_title);
  svg.Line(f.left, f.top, f.left, f.bottom, "axis");
  svg.Text(f.left - 12, f.top - 10, "rank correlation", "tick", "end");
  for (size_t i = 0; i < rows.size(); ++i) {
    DrawRow(svg, *rows[i], i, f, x, p50);
  }
  if (p50_finite) {
    double px = x(p50);
    svg.Line(px, f.top, px, f.bottom, "p50-line");
    svg.Text(px, f.top - 8, "P50 " + FormatFixed(p50, figure.decimals),
             "label");
  }
  return svg.Finish();
}

std::string TornadoChart(const PageData& data) {
  return TornadoChart(TornadoFigure{
      "chart-tornado", "rate of return", "rate of return, fraction per year", 4,
      data.sensitivity ? &*data.sensitivity : nullptr, data.rates[1].value});
}

}  // namespace kestrune
