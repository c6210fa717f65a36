// The SVG writer of the pages the program draws itself: scales from a data
// domain to pixels, "nice" tick values in steps of 1, 2 or 5 times a power of
// ten with their labels and positions, pixel coordinates as text, escaping of
// text for HTML and SVG, estimates of text width with fitting and wrapping of
// text to a width, SVG path text, and a builder of an <svg> element.
//
// Numbers become text as outputs/text/number_text.h writes them, never
// depending on a locale. Nothing here writes a non-finite number into markup:
// coordinates that are not finite are written as 0 (callers leave such
// points out before they get here; the guard keeps a page well formed).
#ifndef KESTRUNE_OUTPUTS_PAGE_SVG_H_
#define KESTRUNE_OUTPUTS_PAGE_SVG_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// Maps the data interval [d0, d1] linearly onto the pixel interval [r0, r1]
// (r0 may be greater than r1, as on a vertical axis). A domain of zero width
// (or one that is not finite) maps every value to the middle of the range.
struct LinearScale {
  double d0 = 0, d1 = 1;
  double r0 = 0, r1 = 1;
  double operator()(double value) const;
};

// Maps [d0, d1] onto [r0, r1] linearly in log10 of the value.
// Precondition: d0 > 0 and d1 > 0; values at or below 0 map to r0. A domain
// of zero width maps every value to the middle of the range.
struct LogScale {
  double d0 = 1, d1 = 10;
  double r0 = 0, r1 = 1;
  double operator()(double value) const;
};

// Tick values of an axis, in ascending order, and the number of decimals
// their labels need (that of the step: 0.05 needs 2, 20 needs 0).
struct Ticks {
  std::vector<double> values;
  double step = 0;
  int decimals = 0;
  // The label of values[i]: fixed-point with `decimals` decimals, never
  // "-0".
  std::string Label(size_t i) const;
  // The labels of all values, in order.
  std::vector<std::string> Labels() const;
  // Where each value falls on an axis drawn by `scale` (a LinearScale or a
  // LogScale), in order.
  template <typename Scale>
  std::vector<double> Positions(const Scale& scale) const {
    std::vector<double> positions;
    for (double v : values) positions.push_back(scale(v));
    return positions;
  }
};

// Ticks for a linear axis over [lo, hi] (either order): the multiples of the
// smallest step of the form 1, 2 or 5 times a power of ten for which the
// axis extended outward to whole steps holds at most `max_ticks` ticks (a
// `max_ticks` below 3 counts as 3, which a range across 0 needs) and at
// least 2. The values run from the multiple at or below lo to the one at or
// above hi, so the axis can be drawn over [values.front(), values.back()]
// with a tick at each end.
//
// A range too narrow to tell its ends apart in double precision (zero
// width, or narrower than 1e-12 of its magnitude) is first widened to
// 10 % of its magnitude on each side (or to [-1, 1] around 0). Bounds that
// are not finite give no ticks.
Ticks NiceTicks(double lo, double hi, int max_ticks);

// Ticks for an axis of counts or years, which has whole numbers only: those
// of NiceTicks when its step is 1 or more, otherwise every whole number from
// floor(lo) to ceil(hi) (lo <= hi).
Ticks WholeTicks(double lo, double hi, int max_ticks);

// Ticks for a logarithmic axis over [lo, hi] (0 < lo <= hi): the powers of
// ten within it, and where they are fewer than three also 2 and 5 times a
// power of ten; the decimals are those needed by the smallest value (0 for
// values of 1 or more). Bounds that are not finite and positive give none.
Ticks LogTicks(double lo, double hi);

// A pixel coordinate for an SVG attribute: at most two decimals, trailing
// zeros dropped, never "-0"; a coordinate that is not finite is "0".
std::string FormatCoord(double value);

// Text made safe for HTML text and for a quoted attribute value: &, <, >, "
// and ' become character references; control characters other than tab,
// line feed and carriage return, and bytes that do not form valid UTF-8,
// become U+FFFD, so the page is always valid UTF-8.
std::string EscapeText(std::string_view text);

// The width of `text` in pixels at `font_size`, estimated for a sans-serif
// face from its count of characters (UTF-8 code points): used to keep
// labels apart before the page is drawn.
double ApproxTextWidth(std::string_view text, double font_size);

// `text` cut at a character boundary and ended with an ellipsis ("\u2026")
// so that it is estimated to fit in `room` pixels at `font_size`; text that
// fits is returned whole. When not even the ellipsis fits, it is all that
// remains.
std::string FitText(std::string text, double room, double font_size);

// `text` in at most `max_lines` lines (0 counts as 1), broken at blanks, each
// estimated to fit in `room` pixels at `font_size`; a word too long for a
// line, or words beyond the last line, are cut short by FitText.
std::vector<std::string> WrapText(const std::string& text, double room,
                                  double font_size, size_t max_lines);

// Positions of labels along one line: given the wanted centre of each label
// and its width, the row (0, 1, ...) each one goes in so that no two labels
// in a row overlap (with `gap` pixels between them). Labels are placed in
// order of their centre; each takes the lowest row where it fits.
std::vector<int> StaggerRows(const std::vector<double>& centres,
                             const std::vector<double>& widths, double gap);

// Builds the `d` attribute of an SVG path: absolute moves and lines.
class PathBuilder {
 public:
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void Close();
  bool empty() const { return text_.empty(); }
  const std::string& str() const { return text_; }

 private:
  void Point(char command, double x, double y);
  std::string text_;
};

// Builds one <svg> element, each shape or text on a line of its own in the
// order it is added. Coordinates are written by FormatCoord and every text
// and attribute value by EscapeText, so the markup is well formed whatever
// the data; `cls` names the class the page's style sheet draws a shape by.
class Svg {
 public:
  // A drawing `width` by `height` pixels (also its viewBox), of class
  // "chart" with the id `id`, labelled for a screen reader by a <title>
  // holding `title`.
  Svg(std::string id, double width, double height, std::string_view title);

  double width() const { return width_; }

  void Line(double x1, double y1, double x2, double y2, std::string_view cls);
  // A width or height below 0 is drawn as 0.
  void Rect(double x, double y, double w, double h, std::string_view cls);
  // Nothing for an empty path.
  void Path(const PathBuilder& path, std::string_view cls);
  void Circle(double cx, double cy, double r, std::string_view cls);
  // anchor: "start", "middle" or "end"; rotate: degrees about (x, y).
  void Text(double x, double y, std::string_view text, std::string_view cls,
            std::string_view anchor = "middle", double rotate = 0);
  // A fill pattern of parallel lines of class `cls`, `spacing` pixels
  // apart and turned by `angle` degrees, that a style names as url(#id):
  // hatching keeps filled areas apart in grey print.
  void HatchPattern(std::string_view id, std::string_view cls, double angle,
                    double spacing);

  // The markup so far, with the element closed.
  std::string Finish() const;

 private:
  std::string id_;
  double width_;
  std::string text_;
};

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_SVG_H_
