#include "outputs/html_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "outputs/charts/chart_kit.h"
#include "outputs/figure_text.h"
#include "outputs/svg.h"

namespace kestrune {
namespace {

bool HasMean(const YearData& year) {
  return std::isfinite(year.mean_before_deduction) && std::isfinite(year.mean);
}

bool HasBand(const YearData& year) {
  return HasMean(year) && std::isfinite(year.spread);
}

// The span of what the chart draws, with 0 always in it, and whether any
// year has a mean and any a band.
struct CashFlowExtent {
  double lo = 0, hi = 0;
  bool any_mean = false, any_band = false;
};

CashFlowExtent ExtentOf(const std::vector<YearData>& years) {
  CashFlowExtent e;
  for (const YearData& year : years) {
    if (!HasMean(year)) continue;
    e.any_mean = true;
    double m = year.mean_before_deduction;
    e.lo = std::min({e.lo, m, static_cast<double>(year.mean)});
    e.hi = std::max({e.hi, m, static_cast<double>(year.mean)});
    if (HasBand(year)) {
      e.any_band = true;
      e.lo = std::min(e.lo, m - year.spread);
      e.hi = std::max(e.hi, m + year.spread);
    }
  }
  return e;
}

std::vector<LegendItem> CashFlowLegend(bool any_band) {
  std::vector<LegendItem> legend;
  if (any_band) {
    legend.push_back(AreaItem("mean ± one spread", "band"));
  }
  legend.push_back(LineItem("mean before the deduction", "mean",
                            Marker::kCircle, "mean-dot"));
  legend.push_back(LineItem("mean as reported", "reported"));
  legend.push_back(AreaItem("construction years", "construction"));
  legend.push_back(LineItem("commissioning", "mark-commissioning"));
  legend.push_back(LineItem("make-up wells", "mark-makeup"));
  return legend;
}

bool WithinYears(int32_t year, size_t n) {
  return year >= 1 && static_cast<size_t>(year) <= n;
}

// Labels of the commissioning year and the two make-up years that fall
// within the years drawn, in that order.
std::vector<TopLabel> YearMarks(const PageData& data, const LinearScale& x) {
  size_t n = data.years.size();
  std::vector<TopLabel> labels;
  auto mark = [&](int32_t year, std::string text) {
    if (WithinYears(year, n)) labels.push_back({x(year), std::move(text)});
  };
  mark(data.commissioning_year,
       "commissioning, year " + std::to_string(data.commissioning_year));
  mark(data.first_makeup_year,
       "make-up, year " + std::to_string(data.first_makeup_year));
  mark(data.second_makeup_year,
       "make-up, year " + std::to_string(data.second_makeup_year) + " (" +
           std::to_string(data.makeup_wells) + " wells)");
  return labels;
}

// Every year up to 15 years; beyond, whole steps that start at year 1.
Ticks YearTicks(size_t n) {
  Ticks ticks;
  if (n <= 15) {
    for (size_t i = 1; i <= n; ++i) ticks.values.push_back(i);
    return ticks;
  }
  Ticks nice = WholeTicks(1, n, 12);
  for (double v : nice.values) {
    if (v >= 1 && v <= n) ticks.values.push_back(v);
  }
  if (ticks.values.empty() || ticks.values.front() != 1) {
    ticks.values.insert(ticks.values.begin(), 1);
  }
  return ticks;
}

// The construction years, those before the commissioning year, hatched.
void DrawConstruction(Svg& svg, const Frame& f, const LinearScale& x,
                      int32_t commissioning_year, size_t n) {
  double construction_end =
      std::clamp(static_cast<double>(commissioning_year) - 0.5, 0.5,
                 static_cast<double>(n) + 0.5);
  if (construction_end > 0.5) {
    svg.Rect(f.left, f.top, x(construction_end) - f.left, f.bottom - f.top,
             "construction");
  }
}

// One spread on either side of the mean before the deduction, over each
// run of two years or more that have one.
void DrawBands(Svg& svg, const std::vector<YearData>& years,
               const LinearScale& x, const LinearScale& y) {
  auto has_band = [&](size_t i) { return HasBand(years[i]); };
  for (auto [a, b] : Runs(years.size(), has_band)) {
    if (a == b) continue;  // a band needs two years to have an area
    PathBuilder band;
    for (size_t i = a; i <= b; ++i) {
      double m = years[i].mean_before_deduction;
      double px = x(static_cast<double>(i + 1));
      if (i == a) {
        band.MoveTo(px, y(m + years[i].spread));
      } else {
        band.LineTo(px, y(m + years[i].spread));
      }
    }
    for (size_t i = b + 1; i-- > a;) {
      band.LineTo(x(static_cast<double>(i + 1)),
                  y(years[i].mean_before_deduction - years[i].spread));
    }
    band.Close();
    svg.Path(band, "band");
  }
}

// The mean before the deduction, with a marker on each year, and the mean
// as reported.
void DrawMeans(Svg& svg, const std::vector<YearData>& years,
               const LinearScale& x, const LinearScale& y) {
  auto has_mean = [&](size_t i) { return HasMean(years[i]); };
  for (auto [a, b] : Runs(years.size(), has_mean)) {
    PathBuilder before, reported;
    for (size_t i = a; i <= b; ++i) {
      double px = x(static_cast<double>(i + 1));
      if (i == a) {
        before.MoveTo(px, y(years[i].mean_before_deduction));
        reported.MoveTo(px, y(years[i].mean));
      } else {
        before.LineTo(px, y(years[i].mean_before_deduction));
        reported.LineTo(px, y(years[i].mean));
      }
    }
    svg.Path(before, "mean");
    svg.Path(reported, "reported");
    for (size_t i = a; i <= b; ++i) {
      DrawMarker(svg, Marker::kCircle, x(static_cast<double>(i + 1)),
                 y(years[i].mean_before_deduction), "mean-dot");
    }
  }
}

// A line across the plot at each marked year.
void DrawYearMarks(Svg& svg, const PageData& data, const TopLabels& marks,
                   const Frame& f) {
  bool commissioning_marked =
      WithinYears(data.commissioning_year, data.years.size());
  for (size_t i = 0; i < marks.labels.size(); ++i) {
    bool commissioning = i == 0 && commissioning_marked;
    double x = marks.labels[i].x;
    svg.Line(x, f.top, x, f.bottom,
             commissioning ? "mark-commissioning" : "mark-makeup");
  }
}

}  // namespace

std::string CashFlowChart(const PageData& data) {
  const std::vector<YearData>& years = data.years;
  size_t n = years.size();
  if (n == 0) {
    return ChartNote(
        "No cash-flow years to draw: the last realisation has no project "
        "years.");
  }
  CashFlowExtent extent = ExtentOf(years);
  if (!extent.any_mean) {
    return ChartNote(
        "The yearly means are not finite numbers, so there is no cash flow "
        "to draw.");
  }

  Svg svg("chart-cash-flow", kChartWidth, kChartHeight,
          "Mean yearly cash flow with a band of one spread on either side");
  svg.HatchPattern("cash-flow-hatch", "hatch-line", 45, 8);
  double legend_baseline = DrawLegend(svg, CashFlowLegend(extent.any_band));

  Frame f;
  LinearScale x{0.5, static_cast<double>(n) + 0.5, f.left, f.right};
  TopLabels marks = LayOutTopLabels(YearMarks(data, x), f);
  f.top = PlotTop(legend_baseline, marks.row_count);
  Ticks yt = NiceTicks(extent.lo, extent.hi, 8);
  LinearScale y{yt.values.front(), yt.values.back(), f.bottom, f.top};

  DrawConstruction(svg, f, x, data.commissioning_year, n);
  Ticks xt = YearTicks(n);
  XAxis(svg, f, xt.Positions(x), xt.Labels(), "project year");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "cash flow, million USD");
  svg.Line(f.left, y(0), f.right, y(0), "zero");
  DrawBands(svg, years, x, y);
  DrawMeans(svg, years, x, y);
  DrawYearMarks(svg, data, marks, f);
  DrawTopLabels(svg, marks, f);

