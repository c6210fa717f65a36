#include "outputs/precision_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "outputs/figure_text.h"
#include "outputs/svg.h"

namespace kestrune {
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

}  // namespace

std::string PrecisionSentence(const P50Precision& p) {
  if (!p.half_width || !std::isfinite(*p.half_width)) {
    return "With " + RealisationsText(p.realisations) +
           " P50 has no 95 % interval: there are too few realisations to "
           "bound it.";
  }
  std::string sentence = "P50 is known to \u00b1" +
                         FormatSignificant(*p.half_width, 2) + " (95 %)";
  std::string target = "\u00b1" + Shortest(p.target);
  if (!p.realisations_needed) return sentence + ".";
  if (*p.realisations_needed <= p.realisations) {
    return sentence + "; the " + RealisationsText(p.realisations) +
           " of this run already reach " + target + ".";
  }
  return sentence + "; about " +
         FormatCount(RoundedUpEstimate(*p.realisations_needed)) +
         " realisations would reach " + target + ".";
}

std::string PrecisionLine(const Precision& precision, int32_t realisations) {
  const QuantileFigure& p50 = precision.rates.p50;
  std::string line = "Sample P50 " + FormatFixed(p50.value, 4);
  if (p50.interval) {
    line += ", 95 % interval " + FormatFixed(p50.interval->lower, 4) + " to " +
            FormatFixed(p50.interval->upper, 4);
  }
  P50Precision words{realisations, HalfWidth(p50), precision.precision,
                     std::nullopt};
  if (precision.realisations_needed) {
    words.realisations_needed =
        static_cast<int64_t>(*precision.realisations_needed);
  }
  line += ". " + PrecisionSentence(words);
  for (size_t at; (at = line.find("\u00b1")) != std::string::npos;) {
    line.replace(at, std::string("\u00b1").size(), "+/-");
  }
  return line;
}

}  // namespace kestrune
