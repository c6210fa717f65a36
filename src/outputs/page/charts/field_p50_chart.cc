/*
 * Draws each well field's P50 rate of return against its production wells, with the pooled P50 as
 * a line across the plot over a band. FieldP50Chart first rules out a run without fields and a
 * study with no finite field P50. It then draws the legend, whose height sets the plot's top, and
 * scales x by whole wells and y over RateSpan. DrawPooled runs before DrawFields, so the field
 * bars and dots are painted over the band. FieldPlaces spreads fields that share a well count so
 * that their dots stand apart.
 */
#include "outputs/page/charts/field_p50_chart.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// A missing interval counts as not finite, so callers need no separate check that it is present.
bool Finite(const std::optional<Interval>& i) {
  return i && std::isfinite(i->lower) && std::isfinite(i->upper);
}

// The span of every finite P50, every finite interval and the pooled P50
// with its interval.
std::pair<double, double> RateSpan(const PageData& data) {
  // Both ends start at the opposite infinities, so the first finite value sets them; the caller
  // has already made sure at least one field P50 is finite.
  double lo = INFINITY, hi = -INFINITY;
  // The interval is taken only when the value itself is finite, so a finite interval around a
  // value that is not finite leaves the span unchanged.
  auto take = [&](const QuantileData& q) {
    if (!std::isfinite(q.value)) return;
    lo = std::min(lo, q.value);
    hi = std::max(hi, q.value);
    if (Finite(q.interval)) {
      lo = std::min(lo, q.interval->lower);
      hi = std::max(hi, q.interval->upper);
    }
  };
  // Index 1 of data.rates is read as the pooled P50 here and in FieldP50Chart; data.fields must be
  // set, which the caller checks.
  for (const FieldData& field : data.fields->rows) take(field.p50);
  take(data.rates[1]);
  return {lo, hi};
}

// The pooled P50 across the plot, over the band of its interval.
void DrawPooled(Svg& svg, const QuantileData& p50, const Frame& f,
                const LinearScale& y) {
  if (!std::isfinite(p50.value)) return;
  if (Finite(p50.interval)) {
    // SVG y grows downwards, so y(upper) is the smaller pixel and the height y(lower) - y(upper)
    // is positive.
    svg.Rect(f.left, y(p50.interval->upper), f.right - f.left,
             y(p50.interval->lower) - y(p50.interval->upper), "pooled-band");
  }
  svg.Line(f.left, y(p50.value), f.right, y(p50.value), "pooled-p50");
}

// Each field's interval as a bar with short ends, and its P50 as a dot.
void DrawFields(Svg& svg, const std::vector<FieldData>& rows,
                const LinearScale& x, const LinearScale& y) {
  const std::vector<double> places = FieldPlaces(rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    const QuantileData& p50 = rows[i].p50;
    if (!std::isfinite(p50.value)) continue;
    // With 13 wells at pixel 80 and 200 pixels a well, two fields of 16 wells at 15.95 and 16.05
    // land at pixels 670 and 690.
    const double px = x(places[i]);
    if (Finite(p50.interval)) {
      const double top = y(p50.interval->upper);
      const double bottom = y(p50.interval->lower);
      svg.Line(px, top, px, bottom, "whisker");
      // Each end cap is 8 pixels wide, centred on the bar.
      svg.Line(px - 4, top, px + 4, top, "whisker");
      svg.Line(px - 4, bottom, px + 4, bottom, "whisker");
    }
    DrawMarker(svg, Marker::kCircle, px, y(p50.value), "field-dot");
  }
}

}  // namespace

// The first pass counts the fields of each well count, and the second gives the k-th of them its
// offset, in field order.
std::vector<double> FieldPlaces(const std::vector<FieldData>& rows) {
  std::map<int32_t, int> sharing;
  for (const FieldData& field : rows) ++sharing[field.production_wells];
  std::map<int32_t, int> placed;
  std::vector<double> places;
  for (const FieldData& field : rows) {
    const int m = sharing[field.production_wells];
    const int k = placed[field.production_wells]++;
    // The m > 1 guard avoids dividing by zero. The group's full spread, (m - 1) * step, never
    // exceeds half a well. For m = 7 the step is 1/12, and for m = 2 it is 0.1.
    const double step = m > 1 ? std::min(0.1, 0.5 / (m - 1)) : 0;
    // Subtracting (m - 1) / 2 centres the group. For example, the first of two fields of 12 wells
    // goes to 11.95, and the first of seven of 14 wells goes to 13.75.
    places.push_back(field.production_wells + (k - (m - 1) / 2.0) * step);
  }
  return places;
}

std::string FieldP50Chart(const PageData& data) {
  if (!data.fields) {
    return ChartNote(
        "This run drew one well field; the P50 of each of several fields "
        "belongs to a study over well fields (--fields).");
  }
  const std::vector<FieldData>& rows = data.fields->rows;
  // none_of is true on an empty list, so this also returns a note when there are no rows, which
  // makes rows.front() below safe.
  if (std::none_of(rows.begin(), rows.end(), [](const FieldData& field) {
        return std::isfinite(field.p50.value);
      })) {
    return ChartNote(
        "No well field has a finite P50 of the rate of return, so there is "
        "nothing to draw.");
  }
  // Fields whose P50 is not finite still count towards the well range.
  int32_t fewest = rows.front().production_wells;
  int32_t most = fewest;
  for (const FieldData& field : rows) {
    fewest = std::min(fewest, field.production_wells);
    most = std::max(most, field.production_wells);
  }
  auto [lo, hi] = RateSpan(data);

  Svg svg("chart-field-p50", kChartWidth, kChartHeight,
          "Each well field's P50 rate of return with its 95 % interval "
          "against its production wells, and the pooled P50");
  std::vector<LegendItem> legend = {
      LineItem("a field's own P50 and its 95 % interval", "whisker",
               Marker::kCircle, "field-dot")};
  const QuantileData& pooled = data.rates[1];
  if (std::isfinite(pooled.value)) {
    legend.push_back(
        LineItem("pooled P50, " + FormatFixed(pooled.value, 4), "pooled-p50"));
    if (Finite(pooled.interval)) {
      legend.push_back(
          AreaItem("its 95 % interval over the fields", "pooled-band"));
    }
  }
  Frame f;
  // The legend is drawn first because its baseline fixes the plot's top; no row of top labels is
  // reserved.
  f.top = PlotTop(DrawLegend(svg, legend), 0);
  // One extra well on each side keeps dots moved aside by up to a quarter well inside the plot.
  // For example, fields of 14 and 16 wells give an axis from 13 to 17.
  const Ticks xt = WholeTicks(fewest - 1, most + 1, 12);
  const Ticks yt = NiceTicks(lo, hi, 8);
  // The scales run between the first and last ticks, not the data's span, so the end ticks sit on
  // the plot's edges.
  const LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};
  const LinearScale y{yt.values.front(), yt.values.back(), f.bottom, f.top};
  XAxis(svg, f, xt.Positions(x), xt.Labels(), "production wells of the field");
  YAxis(svg, f, true, yt.Positions(y), yt.Labels(),
        "P50 rate of return, fraction per year");
  // The pooled band is drawn before the fields so that it lies underneath them.
  DrawPooled(svg, pooled, f, y);
  DrawFields(svg, rows, x, y);
  return svg.Finish();
}

}  // namespace kestrune
