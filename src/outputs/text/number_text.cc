/*
 * Formats numbers with std::to_chars, so the decimal mark never depends on the locale.
 * ShortestDecimal writes round-trip text for data files. FormatFixed is the base that
 * FormatSignificant rounds through. FormatCount inserts commas into the digits of std::to_string.
 */
#include "outputs/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kestrune {

std::string ShortestDecimal(float value) {
  // NaN is caught before to_chars, so a NaN with its sign bit set also gives "nan".
  if (std::isnan(value)) return "nan";
  char buffer[64];
  // Without a format, to_chars gives the shortest text that round-trips.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string ShortestDecimal(double value) {
  if (std::isnan(value)) return "nan";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double PowerOfTen(int n) {
  double p = 1;
  // A zero or negative `n` skips the loop and gives 1.
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

std::string FormatFixed(double value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  // The largest double has 309 integer digits; 17 decimals at most.
  char buffer[400];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value,
                    std::chars_format::fixed, std::clamp(decimals, 0, 17));
  if (result.ec != std::errc()) return "NaN";
  return std::string(buffer, result.ptr);
}

std::string FormatSignificant(double value, int digits) {
  if (!std::isfinite(value)) return FormatFixed(value, 0);
  if (value == 0) return "0";
  digits = std::max(digits, 1);
  // For 0.000834 with 2 digits, the exponent is -4, so 5 decimals give "0.00083". For 1234 the
  // exponent is 3, so decimals is -2: the unit is 100, 12.34 rounds to 12, and the result is
  // "1200".
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  int decimals = digits - 1 - exponent;
  if (decimals >= 0) return FormatFixed(value, decimals);
  double unit = PowerOfTen(-decimals);
  // nearbyint rounds in the current rounding mode, to nearest with ties to even by default.
  return FormatFixed(std::nearbyint(value / unit) * unit, 0);
}

std::string FormatCount(int64_t value) {
  std::string digits = std::to_string(value);
  size_t start = (value < 0) ? 1 : 0;
  // Commas go in from the right every three digits; `start` leaves the minus sign out of the
  // count. "-1234567" gets commas at positions 5 and then 2, and "-100" gets none.
  for (size_t i = digits.size(); i > start + 3; i -= 3) {
    digits.insert(i - 3, ",");
  }
  return digits;
}

}  // namespace kestrune
