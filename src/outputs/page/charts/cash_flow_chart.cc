/*
 * Draws the mean yearly cash flow as an SVG chart: the mean before the deduction with a marker on
 * each year, the mean as reported, a band of one spread around the first, hatched construction
 * years, and lines at the median commissioning and make-up years. ExtentOf scans the years once to
 * set the value axis and to find whether any year has a mean or a band, which chooses between a
 * note and a chart, and whether the band's legend entry or a closing note appears. Year k,
 * counting from 1, is drawn at x = k on an axis from 0.5 to n + 0.5, so each year sits in the
 * middle of its own slot. Lines and bands are built over runs of consecutive years that have the
 * needed figures, so a year without them leaves a gap. The legend and the top labels are laid out
 * before the plot's top is fixed.
 */
#include "outputs/page/charts/cash_flow_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

// Both means must be finite, because both lines are drawn through the same years.
bool HasMean(const YearData& year) {
  return std::isfinite(year.mean_before_deduction) && std::isfinite(year.mean);
}

bool HasBand(const YearData& year) {
  return HasMean(year) && std::isfinite(year.spread);
}

// The span of what the chart draws, with 0 always in it, and whether any
// year has a mean and any a band.
struct CashFlowExtent {
  // Starting at 0 keeps the zero line inside the axis: means that all lie between 2 and 5 still
  // give a span of 0 to 5.
  double lo = 0, hi = 0;
  bool any_mean = false, any_band = false;
};

CashFlowExtent ExtentOf(const std::vector<YearData>& years) {
  CashFlowExtent e;
  for (const YearData& year : years) {
    if (!HasMean(year)) continue;
    e.any_mean = true;
    double m = year.mean_before_deduction;
    e.lo = std::min({e.lo, m, year.mean});
    e.hi = std::max({e.hi, m, year.mean});
    if (HasBand(year)) {
      e.any_band = true;
      // The band is centred on the mean before the deduction, not on the reported mean.
      e.lo = std::min(e.lo, m - year.spread);
      e.hi = std::max(e.hi, m + year.spread);
    }
  }
  return e;
}

std::vector<LegendItem> CashFlowLegend(bool any_band) {
  std::vector<LegendItem> legend;
  if (any_band) {
    // The band's entry appears only when some year has a band, matching the note CashFlowChart
    // appends otherwise.
    legend.push_back(AreaItem("mean ± one spread", "band"));
  }
  legend.push_back(LineItem("mean before the deduction", "mean",
                            Marker::kCircle, "mean-dot"));
  legend.push_back(LineItem("mean as reported", "reported"));
  legend.push_back(AreaItem("construction years", "construction"));
  legend.push_back(
      LineItem("commissioning (median year)", "mark-commissioning"));
  legend.push_back(LineItem("make-up wells (median years)", "mark-makeup"));
  return legend;
}

// Project years count from 1 up to the number of years drawn.
bool WithinYears(int32_t year, size_t n) {
  return year >= 1 && static_cast<size_t>(year) <= n;
}

// The median commissioning year and the median make-up years (7 and 15
// years later), with their ranges from the 10 % to the 90 % quantile.
struct Marks {
  int32_t commissioning = 0;
  std::vector<YearRange> years;  // commissioning, then the make-up years
};

Marks MarksOf(const PageData& data) {
  Marks marks;
  if (!data.commissioning) return marks;
  const YearRange& c = *data.commissioning;
  marks.commissioning = c.median;
  // The make-up years and their P10 and P90 bounds are the commissioning figures shifted by 7 and
  // 15: a median of 3 with a range of 2 to 5 gives make-up years 10 (9 to 12) and 18 (17 to 20).
  for (int32_t after : {0, 7, 15}) {
    marks.years.push_back({c.median + after, c.low + after, c.high + after});
  }
  return marks;
}

std::string RangeText(const YearRange& r) {
  // A range that collapses to one year is left out of the label.
  if (r.low == r.high) return "";
  return " (P10-P90 " + std::to_string(r.low) + " to " +
         std::to_string(r.high) + ")";
}

// Labels of the commissioning year and the two make-up years that fall
// within the years drawn, in that order.
std::vector<TopLabel> YearMarks(const PageData& data, const LinearScale& x) {
  size_t n = data.years.size();
  std::vector<TopLabel> labels;
  const Marks marks = MarksOf(data);
  for (size_t i = 0; i < marks.years.size(); ++i) {
    const YearRange& r = marks.years[i];
    // A mark outside the drawn years is skipped, so labels may hold fewer than three entries, and
    // label 0 is not always the commissioning year.
    if (!WithinYears(r.median, n)) continue;
    labels.push_back(
        {x(r.median), (i == 0 ? "commissioning, year " : "make-up, year ") +
                          std::to_string(r.median) + RangeText(r)});
  }
  return labels;
}

