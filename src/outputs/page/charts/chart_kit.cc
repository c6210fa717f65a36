/*
 * Builds the shared pieces of the page's charts, each writing straight into an Svg so the markup
 * follows the order of calls. A legend's places and the top labels' row_count are worked out
 * before anything is drawn, since PlotTop needs both to fix where the plot starts. DrawLegend then
 * calls each entry's swatch closure at its place. The axes, exceedance steps and Runs work on a
 * Frame and on scales the caller has built.
 */
#include "outputs/page/charts/chart_kit.h"

#include <algorithm>

namespace kestrune {

std::string ChartNote(std::string_view text) {
  return "<p class=\"note\">" + EscapeText(text) + "</p>\n";
}

// The three shapes are about the same size: a circle of radius 3.5, a 7 by 7 square centred on (x,
// y), and a diamond reaching 5 pixels out along each axis.
void DrawMarker(Svg& svg, Marker marker, double x, double y,
                std::string_view cls) {
  switch (marker) {
    case Marker::kNone:
      break;
    case Marker::kCircle:
      svg.Circle(x, y, 3.5, cls);
      break;
    case Marker::kSquare:
      svg.Rect(x - 3.5, y - 3.5, 7, 7, cls);
      break;
    case Marker::kDiamond: {
      PathBuilder d;
      d.MoveTo(x, y - 5);
      d.LineTo(x + 5, y);
      d.LineTo(x, y + 5);
      d.LineTo(x - 5, y);
      d.Close();
      svg.Path(d, cls);
      break;
    }
  }
}

LegendItem LineItem(std::string text, std::string cls, Marker marker,
                    std::string marker_cls) {
  // The lambda copies cls, marker and marker_cls because DrawLegend runs it after these arguments
  // are gone.
  return {std::move(text),
          [cls, marker, marker_cls](Svg& svg, double x, double y) {
            svg.Line(x, y - 4, x + 28, y - 4, cls);
            DrawMarker(svg, marker, x + 14, y - 4, marker_cls);
          }};
}

LegendItem AreaItem(std::string text, std::string cls) {
  return {std::move(text), [cls](Svg& svg, double x, double y) {
            svg.Rect(x, y - 11, 28, 12, cls);
          }};
}

std::vector<std::pair<double, double>> LegendPlaces(
    const std::vector<LegendItem>& items, double width) {
  // An entry takes 28 + 6 pixels of swatch, then its text, then a 26-pixel gap that does not count
  // against the margin. At width 300 with entries 138 wide, the second entry ends at 266, within
  // 284, and stays on the row. The third would end at 404, so it wraps to (16, 38). The first
  // entry of a row never wraps.
  const double kLeft = 16, kFirstBaseline = 20, kSwatch = 28, kGap = 26;
  std::vector<std::pair<double, double>> places;
  double x = kLeft, y = kFirstBaseline;
  for (const LegendItem& item : items) {
    double w = kSwatch + 6 + ApproxTextWidth(item.text, kLegendFont) + kGap;
    if (x > kLeft && x + w - kGap > width - kLeft) {
      x = kLeft;
      y += kRowStep;
    }
    places.emplace_back(x, y);
    x += w;
  }
  return places;
}

double LegendBaseline(const std::vector<LegendItem>& items, double width) {
  auto places = LegendPlaces(items, width);
  return places.empty() ? 0 : places.back().second;
}

double DrawLegend(Svg& svg, const std::vector<LegendItem>& items) {
  auto places = LegendPlaces(items, svg.width());
  for (size_t i = 0; i < items.size(); ++i) {
    auto [x, y] = places[i];
    items[i].swatch(svg, x, y);
    svg.Text(x + 34, y, items[i].text, "legend", "start");
  }
  return LegendBaseline(items, svg.width());
}

TopLabels LayOutTopLabels(std::vector<TopLabel> labels, const Frame& frame) {
  TopLabels out;
  std::vector<double> widths;
  for (const TopLabel& label : labels) {
    double w = ApproxTextWidth(label.text, kLabelFont);
    widths.push_back(w);
    // Keep a label inside the plot's width even when its mark is near an
    // edge.
    double lo = frame.left + w / 2, hi = frame.right - w / 2;
    // A label wider than the plot has lo above hi, which std::clamp does not allow, so such a
    // label is centred on the plot instead.
    out.centres.push_back(lo <= hi ? std::clamp(label.x, lo, hi)
                                   : (frame.left + frame.right) / 2);
  }
  out.rows = StaggerRows(out.centres, widths, 10);
  for (int r : out.rows) out.row_count = std::max(out.row_count, r + 1);
  out.labels = std::move(labels);
  return out;
}

void DrawTopLabels(Svg& svg, const TopLabels& labels, const Frame& frame) {
  for (size_t i = 0; i < labels.labels.size(); ++i) {
    // Row 0 sits 8 pixels above the plot and each higher row kRowStep more: with top 100, rows 0
    // and 1 go at 92 and 74.
    double y = frame.top - 8 - labels.rows[i] * kRowStep;
    svg.Text(labels.centres[i], y, labels.labels[i].text, "label");
  }
}

double PlotTop(double legend_baseline, int label_rows) {
  return std::max(kPlotTop, legend_baseline + 16 + label_rows * kRowStep);
}

void XAxis(Svg& svg, const Frame& f, const std::vector<double>& positions,
           const std::vector<std::string>& labels, std::string_view title) {
  for (size_t i = 0; i < positions.size(); ++i) {
    double x = positions[i];
    svg.Line(x, f.top, x, f.bottom, "grid");
    svg.Line(x, f.bottom, x, f.bottom + 5, "axis");
    svg.Text(x, f.bottom + 20, labels[i], "tick");
  }
  svg.Line(f.left, f.bottom, f.right, f.bottom, "axis");
  svg.Text((f.left + f.right) / 2, f.bottom + 44, title, "axis-title");
}

void YAxis(Svg& svg, const Frame& f, bool left,
           const std::vector<double>& positions,
           const std::vector<std::string>& labels, std::string_view title) {
  double x = left ? f.left : f.right;
  double out = left ? -1 : 1;
  for (size_t i = 0; i < positions.size(); ++i) {
    double y = positions[i];
    if (left) svg.Line(f.left, y, f.right, y, "grid");
    svg.Line(x, y, x + 5 * out, y, "axis");
    svg.Text(x + 8 * out, y + 4, labels[i], "tick", left ? "end" : "start");
  }
  svg.Line(x, f.top, x, f.bottom, "axis");
  double widest = 0;
  for (const std::string& label : labels) {
    widest = std::max(widest, ApproxTextWidth(label, kTickFont));
  }
  // The title clears the widest tick label: 8 pixels out to the label, the label's width, 10 more,
  // then half the title's font size, since the title is turned.
  double title_x = x + out * (8 + widest + 10 + kTitleFont / 2);
  svg.Text(title_x, (f.top + f.bottom) / 2, title, "axis-title", "middle",
           left ? -90 : 90);
}

void DrawExceedanceSteps(Svg& svg, const std::vector<ExceedancePoint>& curve,
                         const Frame& f, const LinearScale& x,
                         const LinearScale& y, std::string_view cls) {
  PathBuilder path;
  // The path starts at the left edge on the first point's share at or above. Each point then adds
  // a level run to its value, a drop to its own share at or above, and a drop to its share above,
  // which becomes the new level.
  double last_x = f.left, last_y = y(curve.front().at_or_above);
  path.MoveTo(last_x, last_y);
  auto to = [&](double px, double py) {
    // Points are compared as they will be written, so a corner that rounds onto the last one adds
    // no zero-length segment.
    if (FormatCoord(px) == FormatCoord(last_x) &&
        FormatCoord(py) == FormatCoord(last_y)) {
      return;
    }
    path.LineTo(px, py);
    last_x = px;
    last_y = py;
  };
  double level = curve.front().at_or_above;
  for (const ExceedancePoint& p : curve) {
    to(x(p.value), y(level));
    to(x(p.value), y(p.at_or_above));
    to(x(p.value), y(p.above));
    level = p.above;
  }
  to(f.right, y(level));
  svg.Path(path, cls);
}

std::vector<std::pair<size_t, size_t>> Runs(
    size_t n, const std::function<bool(size_t)>& drawable) {
  std::vector<std::pair<size_t, size_t>> runs;
  // Each run grows while the next index is drawable, and the scan resumes after it: "1101110"
  // gives [0, 1] and [3, 5].
  for (size_t i = 0; i < n;) {
    if (!drawable(i)) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < n && drawable(j + 1)) ++j;
    runs.emplace_back(i, j);
    i = j + 1;
  }
  return runs;
}

}  // namespace kestrune
