// What the report page's charts are built from: the size of a drawing and
// its plot area, the font sizes of chart texts, a note in place of a chart,
// legends, point markers, labels above the plot, axes with grid lines,
// exceedance curves as steps, and the runs of points a series can draw.
//
// Everything here draws into an Svg (outputs/page/svg.h) at once, so a chart's
// markup follows the order of its calls. The class names given are those
// of the page's style sheet.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_CHART_KIT_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_CHART_KIT_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outputs/page/page_model.h"
#include "outputs/page/svg.h"

namespace kestrune {

// Size of every chart's drawing, in pixels (the page scales it down on a
// narrower window), and the plot area inside it; the tornado chart's height
// grows with its rows and its plot starts further right, after the names.
inline constexpr double kChartWidth = 960;
inline constexpr double kChartHeight = 400;
inline constexpr double kPlotLeft = 80;
inline constexpr double kPlotRight = 880;
inline constexpr double kPlotTop = 56;
inline constexpr double kPlotBottom = 340;

// Font sizes of the chart texts (pixels); the page's style sheet gives the
// classes "tick", "axis-title", "label" and "legend" the same sizes.
inline constexpr double kTickFont = 12;
inline constexpr double kTitleFont = 14;
inline constexpr double kLabelFont = 13;
inline constexpr double kLegendFont = 13;
// Vertical distance between stacked labels and between legend rows.
inline constexpr double kRowStep = 18;

// The plot area of a chart, in pixels.
struct Frame {
  double left = kPlotLeft, right = kPlotRight;
  double top = kPlotTop, bottom = kPlotBottom;
};

// A <p class="note"> saying `text` (escaped), where a chart cannot be
// drawn.
std::string ChartNote(std::string_view text);

// One entry of a chart's legend: a swatch that `swatch` draws in the box
// (x, y - 10, 28, 14) for a baseline y, then the text.
struct LegendItem {
  std::string text;
  std::function<void(Svg&, double x, double y)> swatch;
};

// Point markers; their shapes tell series apart where colour does not.
enum class Marker { kNone, kCircle, kSquare, kDiamond };

// Draws `marker` centred on (x, y) in class `cls`; kNone draws nothing.
void DrawMarker(Svg& svg, Marker marker, double x, double y,
                std::string_view cls);

// A legend entry for a line of class `cls`, with `marker` of class
// `marker_cls` on its middle.
LegendItem LineItem(std::string text, std::string cls,
                    Marker marker = Marker::kNone, std::string marker_cls = "");
// A legend entry for a filled area of class `cls`.
LegendItem AreaItem(std::string text, std::string cls);

// Where each legend entry goes, in rows from the left of a drawing `width`
// wide, an entry wrapping to the next row before it would pass the right
// margin: the (x, baseline) of each, in order.
std::vector<std::pair<double, double>> LegendPlaces(
    const std::vector<LegendItem>& items, double width);

// The baseline of the legend's last row (0 for no items).
double LegendBaseline(const std::vector<LegendItem>& items, double width);

// Draws the legend at the top of the drawing; returns LegendBaseline.
double DrawLegend(Svg& svg, const std::vector<LegendItem>& items);

// A label centred above the plot on the position x of its mark.
struct TopLabel {
  double x;
  std::string text;
};

// Labels laid out above the plot: each centred on its mark but kept within
// the plot's width, and stacked in rows (0 nearest the plot) where they
// would overlap.
struct TopLabels {
  std::vector<TopLabel> labels;
  std::vector<double> centres;  // of each label
  std::vector<int> rows;        // of each label
  int row_count = 0;
};

// Lays `labels` out between frame.left and frame.right.
TopLabels LayOutTopLabels(std::vector<TopLabel> labels, const Frame& frame);

// Draws the labels above frame.top.
void DrawTopLabels(Svg& svg, const TopLabels& labels, const Frame& frame);

// The top of the plot below a legend whose last baseline is
// `legend_baseline` and `label_rows` rows of labels; never above kPlotTop.
double PlotTop(double legend_baseline, int label_rows);

// A horizontal axis along the bottom of `frame`: a grid line, a tick and
// a label at each position (pixels), and `title` below.
void XAxis(Svg& svg, const Frame& frame, const std::vector<double>& positions,
           const std::vector<std::string>& labels, std::string_view title);

// A vertical axis on the left of `frame` (ticks, labels and grid lines) or
// on its right (ticks and labels only), with `title` turned along it
// beyond the widest label.
void YAxis(Svg& svg, const Frame& frame, bool left,
           const std::vector<double>& positions,
           const std::vector<std::string>& labels, std::string_view title);

// An exceedance curve as steps, one path of class `cls`: level with the
// first point's share at or above it from the plot's left edge, down at
// each point from its share at or above it to its share above it, and on
// to the right edge. A corner that repeats the last (as written, to the
// hundredth of a pixel) is left out. Precondition: `curve` is not empty,
// its values ascending.
void DrawExceedanceSteps(Svg& svg, const std::vector<ExceedancePoint>& curve,
                         const Frame& f, const LinearScale& x,
                         const LinearScale& y, std::string_view cls);

// The runs [first, last] of consecutive indices below `n` for which
// `drawable(i)` holds, in order: a series is drawn as one line per run,
// with gaps where it has no figures.
std::vector<std::pair<size_t, size_t>> Runs(
    size_t n, const std::function<bool(size_t)>& drawable);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_CHART_KIT_H_
