#include "server/html_text.h"

#include "server/form_codec.h"

namespace kestrune::server {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of `rest`, or
// 0 when none starts there.
size_t SequenceLength(std::string_view rest) {
  unsigned char c = static_cast<unsigned char>(rest[0]);
  size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  if (n > rest.size()) return 0;
  return IsUtf8(rest.substr(0, n)) ? n : 0;
}

}  // namespace

std::string Html(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        if (u < 0x80) {
          bool control =
              (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
          if (control) {
            out += kReplacement;
          } else {
            out += c;
          }
        } else if (size_t n = SequenceLength(text.substr(i)); n > 0) {
          out.append(text.substr(i, n));
          i += n;
          continue;
        } else {
          out += kReplacement;
        }
    }
    ++i;
  }
  return out;
}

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
