// Form fields as browsers send them (application/x-www-form-urlencoded,
// the body of a form's POST and the query of a URL), and the few encodings
// the pages need to carry bytes through a form unchanged.
//
// Decoding is strict: a '%' must be followed by two hexadecimal digits,
// and a form of more than kMaxFormFields fields is refused; anything else
// decodes (a '+' is a blank, names and values may hold any byte). Encoding
// and decoding are inverse: DecodeForm(EncodeForm(f)) is f.
#ifndef KESTRUNE_SERVER_FORM_CODEC_H_
#define KESTRUNE_SERVER_FORM_CODEC_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::server {

inline constexpr size_t kMaxFormFields = 4096;

// Named values in the order they came (a form's fields, a request's
// header fields), where a name may come more than once.
using NamedValues = std::vector<std::pair<std::string, std::string>>;

// The value of `name` when it came exactly once; nothing when it is
// absent or came more than once.
std::optional<std::string_view> OnlyValue(const NamedValues& values,
                                          std::string_view name);
int CountOf(const NamedValues& values, std::string_view name);

// The fields of a form in the order sent; a name may come more than once.
class FormFields {
 public:
  void Add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  // The value of `name` when it came exactly once.
  std::optional<std::string_view> One(std::string_view name) const {
    return OnlyValue(fields_, name);
  }
  // True when `name` came more than once.
  bool Repeated(std::string_view name) const {
    return CountOf(fields_, name) > 1;
  }
  // Every value of `name`, in order.
  std::vector<std::string_view> All(std::string_view name) const;
  const NamedValues& fields() const { return fields_; }
  bool operator==(const FormFields&) const = default;

 private:
  NamedValues fields_;
};

// Nothing when `text` holds a bad escape or too many fields.
std::optional<FormFields> DecodeForm(std::string_view text);

// Percent-decodes `text`, '+' as a blank when `plus_is_blank`; nothing
// for a bad escape.
std::optional<std::string> PercentDecode(std::string_view text,
                                         bool plus_is_blank);

// Escapes every byte but letters, digits and "-._~" ("a b" -> "a%20b"),
// for a URL's query or a form.
std::string PercentEncode(std::string_view bytes);

std::string EncodeForm(const FormFields& fields);

// Base64 (RFC 4648, with padding), and its strict inverse: nothing for a
// text that is not exactly the encoding of some bytes.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// True when `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_FORM_CODEC_H_
