/*
 * Turns the project schema's JSON text into FormGroups. ReadFormSchema parses without exceptions
 * and walks the top-level properties in document order, which ordered_json keeps. It hands each
 * property to FieldOf and files the result under the group its "group" const names, making groups
 * in the order they are first seen. FieldOf takes unit, group and record from "const" entries,
 * takes description, x-sign and x-plausible when they are present, and chooses the kind from the
 * "value" subschema. The first property that fails ends the whole read, with its cause in `error`.
 */
#include "server/form_schema.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "project/quantities.h"

namespace kestrune::server {
namespace {

using Json = nlohmann::ordered_json;

// A bound that is missing, or that is not a number, counts as absent; it does not fail the field.
std::optional<double> Bound(const Json& range, const char* key) {
  if (!range.is_object() || !range.contains(key) || !range[key].is_number()) {
    return {};
  }
  return range[key].get<double>();
}

// The field of the schema's property `name`, or nothing with the cause.
std::optional<FormField> FieldOf(const std::string& name, const Json& p,
                                 std::string* error) {
  // Puts the quantity's name before the cause, as in "quantity x: no unit".
  auto fail = [&](const std::string& what) -> std::optional<FormField> {
    *error = "quantity " + name + ": " + what;
    return {};
  };
  if (!p.is_object() || !p.contains("properties")) return fail("no properties");
  const Json& parts = p["properties"];
  // Points into `parts`, or is null when the part or its "const" is missing; the caller checks the
  // type.
  auto constant = [&](const char* key) -> const Json* {
    if (!parts.contains(key) || !parts[key].is_object() ||
        !parts[key].contains("const")) {
      return nullptr;
    }
    return &parts[key]["const"];
  };
  const Json* unit = constant("unit");
  const Json* group = constant("group");
  const Json* record = constant("record");
  if (unit == nullptr || !unit->is_string()) return fail("no unit");
  if (group == nullptr || !group->is_string()) return fail("no group");
  // The record must be an integer const; a real number is refused.
  if (record == nullptr || !record->is_number_integer()) {
    return fail("no record");
  }
  if (!parts.contains("value") || !parts["value"].is_object()) {
    return fail("no value");
  }
  FormField field;
  field.name = name;
  field.unit = unit->get<std::string>();
  field.group = group->get<std::string>();
  field.record = record->get<int>();
  if (p.contains("description") && p["description"].is_string()) {
    field.description = p["description"].get<std::string>();
  }
  if (p.contains("x-sign") && p["x-sign"].is_string()) {
    field.sign = p["x-sign"].get<std::string>();
  }
  if (p.contains("x-plausible")) {
    Range plausible{Bound(p["x-plausible"], "minimum"),
                    Bound(p["x-plausible"], "maximum")};
    // Range text is made only when at least one bound is present.
    if (plausible.low || plausible.high) field.plausible = RangeText(plausible);
  }
  const Json& value = parts["value"];
  const std::string type = value.contains("type") && value["type"].is_string()
                               ? value["type"].get<std::string>()
                               : std::string();
  // "array" is checked first, then "integer", then "$ref", so a value with both "type": "integer"
  // and "$ref" becomes an integer.
  if (type == "array") {
    field.kind = FormField::Kind::kTriple;
  } else if (type == "integer") {
    field.kind = FormField::Kind::kInteger;
    // The reader's own limits are no limit of the quantity's.
    constexpr double kWidest = std::numeric_limits<int32_t>::max();
    Range whole{Bound(value, "minimum"), Bound(value, "maximum")};
    if (whole.low && *whole.low <= -kWidest) whole.low.reset();
    if (whole.high && *whole.high >= kWidest) whole.high.reset();
    if (whole.low || whole.high) field.whole_numbers = RangeText(whole);
  } else if (value.contains("$ref")) {
    field.kind = FormField::Kind::kReal;
  } else {
    return fail("a value of no known kind");
  }
  return field;
}

}  // namespace

std::optional<std::vector<FormGroup>> ReadFormSchema(std::string_view schema,
                                                     std::string* error) {
  Json j = Json::parse(schema, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object() || !j.contains("properties") ||
      !j["properties"].is_object()) {
    *error = "not a JSON Schema with properties";
    return {};
  }
  std::vector<FormGroup> groups;
  for (const auto& [name, property] : j["properties"].items()) {
    // Skipped before FieldOf, so "title" never makes a field or a group.
    if (name == "title") continue;  // the first record: free text
    std::optional<FormField> field = FieldOf(name, property, error);
    if (!field) return {};
    auto group = std::find_if(
        groups.begin(), groups.end(),
        [&](const FormGroup& g) { return g.name == field->group; });
    if (group == groups.end()) {
      groups.push_back({field->group, {}});
      // Points at the group just pushed; the earlier iterator is not used after the push.
      group = groups.end() - 1;
    }
    group->fields.push_back(std::move(*field));
  }
  return groups;
}

}  // namespace kestrune::server
