#include "outputs/charts/tornado_chart.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "outputs/charts/chart_kit.h"
#include "outputs/figure_text.h"
#include "outputs/svg.h"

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
  return std::isfinite(g.low_p90) && std::isfinite(g.low_p10) &&
         std::isfinite(g.high_p90) && std::isfinite(g.high_p10);
}

// The rows to draw: the largest correlation magnitudes first, at most
// kTornadoRows.
std::vector<const SensitivityRow*> TornadoRowsOf(
    const std::vector<SensitivityRow>& all) {
  std::vector<const SensitivityRow*> rows;
  for (const SensitivityRow& row : all) {
    if (Drawable(row)) rows.push_back(&row);
  }
  std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
    return std::fabs(*a->correlation) > std::fabs(*b->correlation);
  });
  if (rows.size() > static_cast<size_t>(kTornadoRows)) {
    rows.resize(kTornadoRows);
  }
  return rows;
}

std::string NoRowsNote(const std::vector<SensitivityRow>& all) {
  bool all_constant = std::none_of(all.begin(), all.end(), [](auto& row) {
    return row.correlation.has_value();
  });
  return ChartNote(all_constant
                       ? "Every quantity kept one value over the "
                         "realisations, so none moves the rate of return: "
                         "there is no tornado to draw."
                       : "No quantity has figures for its lowest and "
                         "highest tenth, so there is no tornado to draw.");
}

// The rate axis: every bar's ends and P50 when it is finite.
Ticks RateTicks(const std::vector<const SensitivityRow*>& rows, float p50) {
  bool p50_finite = std::isfinite(p50);
  double lo = p50_finite ? p50 : INFINITY;
  double hi = p50_finite ? p50 : -INFINITY;
  for (const SensitivityRow* row : rows) {
    const TenthGroups& g = *row->groups;
    lo = std::min(
        {lo, static_cast<double>(g.low_p90), static_cast<double>(g.low_p10),
         static_cast<double>(g.high_p90), static_cast<double>(g.high_p10)});
    hi = std::max(
        {hi, static_cast<double>(g.low_p90), static_cast<double>(g.low_p10),
         static_cast<double>(g.high_p90), static_cast<double>(g.high_p10)});
  }
  return NiceTicks(lo, hi, 8);
}

std::vector<LegendItem> TornadoLegend() {
  return {
      AreaItem("lowest tenth of the draws: P90 to P10 of the rate", "low-bar"),
      AreaItem("highest tenth of the draws: P90 to P10 of the rate",
               "high-bar"),
      LineItem("P50 of all realisations", "p50-line")};
}

// The quantity's name and unit, right-aligned before the correlation and
// centred on `mid`. A long name takes two lines, cut short if even that
// is too little, so that it never runs into the correlation.
void DrawName(Svg& svg, const SensitivityRow& row, double mid) {
  std::string name = row.name;
  if (!row.unit.empty()) name += ", " + row.unit;
  std::vector<std::string> lines = WrapText(name, kNameRoom, kLabelFont, 2);
  double first = mid + 4 - (lines.size() - 1) * kLabelFont * 0.6;
  for (size_t k = 0; k < lines.size(); ++k) {
    svg.Text(kNameEnd, first + k * kLabelFont * 1.2, lines[k], "label", "end");
  }
}

// A bar from rate a to rate b, 14 pixels high from y0.
void DrawBar(Svg& svg, const LinearScale& x, float a, float b, double y0,
             std::string_view cls) {
  double x0 = x(std::min(a, b)), x1 = x(std::max(a, b));
  // A group whose P90 and P10 coincide still shows as a thin bar.
  if (x1 - x0 < 2) {
    x0 -= 1;
    x1 += 1;
  }
  svg.Rect(x0, y0, x1 - x0, 14, cls);
}

// Row `i`: a grid line above all but the first, the name, the
// correlation, and the bars of the lowest and highest tenth.
void DrawRow(Svg& svg, const SensitivityRow& row, size_t i, const Frame& f,
             const LinearScale& x) {
  const TenthGroups& g = *row.groups;
  double top = f.top + kRowHeight * static_cast<double>(i);
  if (i > 0) svg.Line(f.left, top, f.right, top, "grid");
  double mid = top + kRowHeight / 2;
  DrawName(svg, row, mid);
  svg.Text(f.left - 12, mid + 4, SignedNumber(*row.correlation, 2), "label",
           "end");
  DrawBar(svg, x, g.low_p90, g.low_p10, top + 5, "low-bar");
  DrawBar(svg, x, g.high_p90, g.high_p10, top + 21, "high-bar");
}

}  // namespace

std::string TornadoChart(const PageData& data) {
  if (!data.sensitivity) {
    return ChartNote("Sensitivity figures were not computed for this run.");
  }
  const std::vector<SensitivityRow>& all = *data.sensitivity;
  if (all.empty()) {
    return ChartNote("The run recorded no uncertain quantities to compare.");
  }
  std::vector<const SensitivityRow*> rows = TornadoRowsOf(all);
  if (rows.empty()) return NoRowsNote(all);

  Frame f;
  f.left = kTornadoLeft;
  f.right = kChartWidth - 40;
  Ticks xt = RateTicks(rows, data.p50);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  // The drawing's height follows from the legend and the rows.
  bool p50_finite = std::isfinite(data.p50);
  std::vector<LegendItem> legend = TornadoLegend();
  f.top = PlotTop(LegendBaseline(legend, kChartWidth), p50_finite ? 1 : 0);
  f.bottom = f.top + kRowHeight * static_cast<double>(rows.size());

  Svg svg("chart-tornado", kChartWidth, f.bottom + 64,
          "Tornado chart: the rate of return of the realisations in the "
          "lowest and highest tenth of each quantity's draws");
  svg.HatchPattern("tornado-hatch", "hatch-line-dark", -45, 6);
  DrawLegend(svg, legend);
  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "rate of return, fraction per year");
  svg.Line(f.left, f.top, f.left, f.bottom, "axis");
  svg.Text(f.left - 12, f.top - 10, "rank correlation", "tick", "end");
  for (size_t i = 0; i < rows.size(); ++i) DrawRow(svg, *rows[i], i, f, x);
  if (p50_finite) {
    double px = x(data.p50);
    svg.Line(px, f.top, px, f.bottom, "p50-line");
    svg.Text(px, f.top - 8, "P50 " + ReportNumber(data.p50, 3), "label");
  }
  return svg.Finish();
}

}  // namespace kestrune
