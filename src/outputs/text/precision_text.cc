/*
 * Turns a run's Precision into P50Precision and then into the precision sentences.
 * PrecisionSentence checks its cases in a fixed order: no finite interval, a half-width at the
 * resolution, a target below the resolution, then an estimate counted in well fields when there
 * are several, else in realisations. Estimates are rounded up to two significant digits. The
 * sentences use a UTF-8 plus-minus, and Ascii swaps it for "+/-" on the console.
 */
#include "outputs/text/precision_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// Ascii searches for this same string, so the sentences and the console text stay in step.
constexpr char kPlusMinus[] = "\u00b1";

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
  // For 39,713 the unit grows to 1000 (39713, 3971 and 397 are all at least 100), and (39713 +
  // 999) / 1000 * 1000 gives 40,000. For 950 the unit stops at 10, and the result stays 950.
  int64_t unit = 1;
  while (n / unit >= 100) unit *= 10;
  return (n + unit - 1) / unit * unit;
}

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
    words.realisations_needed =
        static_cast<int64_t>(*precision.realisations_needed);
  }
  words.fields = static_cast<int64_t>(precision.fields);
  if (precision.fields_needed) {
    words.fields_needed = static_cast<int64_t>(*precision.fields_needed);
  }
  words.resolution = precision.resolution;
  words.beyond_resolution = precision.beyond_resolution;
  return words;
}

std::string PrecisionSentence(const P50Precision& p) {
  // A missing or infinite half-width ends the sentence here; none of the later clauses about
  // targets or estimates apply.
  if (!p.half_width || !std::isfinite(*p.half_width)) {
    return "With " + RealisationsText(p.realisations) +
           " P50 has no 95 % interval: there are too few realisations to "
           "bound it.";
  }
  std::string sentence = "P50 is known to " + std::string(kPlusMinus) +
                         FormatSignificant(*p.half_width, 2) + " (95 %)";
  // A zero resolution means none was stated, so the clause is skipped.
  if (p.resolution > 0 && *p.half_width <= p.resolution) {
    sentence +=
        ", the rates' own resolution: the solver finds each rate of return "
        "to that accuracy";
  }
  std::string target = kPlusMinus + Shortest(p.target);
  // This returns before any estimate, since no count of realisations or fields reaches a target
  // below the resolution.
  if (p.beyond_resolution) {
    return sentence + "; no number of realisations reaches " + target +
           ", finer than the solver's accuracy of " + Shortest(p.resolution) +
           " (the project file's last record).";
  }
  if (p.fields > 1) {
    // The realisations of a field are not independent: the precision grows
    // with the fields.
    const int64_t per_field = p.realisations / p.fields;
    if (!p.fields_needed) return sentence + ".";
    if (*p.fields_needed <= p.fields) {
      return sentence + "; the " + FormatCount(p.fields) +
             " well fields of this study already reach " + target + ".";
    }
    return sentence + "; about " +
           FormatCount(RoundedUpEstimate(*p.fields_needed)) +
           " well fields of " + RealisationsText(per_field) + " would reach " +
           target + ".";
  }
  if (!p.realisations_needed) return sentence + ".";
  if (*p.realisations_needed <= p.realisations) {
    return sentence + "; the " + RealisationsText(p.realisations) +
           " of this run already reach " + target + ".";
  }
  return sentence + "; about " +
         FormatCount(RoundedUpEstimate(*p.realisations_needed)) +
         " realisations would reach " + target + ".";
}

std::string FieldsSentence(std::size_t fields) {
  // Zero fields also get the single-field sentence.
  if (fields <= 1) return kOneFieldSentence;
  return "The intervals treat the " +
         FormatCount(static_cast<int64_t>(fields)) +
         " well fields as independent clusters: they include the variation "
         "between well fields.";
}

std::string Ascii(std::string text) {
  const std::string sign = kPlusMinus;
  // The search restarts from the front each time; "+/-" contains no plus-minus sign, so each pass
  // removes one and the loop ends.
  for (size_t at; (at = text.find(sign)) != std::string::npos;) {
    text.replace(at, sign.size(), "+/-");
  }
  return text;
}

}  // namespace kestrune