// Every year up to 15 years; beyond, whole steps that start at year 1.
Ticks YearTicks(size_t n) {
  Ticks ticks;
  // With 15 years or fewer, every year gets a tick.
  if (n <= 15) {
    for (size_t i = 1; i <= n; ++i) ticks.values.push_back(i);
    return ticks;
  }
  Ticks nice = WholeTicks(1, n, 12);
  for (double v : nice.values) {
    if (v >= 1 && v <= n) ticks.values.push_back(v);
  }
  // Ticks outside 1 to n are dropped above, and year 1 is put first whenever it is missing.
  if (ticks.values.empty() || ticks.values.front() != 1) {
    ticks.values.insert(ticks.values.begin(), 1);
  }
  return ticks;
}

// The construction years, those before the commissioning year, hatched.
void DrawConstruction(Svg& svg, const Frame& f, const LinearScale& x,
                      int32_t commissioning_year, size_t n) {
  // The hatch ends halfway before the commissioning year: commissioning in year 4 gives 3.5,
  // covering years 1 to 3. Commissioning in year 1 or earlier clamps to 0.5, and a year past n
  // clamps to n + 0.5, covering the whole plot.
  double construction_end =
      std::clamp(static_cast<double>(commissioning_year) - 0.5, 0.5,
                 static_cast<double>(n) + 0.5);
  // At 0.5 there are no construction years, so no rectangle is drawn.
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
    // A run of one year would enclose no area.
    if (a == b) continue;  // a band needs two years to have an area
    PathBuilder band;
    for (size_t i = a; i <= b; ++i) {
      double m = years[i].mean_before_deduction;
      // Year index i is drawn at x = i + 1.
      double px = x(static_cast<double>(i + 1));
      if (i == a) {
        band.MoveTo(px, y(m + years[i].spread));
      } else {
        band.LineTo(px, y(m + years[i].spread));
      }
    }
    // Walks back from b down to a along the lower edge; testing i-- > a avoids wrapping the
    // unsigned index when a is 0. For a = 0 and b = 2, i takes 2, 1 and 0.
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
    // Markers are drawn after both lines, so they paint over them.
    for (size_t i = a; i <= b; ++i) {
      DrawMarker(svg, Marker::kCircle, x(static_cast<double>(i + 1)),
                 y(years[i].mean_before_deduction), "mean-dot");
    }
  }
}

// A line across the plot at each marked year.
void DrawYearMarks(Svg& svg, const PageData& data, const TopLabels& marks,
                   const Frame& f) {
  // This repeats the range test of YearMarks: when the commissioning year falls outside the drawn
  // years, label 0 is a make-up year and must get the make-up class.
  bool commissioning_marked =
      data.commissioning &&
      WithinYears(data.commissioning->median, data.years.size());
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
  // With no years there is no axis to draw.
  if (n == 0) {
    return ChartNote(
        "No cash-flow years to draw: the last realisation has no project "
        "years.");
  }
  CashFlowExtent extent = ExtentOf(years);
  // No year has both means finite, so there is no line to draw.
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
  // The value axis runs from the first tick to the last, with bottom and top of the frame as its
  // pixel ends.
  LinearScale y{yt.values.front(), yt.values.back(), f.bottom, f.top};

  // Drawn before the axes and lines, so they paint over the hatching.
  if (data.commissioning) {
    DrawConstruction(svg, f, x, data.commissioning->median, n);
  }
  Ticks xt = YearTicks(n);
  XAxis(svg, f, xt.Positions(x), xt.Labels(), "project year");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(), "cash flow, million USD");
  svg.Line(f.left, y(0), f.right, y(0), "zero");
  // The band is drawn before the means, so the lines stay visible over it.
  DrawBands(svg, years, x, y);
  DrawMeans(svg, years, x, y);
  DrawYearMarks(svg, data, marks, f);
  DrawTopLabels(svg, marks, f);

  std::string out = svg.Finish();
  // The note follows the chart whenever no year has a finite spread, e.g. a run of a single
  // realisation.
  if (!extent.any_band) {
    out += ChartNote(
        "The spread of a year needs at least two realisations; the band of "
        "one spread is left out.");
  }
  return out;
}

}  // namespace kestrune
