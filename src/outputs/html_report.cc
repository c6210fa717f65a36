#include "outputs/html_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>
#include <system_error>
#include <utility>

#include "outputs/svg.h"
#include "textio/format.h"

namespace kestrune {
namespace {

// Font sizes of the chart texts (pixels); the page's style sheet sets the
// same sizes through the classes below.
constexpr double kTickFont = 12;
constexpr double kTitleFont = 14;
constexpr double kLabelFont = 13;
constexpr double kLegendFont = 13;
// Vertical distance between stacked labels and legend rows.
constexpr double kRowStep = 18;

// A report figure with the report's decimals and rounding: the field of a
// formatted record without its leading blanks. The field is wide enough for
// any single-precision value, so the digits are those the report would show
// had its field room for them.
std::string ReportNumber(float value, int decimals) {
  std::string field = FixedField(value, 48, decimals);
  return field.substr(field.find_first_not_of(' '));
}

std::string Attr(std::string_view name, double value) {
  std::string out(" ");
  out += name;
  out += "=\"";
  out += FormatCoord(value);
  out += '"';
  return out;
}

std::string Attr(std::string_view name, std::string_view value) {
  std::string out(" ");
  out += name;
  out += "=\"";
  out += EscapeText(value);
  out += '"';
  return out;
}

std::string Note(std::string_view text) {
  return "<p class=\"note\">" + EscapeText(text) + "</p>\n";
}

bool Finite(double v) { return std::isfinite(v); }

// The plot area of a chart, in pixels.
struct Frame {
  double left = kPlotLeft, right = kPlotRight;
  double top = kPlotTop, bottom = kPlotBottom;
};

// Collects the elements of one chart.
class Svg {
 public:
  Svg(std::string id, double width, double height, std::string_view title)
      : id_(std::move(id)), width_(width) {
    text_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\"" +
            Attr("id", id_) +
            Attr("viewBox",
                 "0 0 " + FormatCoord(width) + " " + FormatCoord(height)) +
            Attr("width", width) + Attr("height", height) + " role=\"img\"" +
            Attr("aria-labelledby", id_ + "-title") + ">\n<title" +
            Attr("id", id_ + "-title") + ">" + EscapeText(title) + "</title>\n";
  }

  double width() const { return width_; }

  void Raw(std::string_view markup) { text_ += markup; }

  void Line(double x1, double y1, double x2, double y2, std::string_view cls) {
    text_ += "<line" + Attr("class", cls) + Attr("x1", x1) + Attr("y1", y1) +
             Attr("x2", x2) + Attr("y2", y2) + "/>\n";
  }

  void Rect(double x, double y, double w, double h, std::string_view cls) {
    text_ += "<rect" + Attr("class", cls) + Attr("x", x) + Attr("y", y) +
             Attr("width", std::max(w, 0.0)) +
             Attr("height", std::max(h, 0.0)) + "/>\n";
  }

  void Path(const PathBuilder& path, std::string_view cls) {
    if (path.empty()) return;
    text_ += "<path" + Attr("class", cls) + Attr("d", path.str()) + "/>\n";
  }

  void Circle(double cx, double cy, double r, std::string_view cls) {
    text_ += "<circle" + Attr("class", cls) + Attr("cx", cx) + Attr("cy", cy) +
             Attr("r", r) + "/>\n";
  }

  // anchor: "start", "middle" or "end"; rotate: degrees about (x, y).
  void Text(double x, double y, std::string_view text, std::string_view cls,
            std::string_view anchor = "middle", double rotate = 0) {
    text_ += "<text" + Attr("class", cls) + Attr("x", x) + Attr("y", y);
    if (anchor != "start") text_ += Attr("text-anchor", anchor);
    if (rotate != 0) {
      text_ +=
          Attr("transform", "rotate(" + FormatCoord(rotate) + " " +
                                FormatCoord(x) + " " + FormatCoord(y) + ")");
    }
    text_ += ">" + EscapeText(text) + "</text>\n";
  }

  std::string Finish() { return text_ + "</svg>\n"; }

