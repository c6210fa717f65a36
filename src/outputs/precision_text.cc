/*
 * Turns a run's analysed precision figures into the words the page and the console show. WordsOf
 * copies the analysis's Precision into a P50Precision, and PrecisionSentence picks one sentence
 * form from those fields. Ascii swaps the UTF-8 plus-minus sign for "+/-", so SummaryLines can
 * build console lines. SummaryLines returns the headline rates, then an optional line on
 * realisations without a rate, then the precision sentence, or nothing for an analysis whose rates
 * are not ranked.
 */
#include "outputs/precision_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "outputs/figure_text.h"
#include "outputs/svg.h"

namespace kestrune {
namespace {

// The plus-minus sign as UTF-8 text; Ascii searches for exactly this byte sequence.
constexpr char kPlusMinus[] = "\u00b1";

// The shortest text that reads back as `value` (0.0005, 0.001).
std::string Shortest(double value) {
  // Non-finite values skip to_chars and go to FormatFixed. Without a precision argument, to_chars
  // in fixed form writes the shortest digits that read back exactly. A value needing more than 64
  // characters, such as 1e300, fails with value_too_large and falls back to six significant
  // digits.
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

// A rate of return to four decimals; "below any rate" for a realisation
// without one.
std::string Rate(double value) {
  // Negative infinity marks a realisation without a rate, so it ranks below every real rate.
  if (std::isinf(value) && value < 0) return "below any rate";
  return FormatFixed(value, 4);
}

std::string QuantileWords(const char* name, const QuantileFigure& q) {
  std::string text = std::string(name) + " " + Rate(q.value);
  if (q.interval) {
    text +=
        " (" + Rate(q.interval->lower) + " to " + Rate(q.interval->upper) + ")";
  }
  return text;
}

// share is a fraction, so 0.1005 becomes 10.05 and is shown as 10.
std::string Percent(double share) { return FormatSignificant(100 * share, 2); }

}  // namespace

const char kOneFieldSentence[] =
    "The intervals hold for the one well field this run drew; --fields "
    "includes the variation between well fields.";

P50Precision WordsOf(const Precision& precision, int64_t realisations) {
  P50Precision words;
  words.realisations = realisations;
  words.half_width = precision.p50_half_width;
  words.target = precision.wanted_half_width;
  if (precision.realisations_needed) {
    // The cast truncates before any rounding up: 3,180.6 becomes 3,180, which RoundedUpEstimate
    // then turns into 3,200.
    words.realisations_needed =
        static_cast<int64_t>(*precision.realisations_needed);
  }
  words.resolution = precision.resolution;
  words.beyond_resolution = precision.beyond_resolution;
  return words;
}

std::string PrecisionSentence(const P50Precision& p) {
  // A NaN half-width counts as no interval, even when a realisations count is set.
  if (!p.half_width || !std::isfinite(*p.half_width)) {
    return "With " + RealisationsText(p.realisations) +
           " P50 has no 95 % interval: there are too few realisations to "
           "bound it.";
  }
  std::string sentence = "P50 is known to " + std::string(kPlusMinus) +
                         FormatSignificant(*p.half_width, 2) + " (95 %)";
  // The resolution clause needs a positive resolution. A half-width at or below it, such as 0.0001
  // against a resolution of 0.0001, is as small as the solver's rates allow.
  if (p.resolution > 0 && *p.half_width <= p.resolution) {
    sentence +=
        ", the rates' own resolution: the solver finds each rate of return "
        "to that accuracy";
  }
  std::string target = kPlusMinus + Shortest(p.target);
  // A target beyond the solver's accuracy is checked before any count, so no number of
  // realisations is offered for it.
  if (p.beyond_resolution) {
    return sentence + "; no number of realisations reaches " + target +
           ", finer than the solver's accuracy of " + Shortest(p.resolution) +
           " (the project file's last record).";
  }
  if (!p.realisations_needed) return sentence + ".";
  // A count at or below this run's realisations means the target is already met.
  if (*p.realisations_needed <= p.realisations) {
    return sentence + "; the " + RealisationsText(p.realisations) +
           " of this run already reach " + target + ".";
  }
  return sentence + "; about " +
         FormatCount(RoundedUpEstimate(*p.realisations_needed)) +
         " realisations would reach " + target + ".";
}

std::string Ascii(std::string text) {
  const std::string sign = kPlusMinus;
  // Each pass searches from the start again. The replacement holds no plus-minus sign, so the loop
  // ends once every sign is gone.
  for (size_t at; (at = text.find(sign)) != std::string::npos;) {
    text.replace(at, sign.size(), "+/-");
  }
  return text;
}

std::vector<std::string> SummaryLines(const RunAnalysis& a,
                                      const ReportFigures* report) {
  std::vector<std::string> lines;
  // An analysis without ranked rates has no quantiles to report, so it gets no lines at all.
  if (!a.ranked) return lines;
  std::string rates = "Rate of return, sample quantiles of " +
                      RealisationsText(a.realisations) +
                      (a.rates.p50.interval ? " with 95 % intervals: " : ": ") +
                      QuantileWords("P90", a.rates.p90) + ", " +
                      QuantileWords("P50", a.rates.p50) + ", " +
                      QuantileWords("P10", a.rates.p10) + ".";
  // The report's interpolated rates are added only when a report with a positive class width is
  // given.
  if (report != nullptr && report->width > 0) {
    rates += " The report's " + FormatFixed(report->p90, 3) + " " +
             FormatFixed(report->p50, 3) + " " + FormatFixed(report->p10, 3) +
             " are interpolated in its classes, about half a class lower.";
  }
  lines.push_back(rates);
  // The line on realisations without a rate appears only when there is at least one.
  if (a.no_rate.count > 0) {
    lines.push_back(FormatCount(a.no_rate.count) + " of " +
                    RealisationsText(a.realisations) + " (" +
                    Percent(a.no_rate.share) + " %, 95 % " +
                    Percent(a.no_rate.lower) + " to " +
                    Percent(a.no_rate.upper) +
                    " %) have no rate of return in the interval: counted as "
                    "below any rate.");
  }
  std::string precision =
      Ascii(PrecisionSentence(WordsOf(a.precision, a.realisations)));
  // The one-field sentence follows only when P50 has a half-width.
  if (a.precision.p50_half_width)
    precision += std::string(" ") + kOneFieldSentence;
  lines.push_back(precision);
  return lines;
}

}  // namespace kestrune
