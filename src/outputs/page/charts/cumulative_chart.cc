#include "outputs/page/charts/cumulative_chart.h"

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

bool HasMedian(const CumulativeRange& r) { return std::isfinite(r.median); }

bool HasBand(const CumulativeRange& r) {
  return HasMedian(r) && std::isfinite(r.low) && std::isfinite(r.high);
}

// Why the fan cannot be drawn; nothing when it can.
std::optional<std::string> FanNote(const PageData& data) {
  if (!data.decision) {
    return ChartNote("Decision figures were not computed for this run.");
  }
  const std::vector<CumulativeRange>& years = data.decision->cumulative;
  if (years.empty()) {
    return ChartNote("No cash-flow years to draw: the run has no years.");
  }
  if (std::none_of(years.begin(), years.end(), HasMedian)) {
    return ChartNote(
        "The cumulative cash flows are not finite numbers, so there is no "
        "fan to draw.");
  }
  return std::nullopt;
}

// The span of what is drawn, with 0 (the start) always in it.
std::pair<double, double> Span(const std::vector<CumulativeRange>& years) {
  double lo = 0, hi = 0;
  for (const CumulativeRange& r : years) {
    if (!HasMedian(r)) continue;
    lo = std::min(lo, r.median);
    hi = std::max(hi, r.median);
    if (HasBand(r)) {
      lo = std::min(lo, r.low);
      hi = std::max(hi, r.high);
    }
  }
  return {lo, hi};
}

// "Never pays back within its years: 0 of 1,000 realisations (0 %; 95 %
// 0 to 0.37 %)".
std::string NeverText(const ShareData& never, int64_t realisations) {
  return "Never pays back within its years: " + FormatCount(never.count) +
         " of " + RealisationsText(realisations) + " (" +
         PercentDigits(never.share) + " %; 95 % " + PercentDigits(never.lower) +
         " to " + PercentDigits(never.upper) + " %)";
}

// "payback P50 12.3" and the like over each payback that comes within
// the years drawn; quantiles of one value share a label ("payback P90,
// P50 12.0").
std::vector<TopLabel> PaybackLabels(const DecisionData& d, double last_year,
                                    const LinearScale& x) {
  std::vector<TopLabel> labels;
  double labelled = NAN;
  std::string names;
  auto flush = [&] {
    if (names.empty()) return;
    labels.push_back(
        {x(labelled), "payback " + names + " " + FormatFixed(labelled, 1)});
    names.clear();
  };
  for (int q = 0; q < 3; ++q) {
    double v = d.payback.quantiles[q].value;
    if (!std::isfinite(v) || v < 0 || v > last_year) continue;
    if (v != labelled) flush();
    names += (names.empty() ? "" : ", ") + std::string(kQuantileNames[q]);
    labelled = v;
  }
  flush();
  return labels;
}

// Ticks at whole years from 0, none past the last year.
Ticks YearTicks(double last_year) {
  Ticks ticks = WholeTicks(0, last_year, 14);
  while (!ticks.values.empty() && ticks.values.back() > last_year) {
    ticks.values.pop_back();
  }
  return ticks;
}

bool AnyWidth(const std::vector<CumulativeRange>& years) {
  return std::any_of(years.begin(), years.end(), [](const CumulativeRange& r) {
    return HasBand(r) && r.high > r.low;
  });
}

// The band from the 10 % to the 90 % quantile over each run of years that
// have both, from 0 at the start when the run begins with year 1 (a run of
// one later year has no area and is left out).
void DrawBand(Svg& svg, const std::vector<CumulativeRange>& years,
              const LinearScale& x, const LinearScale& y) {
  auto has_band = [&](size_t i) { return HasBand(years[i]); };
  for (auto [a, b] : Runs(years.size(), has_band)) {
    if (a > 0 && a == b) continue;
    PathBuilder band;
    if (a == 0) {
      band.MoveTo(x(0), y(0));
    } else {
      band.MoveTo(x(a + 1.0), y(years[a].high));
    }
    for (size_t i = a; i <= b; ++i) band.LineTo(x(i + 1.0), y(years[i].high));
    for (size_t i = b + 1; i-- > a;) band.LineTo(x(i + 1.0), y(years[i].low));
    band.Close();
    svg.Path(band, "fan-band");
  }
}

// The median over each run of years that have one, with a marker on each
// year end.
void DrawMedian(Svg& svg, const std::vector<CumulativeRange>& years,
                const LinearScale& x, const LinearScale& y) {
  auto has_median = [&](size_t i) { return HasMedian(years[i]); };
  for (auto [a, b] : Runs(years.size(), has_median)) {
    PathBuilder line;
    if (a == 0) {
      line.MoveTo(x(0), y(0));
    } else {
      line.MoveTo(x(a + 1.0), y(years[a].median));
    }
    for (size_t i = a; i <= b; ++i) {
      line.LineTo(x(i + 1.0), y(years[i].median));
    }
    svg.Path(line, "fan-median");
    for (size_t i = a; i <= b; ++i) {
      DrawMarker(svg, Marker::kCircle, x(i + 1.0), y(years[i].median),
                 "fan-dot");
    }
  }
}

}  // namespace

std::string CumulativeChart(const PageData& data) {
  if (std::optional<std::string> note = FanNote(data)) return *note;
  const DecisionData& d = *data.decision;
  const std::vector<CumulativeRange>& years = d.cumulative;
  const double n = static_cast<double>(years.size());

  Svg svg("chart-cumulative", kChartWidth, kChartHeight,
          "Cumulative net cash flow: the median and the band from the 10 % "
          "to the 90 % quantile, with the payback marked");
  const bool band = AnyWidth(years);
  std::vector<LegendItem> legend;
  if (band) {
    legend.push_back(
        AreaItem("10 % to 90 % quantile, year by year", "fan-band"));
  }
  legend.push_back(
      LineItem("median", "fan-median", Marker::kCircle, "fan-dot"));
  legend.push_back(
      LineItem("payback P90, P50, P10 (sample quantiles)", "payback-line"));
  double baseline = DrawLegend(svg, legend) + kRowStep;
  svg.Text(16, baseline, NeverText(d.never_paid_back, data.realisations),
           "legend", "start");

  Frame f;
  LinearScale x{0, n, f.left, f.right};
  TopLabels labels = LayOutTopLabels(PaybackLabels(d, n, x), f);
  f.top = PlotTop(baseline, labels.row_count);
  auto [lo, hi] = Span(years);
  Ticks yt = NiceTicks(lo, hi, 8);
  LinearScale y{yt.values.front(), yt.values.back(), f.bottom, f.top};
  Ticks xt = YearTicks(n);

  XAxis(svg, f, xt.Positions(x), xt.Labels(), "years from the start");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(),
        "cumulative cash flow, million USD");
  svg.Line(f.left, y(0), f.right, y(0), "zero");
  if (band) DrawBand(svg, years, x, y);
  DrawMedian(svg, years, x, y);
  for (const TopLabel& label : labels.labels) {
    svg.Line(label.x, f.top, label.x, f.bottom, "payback-line");
  }
  DrawTopLabels(svg, labels, f);

  std::string out = svg.Finish();
  if (!band) {
    out += ChartNote(
        "The band from the 10 % to the 90 % quantile has no width in any "
        "year (a single realisation, or flows alike in every realisation): "
        "only the median is drawn.");
  }
  return out;
}

}  // namespace kestrune