 private:
  std::string id_;
  double width_;
  std::string text_;
};

// A hatching pattern for filled areas, so that they stay apart in grey.
std::string HatchPattern(std::string_view id, std::string_view cls,
                         double angle, double spacing) {
  return "<defs><pattern" + Attr("id", id) +
         " patternUnits=\"userSpaceOnUse\"" + Attr("width", spacing) +
         Attr("height", spacing) +
         Attr("patternTransform", "rotate(" + FormatCoord(angle) + ")") +
         "><line" + Attr("class", cls) + " x1=\"0\" y1=\"0\" x2=\"0\"" +
         Attr("y2", spacing) + "/></pattern></defs>\n";
}

// One entry of a chart's legend: a swatch drawn by `swatch` in the box
// (x, y - 10, 28, 14), then the text.
struct LegendItem {
  std::string text;
  std::function<void(Svg&, double x, double y)> swatch;
};

// Lays the legend out in rows from the left of the drawing, wrapping before
// the right edge; returns the y of the baseline of its last row.
// Where each legend entry goes: rows from the left of a drawing `width`
// wide, wrapping before its right edge. Returns the (x, baseline) of each.
std::vector<std::pair<double, double>> LegendPlaces(
    const std::vector<LegendItem>& items, double width) {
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

// The baseline of the legend's last row.
double LegendBaseline(const std::vector<LegendItem>& items, double width) {
  auto places = LegendPlaces(items, width);
  return places.empty() ? 0 : places.back().second;
}

// Draws the legend; returns the baseline of its last row.
double DrawLegend(Svg& svg, const std::vector<LegendItem>& items) {
  auto places = LegendPlaces(items, svg.width());
  for (size_t i = 0; i < items.size(); ++i) {
    auto [x, y] = places[i];
    items[i].swatch(svg, x, y);
    svg.Text(x + 34, y, items[i].text, "legend", "start");
  }
  return LegendBaseline(items, svg.width());
}

// Point markers; their shapes tell series apart where colour does not.
enum class Marker { kNone, kCircle, kSquare, kDiamond };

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

LegendItem LineItem(std::string text, std::string cls,
                    Marker marker = Marker::kNone,
                    std::string marker_cls = "") {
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

// Labels centred on positions along the top edge of the plot, stacked in
// rows above it where they would overlap. Returns the number of rows.
struct TopLabel {
  double x;
  std::string text;
};

int TopLabelRows(const std::vector<TopLabel>& labels, const Frame& frame,
                 std::vector<int>* rows, std::vector<double>* centres) {
  std::vector<double> widths;
  centres->clear();
  for (const TopLabel& label : labels) {
    double w = ApproxTextWidth(label.text, kLabelFont);
    widths.push_back(w);
    // Keep a label inside the plot's width even when its mark is near an
    // edge.
    double lo = frame.left + w / 2, hi = frame.right - w / 2;
    centres->push_back(lo <= hi ? std::clamp(label.x, lo, hi)
                                : (frame.left + frame.right) / 2);
  }
  *rows = StaggerRows(*centres, widths, 10);
  int count = 0;
  for (int r : *rows) count = std::max(count, r + 1);
  return count;
}

void DrawTopLabels(Svg& svg, const std::vector<TopLabel>& labels,
                   const std::vector<int>& rows,
                   const std::vector<double>& centres, const Frame& frame) {
  for (size_t i = 0; i < labels.size(); ++i) {
    double y = frame.top - 8 - rows[i] * kRowStep;
    svg.Text(centres[i], y, labels[i].text, "label");
  }
}

// Top of the plot below a legend whose last baseline is `legend_baseline`
// and `label_rows` rows of labels.
double PlotTop(double legend_baseline, int label_rows) {
  return std::max(kPlotTop, legend_baseline + 16 + label_rows * kRowStep);
}

// Horizontal axis at the bottom of the frame, with grid lines.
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

// Vertical axis on the left (with grid lines) or on the right (ticks only).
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
  double title_x = x + out * (8 + widest + 10 + kTitleFont / 2);
  svg.Text(title_x, (f.top + f.bottom) / 2, title, "axis-title", "middle",
           left ? -90 : 90);
}

std::vector<std::string> Labels(const Ticks& ticks) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < ticks.values.size(); ++i) {
    labels.push_back(ticks.Label(i));
  }
  return labels;
}

template <typename Scale>
std::vector<double> Positions(const Ticks& ticks, const Scale& scale) {
  std::vector<double> positions;
  for (double v : ticks.values) positions.push_back(scale(v));
  return positions;
}

// Ticks for a count or a year: whole numbers only.
Ticks WholeTicks(double lo, double hi, int max_ticks) {
  Ticks ticks = NiceTicks(lo, hi, max_ticks);
  if (ticks.step < 1) {
    ticks = Ticks{};
    ticks.step = 1;
    for (double v = std::floor(lo); v <= std::ceil(hi); ++v) {
      ticks.values.push_back(v);
    }
  }
  return ticks;
}

// Runs of consecutive indices for which `ok(i)` holds.
std::vector<std::pair<size_t, size_t>> Runs(
    size_t n, const std::function<bool(size_t)>& ok) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < n;) {
    if (!ok(i)) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < n && ok(j + 1)) ++j;
    runs.emplace_back(i, j);
    i = j + 1;
  }
  return runs;
}

