#include "outputs/data/json_tree.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// Writes `value` as the library's dump with an indent of 2 does, but for
// the numbers (JsonNumberText) and the strings (JsonStringText).
void WriteValue(const Json& value, int indent, std::string& out) {
  const std::string inner(static_cast<size_t>(indent + 2), ' ');
  switch (value.type()) {
    case Json::value_t::object:
    case Json::value_t::array: {
      const bool object = value.is_object();
      if (value.empty()) {
        out += object ? "{}" : "[]";
        return;
      }
      out += object ? "{\n" : "[\n";
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        out += first ? "" : ",\n";
        first = false;
        out += inner;
        if (object) out += JsonStringText(it.key()) + ": ";
        WriteValue(it.value(), indent + 2, out);
      }
      out += "\n" + std::string(static_cast<size_t>(indent), ' ');
      out += object ? "}" : "]";
      return;
    }
    case Json::value_t::string:
      out += JsonStringText(value.get_ref<const std::string&>());
      return;
    case Json::value_t::number_float:
      out += JsonNumberText(value.get<double>());
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<uint64_t>());
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
      out += "null";
      return;
    default:
      throw std::logic_error("a JSON value of a kind never written");
  }
}

}  // namespace

Json Number(float value) {
  if (!std::isfinite(value)) return nullptr;
  return std::strtod(ShortestDecimal(value).c_str(), nullptr);
}

Json Real(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

Json QuantileJson(const QuantileFigure& figure, bool single) {
  auto value = [single](double v) {
    return single ? Number(static_cast<float>(v)) : Real(v);
  };
  Json j = {{"value", value(figure.value)}, {"rank", figure.rank}};
  if (figure.interval) {
    const QuantileInterval& i = *figure.interval;
    j["interval"] = {{"lower", value(i.lower)},
                     {"upper", value(i.upper)},
                     {"lower_rank", i.ranks.lower},
                     {"upper_rank", i.ranks.upper},
                     {"coverage", Real(i.ranks.coverage)},
                     {"exact", i.ranks.exact}};
  } else {
    j["interval"] = nullptr;
  }
  return j;
}

Json ThreeJson(const RateFigures& figures, bool single) {
  return {{"p90", QuantileJson(figures.p90, single)},
          {"p50", QuantileJson(figures.p50, single)},
          {"p10", QuantileJson(figures.p10, single)}};
}

Json ProportionJson(const Proportion& p) {
  return {{"count", p.count},
          {"share", Real(p.share)},
          {"lower", Real(p.lower)},
          {"upper", Real(p.upper)}};
}

std::string JsonDocument(const Json& root) {
  std::string text;
  WriteValue(root, 0, text);
  return text + "\n";
}

// The shortest decimal digits of `value` (finite, not 0) in the layout
// the JSON library gives its numbers: fixed from 1e-5 up to 1e15 (an
// integral value with ".0"), else an exponent with two digits at least.
std::string JsonNumberText(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";
  char buffer[64];
  // The shortest digits that read back to the value (correctly rounded,
  // unlike the library's own Grisu2, which sometimes gives 17 digits
  // where fewer read back: 16.311693000000002 for the double nearest to
  // 16.311693).
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              std::chars_format::scientific);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  std::string sign = text[0] == '-' ? "-" : "";
  if (!sign.empty()) text.remove_prefix(1);
  size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first
  const int k = static_cast<int>(digits.size());
  // The decimal point stands after the n-th digit.
  const int n = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  constexpr int kMinExp = -4, kMaxExp = 15;
  if (k <= n && n <= kMaxExp) {
    return sign + digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
  }
  if (0 < n && n <= kMaxExp) {
    return sign + digits.substr(0, static_cast<size_t>(n)) + "." +
           digits.substr(static_cast<size_t>(n));
  }
  if (kMinExp < n && n <= 0) {
    return sign + "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  }
  std::string mantissa =
      k == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  const int exponent = n - 1;
  std::string magnitude = std::to_string(std::abs(exponent));
  if (magnitude.size() < 2) magnitude = "0" + magnitude;
  return sign + mantissa + "e" + (exponent < 0 ? "-" : "+") + magnitude;
}

// A string as JSON text. Bytes that are not UTF-8 (a file name may hold
// any) become U+FFFD rather than an error.
std::string JsonStringText(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace kestrune