  std::string out = svg.Finish();
  if (!extent.any_band) {
    out += ChartNote(
        "The spread of a year needs at least two realisations; the band of "
        "one spread is left out.");
  }
  return out;
}

namespace {

// The probability of exceeding each of P90, P50 and P10.
constexpr double kThresholds[3] = {0.9, 0.5, 0.1};

std::array<float, 3> ReportedRates(const PageData& data) {
  return {data.p90, data.p50, data.p10};
}

// Why the histogram cannot be drawn; nothing when it can.
std::optional<std::string> HistogramNote(const PageData& data) {
  const std::vector<RateClass>& classes = data.rate_classes;
  if (classes.empty()) return ChartNote("The histogram has no classes.");
  if (data.realisations < 2) {
    return ChartNote("A single realisation has one rate of return, " +
                     ReportNumber(classes.front().midpoint, 3) +
                     "; a histogram needs at least two realisations.");
  }
  bool finite = std::isfinite(data.class_width);
  for (const RateClass& c : classes) {
    finite = finite && std::isfinite(c.midpoint) && std::isfinite(c.exceedance);
  }
  if (!finite) {
    return ChartNote(
        "The rates of return are not all finite numbers; the histogram cannot "
        "be drawn.");
  }
  if (!(data.class_width > 0)) {
    return ChartNote("All " + FormatCount(data.realisations) +
                     " realisations have the same rate of return, " +
                     ReportNumber(classes.front().midpoint, 3) +
                     ", so there is no spread to draw.");
  }
  return std::nullopt;
}

// The rate axis: the classes' full width and every finite reported rate.
Ticks RateTicks(const PageData& data) {
  double w = data.class_width;
  double lo = data.rate_classes.front().midpoint - w / 2;
  double hi = data.rate_classes.back().midpoint + w / 2;
  for (float p : ReportedRates(data)) {
    if (std::isfinite(p)) {
      lo = std::min(lo, static_cast<double>(p));
      hi = std::max(hi, static_cast<double>(p));
    }
  }
  return NiceTicks(lo, hi, 10);
}

// "P90 0.083" and the like over each finite reported rate.
std::vector<TopLabel> RateLabels(const PageData& data, const LinearScale& x) {
  std::array<float, 3> reported = ReportedRates(data);
  std::vector<TopLabel> labels;
  for (int q = 0; q < 3; ++q) {
    if (!std::isfinite(reported[q])) continue;
    labels.push_back({x(reported[q]), std::string(kQuantileNames[q]) + " " +
                                          ReportNumber(reported[q], 3)});
  }
  return labels;
}

void DrawBars(Svg& svg, const PageData& data, const LinearScale& x,
              const LinearScale& y) {
  double w = data.class_width;
  for (const RateClass& c : data.rate_classes) {
    if (c.count <= 0) continue;
    double x0 = x(c.midpoint - w / 2), x1 = x(c.midpoint + w / 2);
    svg.Rect(x0, y(c.count), x1 - x0, y(0) - y(c.count), "bar");
  }
}

// The exceedance curve through the table the P rates are interpolated in
// (class midpoint against exceedance), so each P mark sits on it.
void DrawExceedance(Svg& svg, const std::vector<RateClass>& classes,
                    const LinearScale& x, const LinearScale& py) {
  PathBuilder curve;
  for (size_t j = 0; j < classes.size(); ++j) {
    double px = x(classes[j].midpoint), pyv = py(classes[j].exceedance);
    if (j == 0) {
      curve.MoveTo(px, pyv);
    } else {
      curve.LineTo(px, pyv);
    }
  }
  svg.Path(curve, "exceedance");
  for (const RateClass& c : classes) {
    DrawMarker(svg, Marker::kSquare, x(c.midpoint), py(c.exceedance),
               "exc-dot");
  }
}

// A line across the plot at each finite reported rate, with a dot where
// it meets its probability of exceeding.
void DrawRateMarks(Svg& svg, const PageData& data, const Frame& f,
                   const LinearScale& x, const LinearScale& py) {
  std::array<float, 3> reported = ReportedRates(data);
  for (int q = 0; q < 3; ++q) {
    if (!std::isfinite(reported[q])) continue;
    double px = x(reported[q]);
    svg.Line(px, f.top, px, f.bottom,
             "p-line p-" + std::string(kQuantileNames[q]));
    svg.Circle(px, py(kThresholds[q]), 4, "p-dot");
  }
}

}  // namespace