std::string Signed(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (text.find_first_not_of("0.") == std::string::npos) return text;
  return value > 0 ? "+" + text : text;
}

// `text` cut at a character boundary, with an ellipsis, so that it is
// estimated to fit in `room` pixels.
std::string FitText(std::string text, double room, double font_size) {
  if (ApproxTextWidth(text, font_size) <= room) return text;
  const std::string kEllipsis = "\u2026";
  while (!text.empty() && ApproxTextWidth(text + kEllipsis, font_size) > room) {
    // One whole character: its continuation bytes, then its first byte.
    while (!text.empty() &&
           (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) {
      text.pop_back();
    }
    if (!text.empty()) text.pop_back();
  }
  return text + kEllipsis;
}

// `text` in at most `max_lines` lines, broken at blanks, each estimated to
// fit in `room` pixels; a word too long for a line, or words beyond the
// last line, are cut short with an ellipsis.
std::vector<std::string> WrapText(const std::string& text, double room,
                                  double font_size, size_t max_lines) {
  if (max_lines <= 1) return {FitText(text, room, font_size)};
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    std::string longer = line.empty() ? word : line + " " + word;
    if (line.empty() || ApproxTextWidth(longer, font_size) <= room) {
      line = longer;
      continue;
    }
    lines.push_back(line);
    line = word;
    if (lines.size() + 1 == max_lines) {
      // The last line takes the rest.
      if (pos < text.size()) line += " " + text.substr(pos);
      pos = text.size();
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  for (std::string& l : lines) l = FitText(l, room, font_size);
  return lines;
}

// "1 realisation", "1,000 realisations".
std::string Realisations(int64_t n) {
  return FormatCount(n) + (n == 1 ? " realisation" : " realisations");
}

constexpr double kThresholds[3] = {0.9, 0.5, 0.1};

}  // namespace

std::string CashFlowChart(const PageData& data) {
  const std::vector<YearData>& years = data.years;
  size_t n = years.size();
  if (n == 0) {
    return Note(
        "No cash-flow years to draw: the last realisation has no project "
        "years.");
  }
  auto has_mean = [&](size_t i) {
    return Finite(years[i].mean_before_deduction) && Finite(years[i].mean);
  };
  auto has_band = [&](size_t i) {
    return has_mean(i) && Finite(years[i].spread);
  };
  double lo = 0, hi = 0;
  bool any_mean = false, any_band = false;
  for (size_t i = 0; i < n; ++i) {
    if (!has_mean(i)) continue;
    any_mean = true;
    double m = years[i].mean_before_deduction;
    lo = std::min({lo, m, static_cast<double>(years[i].mean)});
    hi = std::max({hi, m, static_cast<double>(years[i].mean)});
    if (has_band(i)) {
      any_band = true;
      lo = std::min(lo, m - years[i].spread);
      hi = std::max(hi, m + years[i].spread);
    }
  }
  if (!any_mean) {
    return Note(
        "The yearly means are not finite numbers, so there is no cash flow "
        "to draw.");
  }

  Svg svg("chart-cash-flow", kChartWidth, kChartHeight,
          "Mean yearly cash flow with a band of one spread on either side");
  svg.Raw(HatchPattern("cash-flow-hatch", "hatch-line", 45, 8));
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
  double legend_baseline = DrawLegend(svg, legend);

  Frame f;
  LinearScale x{0.5, static_cast<double>(n) + 0.5, f.left, f.right};
  std::vector<TopLabel> labels;
  auto mark = [&](int32_t year, std::string text) {
    if (year >= 1 && static_cast<size_t>(year) <= n) {
      labels.push_back({x(year), std::move(text)});
    }
  };
  mark(data.commissioning_year,
       "commissioning, year " + std::to_string(data.commissioning_year));
  mark(data.first_makeup_year,
       "make-up, year " + std::to_string(data.first_makeup_year));
  mark(data.second_makeup_year,
       "make-up, year " + std::to_string(data.second_makeup_year) + " (" +
           std::to_string(data.makeup_wells) + " wells)");
  std::vector<int> rows;
  std::vector<double> centres;
  int label_rows = TopLabelRows(labels, f, &rows, &centres);
  f.top = PlotTop(legend_baseline, label_rows);

  Ticks yt = NiceTicks(lo, hi, 8);
  LinearScale y{yt.values.front(), yt.values.back(), f.bottom, f.top};

  // Construction years: those before the commissioning year.
  double construction_end =
      std::clamp(static_cast<double>(data.commissioning_year) - 0.5, 0.5,
                 static_cast<double>(n) + 0.5);
  if (construction_end > 0.5) {
    svg.Rect(f.left, f.top, x(construction_end) - f.left, f.bottom - f.top,
             "construction");
  }

  Ticks xt;
  if (n <= 15) {
    for (size_t i = 1; i <= n; ++i) xt.values.push_back(i);
  } else {
    Ticks nice = WholeTicks(1, n, 12);
    for (double v : nice.values) {
      if (v >= 1 && v <= n) xt.values.push_back(v);
    }
    if (xt.values.empty() || xt.values.front() != 1) {
      xt.values.insert(xt.values.begin(), 1);
    }
  }
  XAxis(svg, f, Positions(xt, x), Labels(xt), "project year");
  YAxis(svg, f, true, Positions(yt, y), Labels(yt), "cash flow, million USD");
  svg.Line(f.left, y(0), f.right, y(0), "zero");

  for (auto [a, b] : Runs(n, has_band)) {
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
  for (auto [a, b] : Runs(n, has_mean)) {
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
  for (size_t i = 0; i < labels.size(); ++i) {
    bool commissioning = i == 0 && data.commissioning_year >= 1 &&
                         static_cast<size_t>(data.commissioning_year) <= n;
    svg.Line(labels[i].x, f.top, labels[i].x, f.bottom,
             commissioning ? "mark-commissioning" : "mark-makeup");
  }
  DrawTopLabels(svg, labels, rows, centres, f);

  std::string out = svg.Finish();
  if (!any_band) {
    out += Note(
        "The spread of a year needs at least two realisations; the band of "
        "one spread is left out.");
  }
  return out;
}

std::string RateHistogramChart(const PageData& data) {
  const std::vector<RateClass>& classes = data.rate_classes;
  if (classes.empty()) return Note("The histogram has no classes.");
  if (data.realisations < 2) {
    return Note("A single realisation has one rate of return, " +
                ReportNumber(classes.front().midpoint, 3) +
                "; a histogram needs at least two realisations.");
  }
  double w = data.class_width;
  bool finite = Finite(w);
  int32_t most = 0;
  for (const RateClass& c : classes) {
    finite = finite && Finite(c.midpoint) && Finite(c.exceedance);
    most = std::max(most, c.count);
  }
  if (!finite) {
    return Note(
        "The rates of return are not all finite numbers; the histogram cannot "
        "be drawn.");
  }
  if (!(w > 0)) {
    return Note("All " + FormatCount(data.realisations) +
                " realisations have the same rate of return, " +
                ReportNumber(classes.front().midpoint, 3) +
                ", so there is no spread to draw.");
  }

  Svg svg("chart-rate-histogram", kChartWidth, kChartHeight,
          "Histogram of the rates of return with the probability of "
          "exceeding each rate");
  double legend_baseline =
      DrawLegend(svg, {AreaItem("realisations per class", "bar"),
                       LineItem("probability of exceeding", "exceedance",
                                Marker::kSquare, "exc-dot"),
                       LineItem("P90, P50, P10 as reported", "p-line")});

  Frame f;
  double lo = classes.front().midpoint - w / 2;
  double hi = classes.back().midpoint + w / 2;
  const float reported[3] = {data.p90, data.p50, data.p10};
  for (float p : reported) {
    if (Finite(p)) {
      lo = std::min(lo, static_cast<double>(p));
      hi = std::max(hi, static_cast<double>(p));
    }
  }
  Ticks xt = NiceTicks(lo, hi, 10);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};

  std::vector<TopLabel> labels;
  std::vector<int> label_quantile;
  for (int q = 0; q < 3; ++q) {
    if (!Finite(reported[q])) continue;
    labels.push_back({x(reported[q]), std::string(kQuantileNames[q]) + " " +
                                          ReportNumber(reported[q], 3)});
    label_quantile.push_back(q);
  }
  std::vector<int> rows;
  std::vector<double> centres;
  int label_rows = TopLabelRows(labels, f, &rows, &centres);
  f.top = PlotTop(legend_baseline, label_rows);

  Ticks yt = WholeTicks(0, std::max(most, 1), 6);
  LinearScale y{0, yt.values.back(), f.bottom, f.top};
  Ticks pt = NiceTicks(0, 1, 6);
  LinearScale py{0, 1, f.bottom, f.top};

  XAxis(svg, f, Positions(xt, x), Labels(xt),
        "rate of return, fraction per year");
  YAxis(svg, f, true, Positions(yt, y), Labels(yt), "realisations per class");
  YAxis(svg, f, false, Positions(pt, py), Labels(pt),
        "probability of exceeding");

  for (const RateClass& c : classes) {
    if (c.count <= 0) continue;
    double x0 = x(c.midpoint - w / 2), x1 = x(c.midpoint + w / 2);
    svg.Rect(x0, y(c.count), x1 - x0, y(0) - y(c.count), "bar");
  }
  // The exceedance curve through the table the P rates are interpolated
  // in (class midpoint against exceedance), so each P mark sits on it.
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
  for (size_t i = 0; i < labels.size(); ++i) {
    int q = label_quantile[i];
    double px = x(reported[q]);
    svg.Raw("<line class=\"p-line p-" + std::string(kQuantileNames[q]) + "\"" +
            Attr("x1", px) + Attr("y1", f.top) + Attr("x2", px) +
            Attr("y2", f.bottom) + "/>\n");
    svg.Circle(px, py(kThresholds[q]), 4, "p-dot");
  }
  DrawTopLabels(svg, labels, rows, centres, f);
  return svg.Finish();
}

std::string TornadoChart(const PageData& data) {
  if (!data.sensitivity) {
    return Note("Sensitivity figures were not computed for this run.");
  }
  const std::vector<SensitivityRow>& all = *data.sensitivity;
  if (all.empty()) {
    return Note("The run recorded no uncertain quantities to compare.");
  }
  std::vector<const SensitivityRow*> rows;
  for (const SensitivityRow& row : all) {
    if (!row.correlation || !Finite(*row.correlation) || !row.groups) continue;
    const TenthGroups& g = *row.groups;
    if (Finite(g.low_p90) && Finite(g.low_p10) && Finite(g.high_p90) &&
        Finite(g.high_p10)) {
      rows.push_back(&row);
    }
  }
  if (rows.empty()) {
    bool all_constant = std::none_of(all.begin(), all.end(), [](auto& row) {
      return row.correlation.has_value();
    });
    return Note(all_constant
                    ? "Every quantity kept one value over the realisations, "
                      "so none moves the rate of return: there is no tornado "
                      "to draw."
                    : "No quantity has figures for its lowest and highest "
                      "tenth, so there is no tornado to draw.");
  }
  std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) {
    return std::fabs(*a->correlation) > std::fabs(*b->correlation);
  });
  if (rows.size() > static_cast<size_t>(kTornadoRows)) {
    rows.resize(kTornadoRows);
  }

  const double kRowHeight = 40;
  Frame f;
  f.left = 380;
  f.right = kChartWidth - 40;
  double plot_height = kRowHeight * static_cast<double>(rows.size());

  bool p50_finite = Finite(data.p50);
  double lo = p50_finite ? data.p50 : INFINITY;
  double hi = p50_finite ? data.p50 : -INFINITY;
  for (const SensitivityRow* row : rows) {
    const TenthGroups& g = *row->groups;
    lo = std::min(
        {lo, static_cast<double>(g.low_p90), static_cast<double>(g.low_p10),
         static_cast<double>(g.high_p90), static_cast<double>(g.high_p10)});
    hi = std::max(
        {hi, static_cast<double>(g.low_p90), static_cast<double>(g.low_p10),
         static_cast<double>(g.high_p90), static_cast<double>(g.high_p10)});
  }
  Ticks xt = NiceTicks(lo, hi, 8);
  LinearScale x{xt.values.front(), xt.values.back(), f.left, f.right};

  std::vector<LegendItem> legend = {
      AreaItem("lowest tenth of the draws: P90 to P10 of the rate", "low-bar"),
      AreaItem("highest tenth of the draws: P90 to P10 of the rate",
               "high-bar"),
      LineItem("P50 of all realisations", "p50-line")};
  // The drawing's height follows from the legend and the rows.
  double legend_baseline = LegendBaseline(legend, kChartWidth);
  f.top = PlotTop(legend_baseline, p50_finite ? 1 : 0);
  f.bottom = f.top + plot_height;
  double height = f.bottom + 64;

  Svg svg("chart-tornado", kChartWidth, height,
          "Tornado chart: the rate of return of the realisations in the "
          "lowest and highest tenth of each quantity's draws");
  svg.Raw(HatchPattern("tornado-hatch", "hatch-line-dark", -45, 6));
  DrawLegend(svg, legend);
  XAxis(svg, f, Positions(xt, x), Labels(xt),
        "rate of return, fraction per year");
  svg.Line(f.left, f.top, f.left, f.bottom, "axis");
  svg.Text(f.left - 12, f.top - 10, "rank correlation", "tick", "end");

  for (size_t i = 0; i < rows.size(); ++i) {
    const SensitivityRow& row = *rows[i];
    const TenthGroups& g = *row.groups;
    double top = f.top + kRowHeight * static_cast<double>(i);
    if (i > 0) svg.Line(f.left, top, f.right, top, "grid");
    std::string name = row.name;
    if (!row.unit.empty()) name += ", " + row.unit;
    double mid = top + kRowHeight / 2;
    // A long name takes two lines, cut short if even that is too little,
    // so that it never runs into the correlation.
    const double kNameRoom = f.left - 90 - 16;
    std::vector<std::string> lines = WrapText(name, kNameRoom, kLabelFont, 2);
    double first = mid + 4 - (lines.size() - 1) * kLabelFont * 0.6;
    for (size_t k = 0; k < lines.size(); ++k) {
      svg.Text(f.left - 90, first + k * kLabelFont * 1.2, lines[k], "label",
               "end");
    }
    svg.Text(f.left - 12, mid + 4, Signed(*row.correlation, 2), "label", "end");
    auto bar = [&](float a, float b, double y0, std::string_view cls) {
      double x0 = x(std::min(a, b)), x1 = x(std::max(a, b));
      // A group whose P90 and P10 coincide still shows as a thin bar.
      if (x1 - x0 < 2) {
        x0 -= 1;
        x1 += 1;
      }
      svg.Rect(x0, y0, x1 - x0, 14, cls);
    };
    bar(g.low_p90, g.low_p10, top + 5, "low-bar");
    bar(g.high_p90, g.high_p10, top + 21, "high-bar");
  }
  if (p50_finite) {
    double px = x(data.p50);
    svg.Line(px, f.top, px, f.bottom, "p50-line");
    svg.Text(px, f.top - 8, "P50 " + ReportNumber(data.p50, 3), "label");
  }
  return svg.Finish();
}

