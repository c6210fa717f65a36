/*
 * Writes values into text records under a format string. Parse turns the parenthesised format into
 * a list of literal, I, F and A descriptors, expanding repeat counts. FormatRecords walks that
 * list, taking one value for each data descriptor, and starts a new record each time the list is
 * used up while values remain. IntegerField and FixedField give right-justified fields that fill
 * with asterisks when a value will not fit.
 */
#include "textio/format.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kestrune {
namespace {

struct Descriptor {
  enum class Kind { kLiteral, kInteger, kFixed, kText };
  Kind kind;
  int width = 0;     // -1 for an A without width
  int decimals = 0;  // F only
  std::string literal;
};

int Lower(char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal digits at `i` and leaves `i` past them; throws when `i` is not at a digit.
int TakeNumber(std::string_view s, size_t& i) {
  if (i >= s.size() || !IsDigit(s[i])) {
    throw std::logic_error("format: number expected");
  }
  int n = 0;
  while (i < s.size() && IsDigit(s[i])) n = n * 10 + (s[i++] - '0');
  return n;
}

std::vector<Descriptor> Parse(std::string_view format) {
  // Only the text between the first '(' and the last ')' is parsed; anything outside is ignored.
  size_t first = format.find('(');
  size_t last = format.rfind(')');
  if (first == std::string_view::npos || last == std::string_view::npos ||
      last < first) {
    throw std::logic_error("format: parentheses expected");
  }
  std::string_view s = format.substr(first + 1, last - first - 1);
  std::vector<Descriptor> items;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == ',') {
      ++i;
    } else if (c == '"' || c == '\'') {
      Descriptor literal{};
      literal.kind = Descriptor::Kind::kLiteral;
      for (++i;; ++i) {
        if (i >= s.size()) throw std::logic_error("format: open literal");
        if (s[i] == c) {
          // A doubled quote inside a literal stands for one quote: 'it''s' gives it's.
          if (i + 1 < s.size() && s[i + 1] == c) {
            ++i;
          } else {
            ++i;
            break;
          }
        }
        literal.literal.push_back(s[i]);
      }
      items.push_back(std::move(literal));
    } else {
      // A leading count repeats a data descriptor, so 3I5 gives three I5 items; literals take no
      // count.
      int repeat = IsDigit(c) ? TakeNumber(s, i) : 1;
      if (i >= s.size()) throw std::logic_error("format: descriptor expected");
      Descriptor d{};
      switch (Lower(s[i++])) {
        case 'i':
          d.kind = Descriptor::Kind::kInteger;
          d.width = TakeNumber(s, i);
          break;
        case 'f':
          d.kind = Descriptor::Kind::kFixed;
          d.width = TakeNumber(s, i);
          if (i >= s.size() || s[i] != '.') {
            throw std::logic_error("format: F needs decimals");
          }
          ++i;
          d.decimals = TakeNumber(s, i);
          break;
        case 'a':
          d.kind = Descriptor::Kind::kText;
          // An A without a width takes the length of each text it is given.
          d.width = (i < s.size() && IsDigit(s[i])) ? TakeNumber(s, i) : -1;
          break;
        default:
          throw std::logic_error("format: unknown descriptor");
      }
      for (int k = 0; k < repeat; ++k) items.push_back(d);
    }
  }
  return items;
}

std::string RightJustified(const std::string& text, int w) {
  // Too long for the width gives w asterisks: 12345 in I3 gives ***.
  if (static_cast<int>(text.size()) > w) return std::string(w, '*');
  return std::string(w - text.size(), ' ') + text;
}

}  // namespace

std::string IntegerField(int32_t value, int w) {
  return RightJustified(std::to_string(value), w);
}

std::string FixedField(float value, int w, int d) {
  if (std::isnan(value)) return RightJustified("NaN", w);
  if (std::isinf(value)) {
    if (value < 0) return RightJustified("-Inf", w);
    // Below width 4 the plus is dropped, so Inf still fits in width 3.
    return RightJustified(w < 4 ? "Inf" : "+Inf", w);
  }
  // The C library prints the exact binary value rounded to d decimals, a
  // tie going to the even digit; the float widens to double exactly. "#"
  // keeps the decimal point when d is 0. The sign comes from the sign bit,
  // so -0.0 and -0.04 in F7.1 both show "-0.0".
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%#.*f", d, static_cast<double>(value));
  std::string text = buffer;
  int length = static_cast<int>(text.size());
  if (length <= w) return std::string(w - length, ' ') + text;
  bool negative = text[0] == '-';
  std::string digits = negative ? text.substr(1) : text;
  // One character too wide with a leading zero drops that zero: 0.25 in F3.2 shows .25, and -0.25
  // in F4.2 shows -.25.
  if (length == w + 1 && digits[0] == '0' && digits[1] == '.') {
    return (negative ? "-" : "") + digits.substr(1);
  }
  // A negative value that rounds to all zeros, two characters too wide, drops both sign and zero:
  // -0.001 in F3.2 prints "-0.00" and shows ".00".
  if (length == w + 2 && negative && digits[0] == '0' &&
      digits.find_first_not_of('0', 2) == std::string::npos) {
    return digits.substr(1);
  }
  // Any other overflow fills the field with asterisks.
  return std::string(w, '*');
}

std::vector<std::string> FormatRecords(
    std::string_view format, std::initializer_list<FormatValue> values) {
  std::vector<Descriptor> items = Parse(format);
  // With only literals the walk would never consume a value and would keep starting records, so
  // such a format is refused.
  bool has_data = false;
  for (const Descriptor& d : items) {
    has_data = has_data || d.kind != Descriptor::Kind::kLiteral;
  }
  if (!has_data) throw std::logic_error("format: no data descriptor");

  std::vector<std::string> records(1);
  auto value = values.begin();
  for (size_t k = 0;; ++k) {
    // When the list is used up, the walk stops if the values are too; otherwise it restarts in a
    // fresh record. For example, (I3) with 1, 2 gives "  1" and "  2".
    if (k == items.size()) {
      if (value == values.end()) break;
      records.emplace_back();
      k = 0;
    }
    const Descriptor& d = items[k];
    std::string& record = records.back();
    // Literals are written even after the last value, up to the next data descriptor, so trailing
    // text appears.
    if (d.kind == Descriptor::Kind::kLiteral) {
      record += d.literal;
      continue;
    }
    // When the values run out, the record ends at this data descriptor.
    if (value == values.end()) break;
    const FormatValue& v = *value++;
    switch (d.kind) {
      case Descriptor::Kind::kInteger:
        if (!std::holds_alternative<int32_t>(v)) {
          throw std::logic_error("format: I needs an integer");
        }
        record += IntegerField(std::get<int32_t>(v), d.width);
        break;
      case Descriptor::Kind::kFixed:
        if (!std::holds_alternative<float>(v)) {
          throw std::logic_error("format: F needs a real");
        }
        record += FixedField(std::get<float>(v), d.width, d.decimals);
        break;
      case Descriptor::Kind::kText: {
        if (!std::holds_alternative<std::string_view>(v)) {
          throw std::logic_error("format: A needs a text");
        }
        std::string_view text = std::get<std::string_view>(v);
        // A text longer than the width keeps its first w characters; a shorter one is
        // right-justified with blanks.
        int w = d.width < 0 ? static_cast<int>(text.size()) : d.width;
        if (static_cast<int>(text.size()) <= w) {
          record.append(w - text.size(), ' ');
          record += text;
        } else {
          record += text.substr(0, w);
        }
        break;
      }
      case Descriptor::Kind::kLiteral:
        break;
    }
  }
  return records;
}

}  // namespace kestrune
