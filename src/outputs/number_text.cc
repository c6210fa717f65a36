#include "outputs/number_text.h"

#include <charconv>
#include <cmath>

namespace kestrune {

std::string ShortestDecimal(float value) {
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

}  // namespace kestrune
