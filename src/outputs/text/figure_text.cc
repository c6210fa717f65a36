/*
 * Words single figures for the report page and console lines, building on the fixed and
 * significant-digit formatting of number_text. The functions cover report-style numbers, signed
 * values, rates and shares as percentages, and counts of realisations.
 */
#include "outputs/text/figure_text.h"

#include <cmath>

#include "outputs/text/number_text.h"
#include "textio/format.h"

namespace kestrune {

std::string ReportNumber(float value, int decimals) {
  // The field is wide enough for any single-precision value.
  std::string field = FixedField(value, 48, decimals);
  // The field pads on the left, so the first non-blank character starts the figure.
  return field.substr(field.find_first_not_of(' '));
}

std::string SignedNumber(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  // A text made only of zeros and the point reads as zero and gets no "+"; a "-" is not in the
  // set, so "-0.00" is returned as it is.
  if (text.find_first_not_of("0.") == std::string::npos) return text;
  return value > 0 ? "+" + text : text;
}

std::string RatePercent(double rate) {
  // Six significant digits absorb the binary noise: 100 * 0.1 gives "10.0000", which is trimmed to
  // "10".
  std::string text = FormatSignificant(100 * rate, 6);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text + " %";
}

std::string PercentDigits(double share) {
  const double percent = 100 * share;
  // Below 99.5, two significant digits already tell the share from 100, e.g. 99.4 gives "99".
  if (percent > 99.5 && percent < 100) {
    // Two significant digits of what is missing to 100: 99.63, 99.9963.
    const int decimals =
        1 - static_cast<int>(std::floor(std::log10(100 - percent)));
    return FormatFixed(percent, decimals);
  }
  return FormatSignificant(percent, 2);
}

std::string PercentText(double share) { return PercentDigits(share) + " %"; }

std::string RealisationsText(int64_t n) {
  return FormatCount(n) + (n == 1 ? " realisation" : " realisations");
}

}  // namespace kestrune
