/*
 * Cuts, pads and compares blank-padded fixed-length text.
 */
#include "textio/fixed_text.h"

namespace kestrune {

std::string FixedCopy(std::string_view source, size_t length) {
  std::string field(source.substr(0, length));
  field.resize(length, ' ');
  return field;
}

bool TextEquals(std::string_view a, std::string_view b) {
  // After the swap `a` is the shorter, so only b's tail must be blank.
  if (a.size() > b.size()) std::swap(a, b);
  return b.substr(0, a.size()) == a && IsBlank(b.substr(a.size()));
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace kestrune
