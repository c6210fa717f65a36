/*
 * Builds page identifiers from names byte by byte, keeping letters, digits and '_' and writing
 * every other byte as '.' and two lowercase hexadecimal digits.
 */
#include "server/html_text.h"

namespace kestrune::server {

std::string IdOf(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
        (u >= '0' && u <= '9') || c == '_') {
      id += c;
    } else {
      id += '.';
      id += kHex[u >> 4];
      id += kHex[u & 15];
    }
  }
  return id;
}

}  // namespace kestrune::server
