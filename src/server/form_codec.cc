/*
 * Decodes and encodes the name=value text of form bodies and URL queries, and offers Base64 and a
 * UTF-8 check for carrying bytes through forms. DecodeForm splits on '&', decodes each side
 * through PercentDecode with '+' as a blank, and appends the pairs to FormFields in the order they
 * came. EncodeForm goes the other way through PercentEncode, which escapes '+', '&', '=' and '%'
 * too, so the decoder's rules cannot change what it wrote. OnlyValue and CountOf scan a
 * NamedValues list from the start, and FormFields' One and Repeated are built on them. No function
 * keeps state between calls.
 */
#include "server/form_codec.h"

#include <cstdint>

namespace kestrune::server {
namespace {

// The value of a hexadecimal digit in either case, or -1 so that the caller can refuse the escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Indexed by a 6-bit value from 0 to 63; the string's closing NUL is never reached.
constexpr char kBase64[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kBase64; '=' gives -1 like any other stray byte, so the caller must deal with padding
// before it looks a digit up.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

// Stops at the second match and returns nothing, so a duplicated name reads as absent: "b=2&b=3"
// gives nothing for "b".
std::optional<std::string_view> OnlyValue(const NamedValues& values,
                                          std::string_view name) {
  std::optional<std::string_view> found;
  for (const auto& [key, value] : values) {
    if (key != name) continue;
    if (found) return {};
    found = value;
  }
  return found;
}

int CountOf(const NamedValues& values, std::string_view name) {
  int count = 0;
  for (const auto& named : values) count += named.first == name ? 1 : 0;
  return count;
}

// The views point into the stored strings, so they hold only while this FormFields lives
// unchanged.
std::vector<std::string_view> FormFields::All(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [key, value] : fields_) {
    if (key == name) values.push_back(value);
  }
  return values;
}

std::optional<std::string> PercentDecode(std::string_view text,
                                         bool plus_is_blank) {
  std::string decoded;
  // Decoding never lengthens the text, so this reserve is enough.
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plus_is_blank) {
      decoded += ' ';
    } else if (c == '%') {
      // A '%' needs two more bytes after it: for "%4", size 2 minus i 0 is 2, and the text is
      // refused.
      if (text.size() - i < 3) return {};
      int high = HexDigit(text[i + 1]);
      int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return {};
      // "%2b" gives 2*16+11 = 43, a literal '+'; a decoded byte is never scanned again, so it
      // never becomes a blank.
      decoded += static_cast<char>(high * 16 + low);
      // Skips both digits; the loop's ++i then moves past the second.
      i += 2;
    } else {
      decoded += c;
    }
  }
  return decoded;
}

std::optional<FormFields> DecodeForm(std::string_view text) {
  FormFields form;
  size_t count = 0;
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view field = text.substr(0, amp);
    // Without a '&' this is the last field, and emptying the text ends the loop.
    text = amp == std::string_view::npos ? std::string_view()
                                         : text.substr(amp + 1);
    // Empty fields from "&&" or a trailing '&' are dropped and not counted, so "&&a=1&" gives one
    // field.
    if (field.empty()) continue;
    // Counted before decoding: the 4096th field is taken and the 4097th refuses the whole form.
    if (++count > kMaxFormFields) return {};
    // Only the first '=' splits: "a==b" gives name "a" and value "=b", and "flag" with no '='
    // gives an empty value.
    size_t equals = field.find('=');
    std::optional<std::string> name =
        PercentDecode(field.substr(0, equals), true);
    std::optional<std::string> value = PercentDecode(
        equals == std::string_view::npos ? std::string_view()
                                         : field.substr(equals + 1),
        true);
    // One bad escape on either side refuses the whole form; nothing is returned in part.
    if (!name || !value) return {};
    form.Add(std::move(*name), std::move(*value));
  }
  return form;
}

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size());
  for (char c : bytes) {
    // Made unsigned so that bytes above 0x7F index kHex correctly: 0xC3 becomes "%C3".
    unsigned char u = static_cast<unsigned char>(c);
    bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                 (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_' ||
                 u == '~';
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[u >> 4];
      encoded += kHex[u & 15];
    }
  }
  return encoded;
}

// An empty name and value still write "=", which decodes back to one empty field; an empty
// FormFields writes "", which decodes to none.
std::string EncodeForm(const FormFields& fields) {
  std::string text;
  for (const auto& [name, value] : fields.fields()) {
    if (!text.empty()) text += '&';
    text += PercentEncode(name) + "=" + PercentEncode(value);
  }
  return text;
}

std::string Base64Encode(std::string_view bytes) {
  std::string text;
  // Rounded up to whole groups of four: 4 bytes reserve 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of three bytes makes a 24-bit number that is cut into four 6-bit digits: "foo"
  // gives "Zm9v".
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t n =
        static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
        static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
        static_cast<unsigned char>(bytes[i + 2]);
    text += kBase64[n >> 18];
    text += kBase64[(n >> 12) & 63];
    text += kBase64[(n >> 6) & 63];
    text += kBase64[n & 63];
  }
  // One or two bytes are left over: "f" gives "Zg==" and "fo" gives "Zm8=".
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]))
                 << 16;
    if (rest == 2) {
      n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    }
    text += kBase64[n >> 18];
    text += kBase64[(n >> 12) & 63];
    text += rest == 2 ? kBase64[(n >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  // The text must be whole groups of four, so unpadded "Zg" and "Zg=" are refused.
  if (text.size() % 4 != 0) return {};
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    // Padding is looked for only in the last group; a '=' anywhere else reaches Base64Digit and is
    // refused. "Z===" counts as pad 2, and its '=' in the second place is then refused.
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      // Padded places count as zero bits.
      int digit = k >= 4 - pad ? 0 : Base64Digit(text[i + k]);
      if (digit < 0) return {};
      n = n << 6 | static_cast<uint32_t>(digit);
    }
    // The bits a padded group leaves over must be zero, so that every
    // byte string has exactly one encoding.
    if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0)) {
      // "Zg==" leaves n & 0xFFFF as 0, but "Zh==" leaves 0x1000 and is refused.
      return {};
    }
    bytes += static_cast<char>(n >> 16);
    // Two pads give one byte, one pad gives two, none gives three.
    if (pad < 2) bytes += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) bytes += static_cast<char>(n & 0xFF);
  }
  return bytes;
}

bool IsUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    int more;
    uint32_t code;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
      code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    // The lead needs `more` bytes after it: a lone "\xC3" has 1 - 0 = 1, which is not more than 1,
    // so it is refused.
    if (bytes.size() - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      // Every following byte must have the form 10xxxxxx.
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // No overlong form, no surrogate, nothing past U+10FFFF.
    if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000) ||
        (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      // "\xE0\x80\xAF" gives 0x2F, below 0x800; "\xED\xA0\x80" gives 0xD800; "\xF4\x90\x80\x80"
      // gives 0x110000.
      return false;
    }
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

}  // namespace kestrune::server