std::string RateHistogramChart(const PageData& data) {
  if (std::optional<std::string> note = HistogramNote(data)) return *note;
  const std::vector<RateClass>& classes = data.rate_classes;
  int32_t most = 0;
  for (const RateClass& c : classes) most = std::max(most, c.count);

  Svg svg("chart-rate-histogram", kChartWidth, kChartHeight,
          "Histogram of the rates of return with the probability of "
          "exceeding each rate");
  double legend_baseline =
      DrawLegend(svg, {AreaItem("realisations per class", "bar"),
                       LineItem("probability of exceeding", "exceedance",
                                Marker::kSquare, "exc-dot"),
                       LineItem("P90, P50, P10 as reported", "p-line")});

  Frame f;
  Ticks xt = RateTicks(data);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  TopLabels labels = LayOutTopLabels(RateLabels(data, x), f);
  f.top = PlotTop(legend_baseline, labels.row_count);

  Ticks yt = WholeTicks(0, std::max(most, 1), 6);
  LinearScale y{0, yt.values.back(), f.bottom, f.top};
  Ticks pt = NiceTicks(0, 1, 6);
  LinearScale py{0, 1, f.bottom, f.top};

  XAxis(svg, f, xt.Positions(x), xt.Labels(),
        "rate of return, fraction per year");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "realisations per class");
  YAxis(svg, f, false, pt.Positions(py), pt.Labels(),
        "probability of exceeding");

  DrawBars(svg, data, x, y);
  DrawExceedance(svg, classes, x, py);
  DrawRateMarks(svg, data, f, x, py);
  DrawTopLabels(svg, labels, f);
  return svg.Finish();
}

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

