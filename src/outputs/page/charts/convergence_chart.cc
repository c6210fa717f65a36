/*
 * Draws the running P90, P50 and P10 rates against the number of realisations. Checkpoints are
 * first filtered to those with realisations and a finite rate. The span of their rates and
 * intervals picks the y ticks, and the first and last kept checkpoints bound the logarithmic x
 * scale. The legend fixes the plot's top; then the axes, the interval bands, and the lines with
 * their markers are drawn in that order.
 */
#include "outputs/page/charts/convergence_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/svg.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// How each of P90, P50 and P10 is drawn.
constexpr const char* kSeriesClass[3] = {"series-p90", "series-p50",
                                         "series-p10"};
// These are indexed by series in the legend's order (0 P90, 1 P50, 2 P10), the same index that
// picks a checkpoint's quantiles entry.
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
    // Zero realisations are left out because the logarithmic x scale has no place for 0. A
    // checkpoint with no finite rate would have nothing to draw.
    if (c.realisations > 0 && any) points.push_back(&c);
  }
  return points;
}

bool IntervalDrawable(const QuantileData& q) {
  // An interval is drawn only around a finite rate, and only when both its ends are finite.
  return std::isfinite(q.value) && q.interval &&
         std::isfinite(q.interval->lower) && std::isfinite(q.interval->upper);
}

// The span of every finite rate and every drawable interval.
std::pair<double, double> RateSpan(const Points& points) {
  // Starting from the infinities lets the first finite rate set both ends. Every point passed in
  // holds a finite rate, so the result is finite.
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
    // Counts of 1 and up are written whole, with separators; a tick below 1 keeps its decimals.
    labels.push_back(v >= 1 ? FormatCount(static_cast<int64_t>(v))
                            : FormatFixed(v, ticks.decimals));
  }
  return labels;
}

// Scales from a checkpoint and a rate to pixels.
struct ConvergenceScales {
  // This refers to the caller's vector of points, so the scales must not outlive it.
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
      // The outline runs along the upper ends from left to right, then back along the lower ends,
      // and closes into one area.
      PathBuilder band;
      for (size_t i = a; i <= b; ++i) {
        if (i == a) {
          band.MoveTo(s.X(i), s.y(q(i).interval->upper));
        } else {
          band.LineTo(s.X(i), s.y(q(i).interval->upper));
        }
      }
      // This counts i down from b to a, testing before the decrement, so the loop ends without
      // wrapping the unsigned index when a is 0.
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
  // With fewer than two, the x scale would have the same count at both ends.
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
  // No labels sit above this plot, so only the legend pushes its top down.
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
  // The bands go first so that the lines and markers, written later, are painted over them.
  DrawIntervalBands(svg, scales);
  DrawSeries(svg, scales);
  return svg.Finish();
}

}  // namespace kestrune
