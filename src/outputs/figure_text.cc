/*
 * Turns single figures into the short text the report shows: trimmed fixed-point numbers, signed
 * numbers, rates as percentages and a count of realisations with the right plural.
 */
#include "outputs/figure_text.h"

#include "outputs/svg.h"
#include "textio/format.h"

namespace kestrune {

std::string ReportNumber(float value, int decimals) {
  // The field is wide enough for any single-precision value.
  std::string field = FixedField(value, 48, decimals);
  // FixedField pads the number on the left to the field width, and this strips that padding. For
  // example "   3.10" comes back as "3.10".
  return field.substr(field.find_first_not_of(' '));
}

std::string SignedNumber(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  // A figure that rounds to all zeros, such as 0.004 at two decimals giving "0.00", gets no plus
  // sign.
  if (text.find_first_not_of("0.") == std::string::npos) return text;
  return value > 0 ? "+" + text : text;
}

std::string RatePercent(double rate) {
  std::string text = FormatSignificant(100 * rate, 6);
  if (text.find('.') != std::string::npos) {
    // Only trailing zeros after the point are dropped: a text of "12.5000" becomes "12.5", and
    // "12.0000" becomes "12." and then loses the point at the next line.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text + " %";
}

std::string RealisationsText(int64_t n) {
  return FormatCount(n) + (n == 1 ? " realisation" : " realisations");
}

}  // namespace kestrune