namespace {

// How each of P90, P50 and P10 is drawn.
constexpr const char* kSeriesClass[3] = {"series-p90", "series-p50",
                                         "series-p10"};
constexpr const char* kBandClass[3] = {"cband-p90", "cband-p50", "cband-p10"};
constexpr const char* kDotClass[3] = {"dot-p90", "dot-p50", "dot-p10"};
constexpr Marker kMarker[3] = {Marker::kSquare, Marker::kCircle,
                               Marker::kDiamond};

using Points = std::vector<const Checkpoint*>;

// The checkpoints that can be drawn: those after some realisations with at
// least one finite rate.
Points DrawablePoints(const std::vector<Checkpoint>& trace) {
  Points points;
  for (const Checkpoint& c : trace) {
    bool any = false;
    for (const QuantileData& q : c.quantiles) {
      any = any || std::isfinite(q.value);
    }
    if (c.realisations > 0 && any) points.push_back(&c);
  }
  return points;
}

bool IntervalDrawable(const QuantileData& q) {
  return std::isfinite(q.value) && q.interval &&
         std::isfinite(q.interval->lower) && std::isfinite(q.interval->upper);
}

// The span of every finite rate and every drawable interval.
std::pair<double, double> RateSpan(const Points& points) {
  double lo = INFINITY, hi = -INFINITY;
  for (const Checkpoint* c : points) {
    for (const QuantileData& q : c->quantiles) {
      if (!std::isfinite(q.value)) continue;
      lo = std::min(lo, q.value);
      hi = std::max(hi, q.value);
      if (IntervalDrawable(q)) {
        lo = std::min(lo, q.interval->lower);
        hi = std::max(hi, q.interval->upper);
      }
    }
  }
  return {lo, hi};
}

// Labels of the realisations axis: counts with thousands separators.
std::vector<std::string> CountLabels(const Ticks& ticks) {
  std::vector<std::string> labels;
  for (double v : ticks.values) {
    labels.push_back(v >= 1 ? FormatCount(static_cast<int64_t>(v))
                            : FormatFixed(v, ticks.decimals));
  }
  return labels;
}

// Scales from a checkpoint and a rate to pixels.
struct ConvergenceScales {
  const Points& points;
  LogScale x;
  LinearScale y;
  double X(size_t i) const {
    return x(static_cast<double>(points[i]->realisations));
  }
};

// The 95 % interval of each series, over each run of two checkpoints or
// more that have one.
void DrawIntervalBands(Svg& svg, const ConvergenceScales& s) {
  size_t n = s.points.size();
  for (int series = 0; series < 3; ++series) {
    auto q = [&](size_t i) -> const QuantileData& {
      return s.points[i]->quantiles[series];
    };
    for (auto [a, b] :
         Runs(n, [&](size_t i) { return IntervalDrawable(q(i)); })) {
      if (a == b) continue;  // a band needs two checkpoints
      PathBuilder band;
      for (size_t i = a; i <= b; ++i) {
        if (i == a) {
          band.MoveTo(s.X(i), s.y(q(i).interval->upper));
        } else {
          band.LineTo(s.X(i), s.y(q(i).interval->upper));
        }
      }
      for (size_t i = b + 1; i-- > a;) {
        band.LineTo(s.X(i), s.y(q(i).interval->lower));
      }
      band.Close();
      svg.Path(band, kBandClass[series]);
    }
  }
}

// Each series as a line with a marker at each checkpoint.
void DrawSeries(Svg& svg, const ConvergenceScales& s) {
  size_t n = s.points.size();
  for (int series = 0; series < 3; ++series) {
    auto q = [&](size_t i) -> const QuantileData& {
      return s.points[i]->quantiles[series];
    };
    for (auto [a, b] :
         Runs(n, [&](size_t i) { return std::isfinite(q(i).value); })) {
      PathBuilder line;
      for (size_t i = a; i <= b; ++i) {
        if (i == a) {
          line.MoveTo(s.X(i), s.y(q(i).value));
        } else {
          line.LineTo(s.X(i), s.y(q(i).value));
        }
      }
      svg.Path(line, kSeriesClass[series]);
      for (size_t i = a; i <= b; ++i) {
        DrawMarker(svg, kMarker[series], s.X(i), s.y(q(i).value),
                   kDotClass[series]);
      }
    }
  }
}

}  // namespace

