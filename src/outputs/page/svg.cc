#include "outputs/page/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <system_error>
#include <utility>

#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// m * 10^e formed so that whole multiples come out as close as possible:
// dividing by an exact power of ten rounds once.
double Scaled(double m, int e) {
  return e < 0 ? m / PowerOfTen(-e) : m * PowerOfTen(e);
}

// "-0", "-0.0", ... become the same text without the sign.
void DropNegativeZero(std::string& text) {
  if (text.size() > 1 && text[0] == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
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

}  // namespace

double LinearScale::operator()(double value) const {
  double width = d1 - d0;
  if (!(std::isfinite(width) && width != 0)) return (r0 + r1) / 2;
  return r0 + (value - d0) / width * (r1 - r0);
}

double LogScale::operator()(double value) const {
  if (!(value > 0)) return r0;
  double l0 = std::log10(d0), l1 = std::log10(d1);
  double width = l1 - l0;
  if (!(std::isfinite(width) && width != 0)) return (r0 + r1) / 2;
  return r0 + (std::log10(value) - l0) / width * (r1 - r0);
}

std::string Ticks::Label(size_t i) const {
  std::string text = FormatFixed(values[i], decimals);
  DropNegativeZero(text);
  return text;
}

std::vector<std::string> Ticks::Labels() const {
  std::vector<std::string> labels;
  for (size_t i = 0; i < values.size(); ++i) labels.push_back(Label(i));
  return labels;
}

Ticks NiceTicks(double lo, double hi, int max_ticks) {
  Ticks ticks;
  if (!std::isfinite(lo) || !std::isfinite(hi)) return ticks;
  // A range across 0 needs a tick on either side of it and one at it.
  max_ticks = std::max(max_ticks, 3);
  if (lo > hi) std::swap(lo, hi);
  double magnitude = std::max(std::fabs(lo), std::fabs(hi));
  if (hi - lo <= magnitude * 1e-12) {
    if (magnitude == 0) {
      lo = -1;
      hi = 1;
    } else {
      lo -= magnitude * 0.1;
      hi += magnitude * 0.1;
    }
  }
  // Steps grow from below the span / max_ticks; the first one whose outward
  // extension fits is the smallest that does. A quotient within a millionth
  // of a whole number is taken as that number, so 0.15 / 0.05 counts as 3,
  // and a single-precision 0.25 (a part in 10^8 off) does not bring in a
  // step beyond 0.25: a millionth of a step is far below a pixel.
  const double kSlack = 1e-6;
  int e = static_cast<int>(std::floor(std::log10((hi - lo) / max_ticks)));
  for (int tries = 0; tries < 64; ++e, ++tries) {
    for (int m : {1, 2, 5}) {
      double step = Scaled(m, e);
      double k0 = std::floor(lo / step + kSlack);
      double k1 = std::ceil(hi / step - kSlack);
      // Two ticks at least: the ends of the axis.
      if (k1 - k0 + 1 > max_ticks || k1 <= k0) continue;
      ticks.step = step;
      ticks.decimals = std::clamp(-e, 0, 17);
      for (double k = k0; k <= k1; ++k)
        ticks.values.push_back(Scaled(k * m, e));
      return ticks;
    }
  }
  return ticks;
}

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

Ticks LogTicks(double lo, double hi) {
  Ticks ticks;
  if (!(std::isfinite(lo) && std::isfinite(hi) && lo > 0 && hi > 0)) {
    return ticks;
  }
  if (lo > hi) std::swap(lo, hi);
  const double kSlack = 1e-12;
  auto within = [&](double v) {
    return v >= lo * (1 - kSlack) && v <= hi * (1 + kSlack);
  };
  int first = static_cast<int>(std::floor(std::log10(lo))) - 1;
  int last = static_cast<int>(std::floor(std::log10(hi))) + 1;
  for (int k = first; k <= last; ++k) {
    if (within(Scaled(1, k))) ticks.values.push_back(Scaled(1, k));
  }
  if (ticks.values.size() < 3) {
    for (int k = first; k <= last; ++k) {
      for (int m : {2, 5}) {
        if (within(Scaled(m, k))) ticks.values.push_back(Scaled(m, k));
      }
    }
    std::sort(ticks.values.begin(), ticks.values.end());
  }
  // An axis inside one stretch between 1-2-5 values still gets its ends.
  if (ticks.values.size() < 2) {
    ticks.values.insert(ticks.values.begin(), lo);
    if (hi != lo) ticks.values.push_back(hi);
    std::sort(ticks.values.begin(), ticks.values.end());
    ticks.values.erase(std::unique(ticks.values.begin(), ticks.values.end()),
                       ticks.values.end());
  }
  double smallest = ticks.values.front();
  ticks.decimals =
      smallest >= 1
          ? 0
          : std::clamp(-static_cast<int>(std::floor(std::log10(smallest))), 0,
                       17);
  return ticks;
}

std::string FormatCoord(double value) {
  if (!std::isfinite(value)) return "0";
  std::string text = FormatFixed(value, 2);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  DropNegativeZero(text);
  return text;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// One ASCII character as HTML text: markup characters as references,
// control characters other than tab and line ends replaced.
void AppendAscii(unsigned char c, std::string& out) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
        out += kReplacement;
      } else {
        out += static_cast<char>(c);
      }
  }
}