std::string ConvergenceChart(const PageData& data) {
  if (!data.precision) {
    return Note("Precision figures were not computed for this run.");
  }
  const std::vector<Checkpoint>& trace = data.precision->trace;
  std::vector<const Checkpoint*> points;
  for (const Checkpoint& c : trace) {
    bool any = false;
    for (const QuantileData& q : c.quantiles) any = any || Finite(q.value);
    if (c.realisations > 0 && any) points.push_back(&c);
  }
  if (points.size() < 2) {
    return Note(
        "The convergence trace needs at least two checkpoints; this "
        "run has " +
        std::string(points.empty() ? "none" : "one") + ".");
  }
  auto interval_ok = [](const QuantileData& q) {
    return Finite(q.value) && q.interval && Finite(q.interval->lower) &&
           Finite(q.interval->upper);
  };
  double lo = INFINITY, hi = -INFINITY;
  for (const Checkpoint* c : points) {
    for (const QuantileData& q : c->quantiles) {
      if (!Finite(q.value)) continue;
      lo = std::min(lo, q.value);
      hi = std::max(hi, q.value);
      if (interval_ok(q)) {
        lo = std::min(lo, q.interval->lower);
        hi = std::max(hi, q.interval->upper);
      }
    }
  }

  Svg svg("chart-convergence", kChartWidth, kChartHeight,
          "Running P90, P50 and P10 rates of return against the number of "
          "realisations, with their 95 % intervals");
  const char* kSeriesClass[3] = {"series-p90", "series-p50", "series-p10"};
  const char* kBandClass[3] = {"cband-p90", "cband-p50", "cband-p10"};
  const char* kDotClass[3] = {"dot-p90", "dot-p50", "dot-p10"};
  const Marker kMarker[3] = {Marker::kSquare, Marker::kCircle,
                             Marker::kDiamond};
  double legend_baseline = DrawLegend(
      svg, {LineItem("P90", kSeriesClass[0], kMarker[0], kDotClass[0]),
            LineItem("P50", kSeriesClass[1], kMarker[1], kDotClass[1]),
            LineItem("P10", kSeriesClass[2], kMarker[2], kDotClass[2]),
            AreaItem("95 % interval of each", kBandClass[1])});
  Frame f;
  f.top = PlotTop(legend_baseline, 0);
  double n0 = static_cast<double>(points.front()->realisations);
  double n1 = static_cast<double>(points.back()->realisations);
  LogScale x{n0, n1, f.left, f.right};
  Ticks xt = LogTicks(n0, n1);
  std::vector<std::string> xlabels;
  for (double v : xt.values) {
    xlabels.push_back(v >= 1 ? FormatCount(static_cast<int64_t>(v))
                             : FormatFixed(v, xt.decimals));
  }
  Ticks yt = NiceTicks(lo, hi, 8);
  LinearScale y{yt.values.front(), yt.values.back(), f.bottom, f.top};
  XAxis(svg, f, Positions(xt, x), xlabels, "realisations (logarithmic scale)");
  YAxis(svg, f, true, Positions(yt, y), Labels(yt),
        "rate of return, fraction per year");

  size_t n = points.size();
  auto px = [&](size_t i) {
    return x(static_cast<double>(points[i]->realisations));
  };
  for (int s = 0; s < 3; ++s) {
    auto q = [&](size_t i) -> const QuantileData& {
      return points[i]->quantiles[s];
    };
    for (auto [a, b] : Runs(n, [&](size_t i) { return interval_ok(q(i)); })) {
      if (a == b) continue;  // a band needs two checkpoints
      PathBuilder band;
      for (size_t i = a; i <= b; ++i) {
        if (i == a) {
          band.MoveTo(px(i), y(q(i).interval->upper));
        } else {
          band.LineTo(px(i), y(q(i).interval->upper));
        }
      }
      for (size_t i = b + 1; i-- > a;)
        band.LineTo(px(i), y(q(i).interval->lower));
      band.Close();
      svg.Path(band, kBandClass[s]);
    }
  }
  for (int s = 0; s < 3; ++s) {
    auto q = [&](size_t i) -> const QuantileData& {
      return points[i]->quantiles[s];
    };
    for (auto [a, b] : Runs(n, [&](size_t i) { return Finite(q(i).value); })) {
      PathBuilder line;
      for (size_t i = a; i <= b; ++i) {
        if (i == a) {
          line.MoveTo(px(i), y(q(i).value));
        } else {
          line.LineTo(px(i), y(q(i).value));
        }
      }
      svg.Path(line, kSeriesClass[s]);
      for (size_t i = a; i <= b; ++i) {
        DrawMarker(svg, kMarker[s], px(i), y(q(i).value), kDotClass[s]);
      }
    }
  }
  return svg.Finish();
}

namespace {

// The shortest text that reads back as `value` (0.0005, 0.001).
std::string Shortest(double value) {
  if (!Finite(value)) return FormatFixed(value, 0);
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
  if (!q.interval || !Finite(q.interval->lower) || !Finite(q.interval->upper)) {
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
      Realisations(d.realisations) +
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
      if (row.correlation) correlation = Signed(*row.correlation, 2);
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
  if (!p.p50_half_width || !Finite(*p.p50_half_width)) {
    return "With " + Realisations(data.realisations) +
           " P50 has no 95 % interval: there are too few realisations to "
           "bound it.";
  }
  std::string sentence = "P50 is known to \u00b1" +
                         FormatSignificant(*p.p50_half_width, 2) + " (95 %)";
  std::string target = "\u00b1" + Shortest(p.target);
  if (!p.realisations_needed) return sentence + ".";
  if (*p.realisations_needed <= data.realisations) {
    return sentence + "; the " + Realisations(data.realisations) +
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