std::string ConvergenceChart(const PageData& data) {
  if (!data.precision) {
    return ChartNote("Precision figures were not computed for this run.");
  }
  Points points = DrawablePoints(data.precision->trace);
  if (points.size() < 2) {
    return ChartNote(
        "The convergence trace needs at least two checkpoints; this "
        "run has " +
        std::string(points.empty() ? "none" : "one") + ".");
  }
  auto [lo, hi] = RateSpan(points);

  Svg svg("chart-convergence", kChartWidth, kChartHeight,
          "Running P90, P50 and P10 rates of return against the number of "
          "realisations, with their 95 % intervals");
  double legend_baseline = DrawLegend(
      svg, {LineItem("P90", kSeriesClass[0], kMarker[0], kDotClass[0]),
            LineItem("P50", kSeriesClass[1], kMarker[1], kDotClass[1]),
            LineItem("P10", kSeriesClass[2], kMarker[2], kDotClass[2]),
            AreaItem("95 % interval of each", kBandClass[1])});
  Frame f;
  f.top = PlotTop(legend_baseline, 0);
  double n0 = static_cast<double>(points.front()->realisations);
  double n1 = static_cast<double>(points.back()->realisations);
  Ticks xt = LogTicks(n0, n1);
  Ticks yt = NiceTicks(lo, hi, 8);
  ConvergenceScales scales{
      points, LogScale{n0, n1, f.left, f.right},
      LinearScale{yt.values.front(), yt.values.back(), f.bottom, f.top}};
  XAxis(svg, f, xt.Positions(scales.x), CountLabels(xt),
        "realisations (logarithmic scale)");
  YAxis(svg, f, true, yt.Positions(scales.y), yt.Labels(),
        "rate of return, fraction per year");
  DrawIntervalBands(svg, scales);
  DrawSeries(svg, scales);
  return svg.Finish();
}

namespace {

// The shortest text that reads back as `value` (0.0005, 0.001).
std::string Shortest(double value) {
  if (!std::isfinite(value)) return FormatFixed(value, 0);
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::fixed);
  if (result.ec != std::errc()) return FormatSignificant(value, 6);
  return std::string(buffer, result.ptr);
}

// A count of realisations rounded up to two significant digits, as befits
// an estimate: 39,713 becomes 40,000 and 950 stays 950.
int64_t RoundedUpEstimate(int64_t n) {
  int64_t unit = 1;
  while (n / unit >= 100) unit *= 10;
  return (n + unit - 1) / unit * unit;
}

std::string Cell(std::string_view text, bool number = true) {
  return std::string(number ? "<td class=\"num\">" : "<td>") +
         EscapeText(text) + "</td>";
}

std::string HeaderCell(std::string_view text, bool number = true) {
  return std::string(number ? "<th class=\"num\">" : "<th>") +
         EscapeText(text) + "</th>";
}

std::string IntervalText(const QuantileData& q, int decimals) {
  if (!q.interval || !std::isfinite(q.interval->lower) ||
      !std::isfinite(q.interval->upper)) {
    return "no interval";
  }
  return FormatFixed(q.interval->lower, decimals) + " to " +
         FormatFixed(q.interval->upper, decimals);
}

// Figures of the precision part carry four decimals: one more than the
// report's rates, so that intervals a few thousandths wide show.
constexpr int kPrecisionDecimals = 4;

const char kStyle[] = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  color: #1a1a1a; background: #fff; margin: 0 auto; max-width: 1000px;
  padding: 12px 24px 40px; line-height: 1.45; font-size: 15px; }