// The length of the valid multi-byte UTF-8 sequence at text[i], or 0 when
// the bytes there do not form one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  // Its length from the lead byte, and the range its second byte must lie
  // in (which rules out overlong forms, surrogates and code points above
  // U+10FFFF).
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char b = static_cast<unsigned char>(text[i + k]);
    bool valid = (k == 1) ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!valid) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      AppendAscii(c, out);
      ++i;
    } else if (size_t length = Utf8SequenceLength(text, i); length > 0) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

double ApproxTextWidth(std::string_view text, double font_size) {
  // Continuation bytes (10xxxxxx) do not start a character.
  size_t characters = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  // 0.6 em a character is a little wider than the average of a sans-serif
  // face's digits and lower-case letters, so estimates err on the wide side.
  return static_cast<double>(characters) * 0.6 * font_size;
}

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

std::vector<int> StaggerRows(const std::vector<double>& centres,
                             const std::vector<double>& widths, double gap) {
  std::vector<size_t> order(centres.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return centres[a] < centres[b]; });
  std::vector<int> rows(centres.size(), 0);
  std::vector<double> right_edges;  // of the last label in each row
  for (size_t i : order) {
    double left = centres[i] - widths[i] / 2;
    size_t row = 0;
    while (row < right_edges.size() && right_edges[row] + gap > left) ++row;
    if (row == right_edges.size()) right_edges.push_back(0);
    right_edges[row] = centres[i] + widths[i] / 2;
    rows[i] = static_cast<int>(row);
  }
  return rows;
}

void PathBuilder::Point(char command, double x, double y) {
  if (!text_.empty()) text_ += ' ';
  text_ += command;
  text_ += FormatCoord(x);
  text_ += ' ';
  text_ += FormatCoord(y);
}

void PathBuilder::MoveTo(double x, double y) { Point('M', x, y); }
void PathBuilder::LineTo(double x, double y) { Point('L', x, y); }
void PathBuilder::Close() {
  if (!text_.empty()) text_ += " Z";
}

Svg::Svg(std::string id, double width, double height, std::string_view title)
    : id_(std::move(id)), width_(width) {
  text_ =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\"" +
      Attr("id", id_) +
      Attr("viewBox", "0 0 " + FormatCoord(width) + " " + FormatCoord(height)) +
      Attr("width", width) + Attr("height", height) + " role=\"img\"" +
      Attr("aria-labelledby", id_ + "-title") + ">\n<title" +
      Attr("id", id_ + "-title") + ">" + EscapeText(title) + "</title>\n";
}

void Svg::Line(double x1, double y1, double x2, double y2,
               std::string_view cls) {
  text_ += "<line" + Attr("class", cls) + Attr("x1", x1) + Attr("y1", y1) +
           Attr("x2", x2) + Attr("y2", y2) + "/>\n";
}

void Svg::Rect(double x, double y, double w, double h, std::string_view cls) {
  text_ += "<rect" + Attr("class", cls) + Attr("x", x) + Attr("y", y) +
           Attr("width", std::max(w, 0.0)) + Attr("height", std::max(h, 0.0)) +
           "/>\n";
}

void Svg::Path(const PathBuilder& path, std::string_view cls) {
  if (path.empty()) return;
  text_ += "<path" + Attr("class", cls) + Attr("d", path.str()) + "/>\n";
}

void Svg::Circle(double cx, double cy, double r, std::string_view cls) {
  text_ += "<circle" + Attr("class", cls) + Attr("cx", cx) + Attr("cy", cy) +
           Attr("r", r) + "/>\n";
}

void Svg::Text(double x, double y, std::string_view text, std::string_view cls,
               std::string_view anchor, double rotate) {
  text_ += "<text" + Attr("class", cls) + Attr("x", x) + Attr("y", y);
  if (anchor != "start") text_ += Attr("text-anchor", anchor);
  if (rotate != 0) {
    text_ += Attr("transform", "rotate(" + FormatCoord(rotate) + " " +
                                   FormatCoord(x) + " " + FormatCoord(y) + ")");
  }
  text_ += ">" + EscapeText(text) + "</text>\n";
}

void Svg::HatchPattern(std::string_view id, std::string_view cls, double angle,
                       double spacing) {
  text_ += "<defs><pattern" + Attr("id", id) +
           " patternUnits=\"userSpaceOnUse\"" + Attr("width", spacing) +
           Attr("height", spacing) +
           Attr("patternTransform", "rotate(" + FormatCoord(angle) + ")") +
           "><line" + Attr("class", cls) + " x1=\"0\" y1=\"0\" x2=\"0\"" +
           Attr("y2", spacing) + "/></pattern></defs>\n";
}

std::string Svg::Finish() const { return text_ + "</svg>\n"; }

}  // namespace kestrune
