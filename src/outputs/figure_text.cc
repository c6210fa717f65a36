#include "outputs/figure_text.h"

#include "outputs/svg.h"
#include "textio/format.h"

namespace kestrune {

std::string ReportNumber(float value, int decimals) {
  // The field is wide enough for any single-precision value.
  std::string field = FixedField(value, 48, decimals);
  return field.substr(field.find_first_not_of(' '));
}

std::string SignedNumber(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (text.find_first_not_of("0.") == std::string::npos) return text;
  return value > 0 ? "+" + text : text;
}

std::string RealisationsText(int64_t n) {
  return FormatCount(n) + (n == 1 ? " realisation" : " realisations");
}

}  // namespace kestrune