h1 { font-size: 24px; margin: 12px 0 8px; }
h2 { font-size: 19px; margin: 32px 0 8px; padding-bottom: 3px;
  border-bottom: 1px solid #999; }
h3 { font-size: 15px; margin: 12px 0 4px; }
table { border-collapse: collapse; margin: 6px 0 14px;
  font-variant-numeric: tabular-nums; }
th, td { border: 1px solid #bbb; padding: 2px 10px; vertical-align: top; }
th { background: #eee; text-align: left; }
.num { text-align: right; white-space: nowrap; }
.tables { display: flex; flex-wrap: wrap; gap: 8px 32px;
  align-items: flex-start; }
.note { border-left: 4px solid #777; background: #f2f2f2;
  padding: 8px 12px; }
.chart { display: block; width: 100%; max-width: 960px; height: auto;
  margin: 8px 0; }
.chart text { fill: #1a1a1a; }
.tick { font-size: 12px; }
.axis-title { font-size: 14px; }
.label, .legend { font-size: 13px; }
.label { paint-order: stroke; stroke: #fff; stroke-width: 4px;
  stroke-linejoin: round; }
.axis { stroke: #333; stroke-width: 1; }
.grid { stroke: #e0e0e0; stroke-width: 1; }
.zero { stroke: #333; stroke-width: 1.5; }
.band { fill: #9dbbe0; fill-opacity: 0.6; stroke: none; }
.mean { fill: none; stroke: #1f4e79; stroke-width: 2; }
.mean-dot { fill: #1f4e79; }
.reported { fill: none; stroke: #c05a00; stroke-width: 2;
  stroke-dasharray: 7 4; }
.construction { fill: url(#cash-flow-hatch); stroke: none; }
.hatch-line { stroke: #c4c4c4; stroke-width: 2; }
.mark-commissioning { stroke: #2d6a2d; stroke-width: 2.5; }
.mark-makeup { stroke: #6b2f80; stroke-width: 2; stroke-dasharray: 2 3; }
.bar { fill: #c8d8ea; stroke: #4a6f96; stroke-width: 1; }
.exceedance { fill: none; stroke: #111; stroke-width: 2; }
.exc-dot { fill: #fff; stroke: #111; stroke-width: 1.5; }
.p-line, .p50-line { stroke: #b00000; stroke-width: 1.5;
  stroke-dasharray: 6 3; }
.p-dot { fill: #b00000; }
.low-bar { fill: #dcdcdc; stroke: #555; stroke-width: 1; }
.high-bar { fill: url(#tornado-hatch); stroke: #1f4e79; stroke-width: 1; }
.hatch-line-dark { stroke: #1f4e79; stroke-width: 3; }
.series-p90 { fill: none; stroke: #6b2f80; stroke-width: 2;
  stroke-dasharray: 9 4; }
.series-p50 { fill: none; stroke: #1f4e79; stroke-width: 2.5; }
.series-p10 { fill: none; stroke: #c05a00; stroke-width: 2;
  stroke-dasharray: 2 3; }
.dot-p90 { fill: #fff; stroke: #6b2f80; stroke-width: 1.5; }
.dot-p50 { fill: #1f4e79; }
.dot-p10 { fill: #c05a00; }
.cband-p90 { fill: #6b2f80; fill-opacity: 0.15; }
.cband-p50 { fill: #1f4e79; fill-opacity: 0.2; }
.cband-p10 { fill: #c05a00; fill-opacity: 0.15; }
@media print {
  body { max-width: none; padding: 0; font-size: 11pt; }
  h2 { break-after: avoid; }
  .chart { break-inside: avoid; }
}
)";

void Heading(const PageData& d, std::string& page) {
  page += "<header>\n<h1>Monte Carlo results: " + EscapeText(d.project_file) +
          "</h1>\n<table class=\"heading\">\n";
  auto row = [&](std::string_view name, std::string_view value) {
    page += "<tr>" + HeaderCell(name, false) + Cell(value, false) + "</tr>\n";
  };
  row("Project file", d.project_file);
  row("Seed", std::to_string(d.seed));
  row("Realisations", FormatCount(d.realisations));
  row("Histogram classes", std::to_string(d.classes));
  row("Share deducted from positive mean yearly cash flows",
      ReportNumber(d.deduct, 2));
  row("Program version", d.version);
  page += "</table>\n</header>\n";
}

void WellField(const PageData& d, std::string& page) {
  const WellFieldData& w = d.wells;
  page += "<section id=\"well-field\">\n<h2>Well field</h2>\n<table>\n<tr>" +
          HeaderCell("Wells", false) + HeaderCell("Count") +
          HeaderCell("Output, MW") + HeaderCell("Brine, t/h") + "</tr>\n";
  page += "<tr>" + Cell("production", false) +
          Cell(std::to_string(w.production_wells)) +
          Cell(ReportNumber(w.total_mw, 1)) + Cell(ReportNumber(w.brine, 1)) +
          "</tr>\n";
  page += "<tr>" + Cell("reinjection (capacity)", false) +
          Cell(std::to_string(w.reinjection_wells)) + Cell("") +
          Cell(ReportNumber(w.reinjection_capacity, 1)) + "</tr>\n";
  page += "</table>\n</section>\n";
}

void CashFlowSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"cash-flow\">\n<h2>Yearly cash flow</h2>\n<p>Mean net "
      "cash flow of each project year over " +
      RealisationsText(d.realisations) +
      ", in million USD, with one spread (sample standard "
      "deviation) on either side. The band is drawn about the mean before "
      "the deduction, the mean whose spread it is; a positive mean is "
      "reported reduced by the deducted share (" +
      ReportNumber(d.deduct, 2) + ").</p>\n";
  page += CashFlowChart(d);
  page += "<p>Commissioning in year " + std::to_string(d.commissioning_year) +
          "; make-up wells drilled in years " +
          std::to_string(d.first_makeup_year) + " and " +
          std::to_string(d.second_makeup_year) + " (" +
          std::to_string(d.makeup_wells) +
          " wells in the last batch); all three from the last "
          "realisation.</p>\n";
  page += "<table id=\"table-cash-flow\">\n<tr>" + HeaderCell("Year") +
          HeaderCell("Mean, million USD") + HeaderCell("Spread") +
          HeaderCell("Mean before the deduction") + "</tr>\n";
  for (size_t i = 0; i < d.years.size(); ++i) {
    const YearData& y = d.years[i];
    page += "<tr>" + Cell(std::to_string(i + 1)) +
            Cell(ReportNumber(y.mean, 2)) + Cell(ReportNumber(y.spread, 2)) +
            Cell(ReportNumber(y.mean_before_deduction, 2)) + "</tr>\n";
  }
  page += "</table>\n</section>\n";
}

void RateSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"rate-of-return\">\n<h2>Rate of return</h2>\n<p>The "
      "realisations' internal rates of return (fraction per year) in " +
      std::to_string(d.rate_classes.size()) +
      " classes, with the probability that the rate exceeds each class. "
      "P90, P50 and P10 are the rates exceeded with 90 %, 50 % and 10 % "
      "probability (pessimistic, conservative and speculative), "
      "interpolated in that table.</p>\n";
  page += RateHistogramChart(d);
  page +=
      "<div class=\"tables\">\n<div>\n<h3>Histogram</h3>\n"
      "<table id=\"table-histogram\">\n<tr>" +
      HeaderCell("Class midpoint") + HeaderCell("Realisations") +
      HeaderCell("Probability of exceeding") + "</tr>\n";
  for (const RateClass& c : d.rate_classes) {
    page += "<tr>" + Cell(ReportNumber(c.midpoint, 3)) +
            Cell(std::to_string(c.count)) +
            Cell(ReportNumber(c.exceedance, 3)) + "</tr>\n";
  }
  page +=
      "</table>\n</div>\n<div>\n<h3>P90, P50 and P10</h3>\n"
      "<table id=\"table-thresholds\">\n<tr>" +
      HeaderCell("", false) + HeaderCell("P90") + HeaderCell("P50") +
      HeaderCell("P10") + "</tr>\n<tr>" +
      HeaderCell("as reported (histogram)", false) +
      Cell(ReportNumber(d.p90, 3)) + Cell(ReportNumber(d.p50, 3)) +
      Cell(ReportNumber(d.p10, 3)) + "</tr>\n";
  if (d.precision) {
    page += "<tr>" + HeaderCell("sample quantile", false);
    for (const QuantileData& q : d.precision->quantiles) {
      page += Cell(FormatFixed(q.value, kPrecisionDecimals));
    }
    page += "</tr>\n<tr>" + HeaderCell("95 % interval", false);
    for (const QuantileData& q : d.precision->quantiles) {
      page += Cell(IntervalText(q, kPrecisionDecimals));
    }
    page += "</tr>\n";
  }
  page += "</table>\n";
  if (d.precision && !d.precision->quantile_rule.empty()) {
    page += "<p>Sample quantile: " + EscapeText(d.precision->quantile_rule) +
            ".</p>\n";
  }
  page += "</div>\n</div>\n</section>\n";
}

void SensitivitySection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"sensitivity\">\n<h2>What moves the rate of "
      "return</h2>\n<p>For each uncertain quantity: the rank correlation of "
      "its draw with the rate of return over all realisations, and for the "
      "largest few the range from P90 to P10 of the rate of return among "
      "the realisations whose draw lies in the quantity's lowest tenth and "
      "among those in its highest tenth.</p>\n";
  page += TornadoChart(d);
  if (d.sensitivity && !d.sensitivity->empty()) {
    page += "<table id=\"table-sensitivity\">\n<tr>" +
            HeaderCell("Quantity", false) + HeaderCell("Unit", false) +
            HeaderCell("Rank correlation") +
            HeaderCell("Lowest tenth: P90 to P10") +
            HeaderCell("Highest tenth: P90 to P10") + "</tr>\n";
    for (const SensitivityRow& row : *d.sensitivity) {
      std::string correlation = "constant";
      if (row.correlation) correlation = SignedNumber(*row.correlation, 2);
      std::string low, high;
      if (row.groups) {
        low = ReportNumber(row.groups->low_p90, 3) + " to " +
              ReportNumber(row.groups->low_p10, 3);
        high = ReportNumber(row.groups->high_p90, 3) + " to " +
               ReportNumber(row.groups->high_p10, 3);
      }
      page += "<tr>" + Cell(row.name, false) + Cell(row.unit, false) +
              Cell(correlation) + Cell(low) + Cell(high) + "</tr>\n";
    }
    page += "</table>\n";
  }
  page += "</section>\n";
}

void PrecisionSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"precision\">\n<h2>Precision of P90, P50 and "
      "P10</h2>\n";
  if (d.precision) {
    page += "<p class=\"precision-sentence\">" +
            EscapeText(PrecisionSentence(d)) + "</p>\n";
  }
  page += ConvergenceChart(d);
  if (d.precision && !d.precision->trace.empty()) {
    page +=
        "<table id=\"table-convergence\">\n<tr>" + HeaderCell("Realisations");
    for (const char* name : kQuantileNames) {
      page += HeaderCell(name) + HeaderCell(std::string(name) + " 95 %");
    }
    page += "</tr>\n";
    for (const Checkpoint& c : d.precision->trace) {
      page += "<tr>" + Cell(FormatCount(c.realisations));
      for (const QuantileData& q : c.quantiles) {
        page += Cell(FormatFixed(q.value, kPrecisionDecimals)) +
                Cell(IntervalText(q, kPrecisionDecimals));
      }
      page += "</tr>\n";
    }
    page += "</table>\n";
  }
  page += "</section>\n";
}

}  // namespace

std::string PrecisionSentence(const PageData& data) {
  if (!data.precision) return "";
  const PrecisionData& p = *data.precision;
  if (!p.p50_half_width || !std::isfinite(*p.p50_half_width)) {
    return "With " + RealisationsText(data.realisations) +
           " P50 has no 95 % interval: there are too few realisations to "
           "bound it.";
  }
  std::string sentence = "P50 is known to \u00b1" +
                         FormatSignificant(*p.p50_half_width, 2) + " (95 %)";
  std::string target = "\u00b1" + Shortest(p.target);
  if (!p.realisations_needed) return sentence + ".";
  if (*p.realisations_needed <= data.realisations) {
    return sentence + "; the " + RealisationsText(data.realisations) +
           " of this run already reach " + target + ".";
  }
  return sentence + "; about " +
         FormatCount(RoundedUpEstimate(*p.realisations_needed)) +
         " realisations would reach " + target + ".";
}

std::string PrecisionLine(const PageData& data) {
  if (!data.precision) return "";
  const QuantileData& p50 = data.precision->quantiles[1];
  std::string line = "Sample P50 " + FormatFixed(p50.value, 4);
  if (p50.interval) {
    line += ", 95 % interval " + FormatFixed(p50.interval->lower, 4) + " to " +
            FormatFixed(p50.interval->upper, 4);
  }
  line += ". " + PrecisionSentence(data);
  for (size_t at; (at = line.find("\u00b1")) != std::string::npos;) {
    line.replace(at, std::string("\u00b1").size(), "+/-");
  }
  return line;
}

std::string HtmlReport(const PageData& data) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>"
      "\n<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"/>\n<title>" +
      EscapeText("kestrune: " + data.project_file) + "</title>\n<style>" +
      kStyle + "</style>\n</head>\n<body>\n";
  Heading(data, page);
  WellField(data, page);
  CashFlowSection(data, page);
  RateSection(data, page);
  SensitivitySection(data, page);
  PrecisionSection(data, page);
  page += "</body>\n</html>\n";
  return page;
}

void WriteHtmlReport(const PageData& data, std::ostream& out) {
  out << HtmlReport(data);
}

}  // namespace kestrune
