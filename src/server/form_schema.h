// What the project form is built from: the JSON Schema of a project's
// quantities that `kestrune schema` prints (project/project_describe.h),
// read back into fields grouped as `describe` groups them. The form knows
// nothing of the quantities but what this holds, so a quantity added to
// the table of quantities appears on the form with no change here or in
// the pages.
#ifndef KESTRUNE_SERVER_FORM_SCHEMA_H_
#define KESTRUNE_SERVER_FORM_SCHEMA_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::server {

struct FormField {
  enum class Kind { kReal, kInteger, kTriple };
  std::string name;         // "wellmw"
  std::string description;  // one sentence
  std::string unit;         // "MW"
  std::string group;        // "field"
  int record = 0;
  Kind kind = Kind::kReal;
  std::string sign;           // "negative: a cost, ...", or empty
  std::string plausible;      // "0 to 1", "1 or more", or empty
  std::string whole_numbers;  // "1 to 50" for a whole number, or empty

  int ValueCount() const { return kind == Kind::kTriple ? 3 : 1; }
};

struct FormGroup {
  std::string name;  // "run settings"
  std::vector<FormField> fields;
};

// The groups in the order their first quantity comes in the schema, each
// with its quantities in schema order. Nothing, with the cause in
// `error`, when `schema` is not a project schema.
std::optional<std::vector<FormGroup>> ReadFormSchema(std::string_view schema,
                                                     std::string* error);

}  // namespace kestrune::server

#endif  // KESTRUNE_SERVER_FORM_SCHEMA_H_
