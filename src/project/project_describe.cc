/*
 * Renders a project's quantity values as aligned text or as an ordered JSON object, and builds the
 * JSON Schema those objects follow. Each public writer walks kGroups in order and, inside each
 * group, the quantity table in its own order, so text, JSON and schema list the quantities in the
 * same order. Reals pass through RealText, so a single-precision value prints as its shortest
 * decimal and a non-finite one as a string. Integers come from the value's integer field. Schema
 * bounds, sign notes and plausible ranges are read straight off each ProjectQuantity.
 */
#include "project/project_describe.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrune {
namespace {

using Json = nlohmann::ordered_json;

// The order in which groups appear in every output, one entry per group.
constexpr QuantityGroup kGroups[kQuantityGroupCount] = {
    QuantityGroup::kField,     QuantityGroup::kDrilling,
    QuantityGroup::kPlant,     QuantityGroup::kSchedule,
    QuantityGroup::kEconomics, QuantityGroup::kRunSettings};

// Pads with spaces to `width` but always leaves at least one space after the text: "wellfac" at
// width 11 becomes 11 characters, while a 12-character text becomes 13, so columns never run
// together.
std::string Padded(std::string text, size_t width) {
  text.resize(std::max(text.size() + 1, width), ' ');
  return text;
}

// The JSON library writes a double as the shortest text that reads back to
// it; the double nearest to a single's shortest decimal reads back from
// that same decimal, so the single's shortest decimal is written.
Json RealJson(float v) {
  // Any non-finite text containing "nan" becomes exactly "nan", matching the schema's enum;
  // infinities keep RealText's own text.
  if (!std::isfinite(v))
    return RealText(v).find("nan") != std::string::npos ? "nan" : RealText(v);
  return std::strtod(RealText(v).c_str(), nullptr);
}

Json ValueJson(const ProjectQuantity& q, const QuantityValue& v) {
  switch (q.kind()) {
    case ValueKind::kReal:
      return RealJson(v.reals[0]);
    case ValueKind::kTriple:
      return Json::array(
          {RealJson(v.reals[0]), RealJson(v.reals[1]), RealJson(v.reals[2])});
    case ValueKind::kInteger:
      return v.integer;
  }
  // Reached only if the kind is none of the listed ones, and yields JSON null.
  return nullptr;
}

Json RangeJson(const Range& r) {
  Json j = Json::object();
  if (r.low) j["minimum"] = *r.low;
  if (r.high) j["maximum"] = *r.high;
  return j;
}

Json ValueSchema(const ProjectQuantity& q) {
  Json real = {{"$ref", "#/$defs/real"}};
  switch (q.kind()) {
    case ValueKind::kReal:
      return real;
    case ValueKind::kTriple:
      return {{"description", "mean - 1 sd, mean, mean + 1 sd"},
              {"type", "array"},
              {"items", real},
              {"minItems", 3},
              {"maxItems", 3}};
    case ValueKind::kInteger:
      break;
  }
  // The reader takes magnitudes up to 2147483647, of either sign.
  int64_t low = -std::numeric_limits<int32_t>::max();
  int64_t high = std::numeric_limits<int32_t>::max();
  // A bound from the quantity's required range replaces the default; nclass, for instance, ends up
  // with 1 to 50.
  if (q.required.low) low = static_cast<int64_t>(*q.required.low);
  if (q.required.high) high = static_cast<int64_t>(*q.required.high);
  return {{"type", "integer"}, {"minimum", low}, {"maximum", high}};
}

const char* SignText(SignRule sign) {
  switch (sign) {
    case SignRule::kNegativeCost:
      return "negative: a cost, added to the cash flow as drawn";
    case SignRule::kPositiveCost:
      return "positive: a cost, subtracted from each year's revenue";
    case SignRule::kNone:
      break;
  }
  return nullptr;
}

Json QuantitySchema(const ProjectQuantity& q) {
  Json j = {{"title", q.name},
            {"description", q.meaning},
            {"type", "object"},
            {"properties",
             {{"value", ValueSchema(q)},
              {"unit", {{"const", q.unit}}},
              {"record", {{"const", q.record}}},
              {"group", {{"const", GroupName(q.group)}}}}},
            {"required", {"value", "unit", "record", "group"}},
            {"additionalProperties", false}};
  // Annotations for tools that build forms; validators pass them by.
  if (const char* sign = SignText(q.sign)) j["x-sign"] = sign;
  // Written only when at least one plausible bound exists, so no empty object appears.
  if (q.plausible.low || q.plausible.high) {
    j["x-plausible"] = RangeJson(q.plausible);
  }
  // The possible range is published only for quantities whose impossible field is set.
  if (q.impossible != nullptr) j["x-draws-possible"] = RangeJson(q.possible);
  return j;
}

}  // namespace

// Takes everything before the first line feed, or the whole input if there is none. A trailing
// carriage return is dropped only when a line feed followed it: "My project\r\nx" gives "My
// project", but "ends in a return\r" keeps its return.
std::string TitleOf(std::string_view bytes) {
  std::string_view title = bytes.substr(0, bytes.find('\n'));
  if (title.size() < bytes.size() && !title.empty() && title.back() == '\r') {
    title.remove_suffix(1);
  }
  return std::string(title);
}

std::string DescribeText(std::string_view title, const ProjectValues& values) {
  std::string text = std::string(title) + "\n";
  for (QuantityGroup group : kGroups) {
    std::string heading = GroupName(group);
    // Upper-cases the group name's lowercase first letter, so "run settings" becomes the heading
    // "Run settings".
    heading[0] = static_cast<char>(heading[0] - 'a' + 'A');
    text += "\n" + heading + "\n";
    for (const ProjectQuantity& q : ProjectQuantities()) {
      if (q.group != group) continue;
      text += "  " + Padded(q.name, 11) +
              Padded(ValueText(q, values[QuantityIndex(q)]), 16) +
              Padded(q.unit, 22) + "record " + std::to_string(q.record) + "\n";
    }
  }
  return text;
}

std::string DescribeJson(std::string_view title, const ProjectValues& values) {
  Json j;
  j["title"] = std::string(title);
  for (QuantityGroup group : kGroups) {
    for (const ProjectQuantity& q : ProjectQuantities()) {
      if (q.group != group) continue;
      j[q.name] = {{"value", ValueJson(q, values[QuantityIndex(q)])},
                   {"unit", q.unit},
                   {"record", q.record},
                   {"group", GroupName(q.group)}};
    }
  }
  // Indents by two and keeps non-ASCII as UTF-8. Invalid UTF-8 bytes, such as in a title, are
  // replaced with U+FFFD instead of throwing. Being ordered_json, the object keeps the title first
  // and the quantities in group order.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string ProjectSchema() {
  Json properties = {
      {"title",
       {{"description",
         "The project's title: the first record of the file, free text"},
        {"type", "string"}}}};
  Json required = {"title"};
  for (QuantityGroup group : kGroups) {
    for (const ProjectQuantity& q : ProjectQuantities()) {
      if (q.group != group) continue;
      properties[q.name] = QuantitySchema(q);
      required.push_back(q.name);
    }
  }
  Json schema = {
      {"$schema", "https://json-schema.org/draft/2020-12/schema"},
      {"title", "kestrune project"},
      {"description",
       "The quantities of a kestrune project file, keyed by name, each "
       "value in the unit the file gives it (as kestrune describe --json "
       "prints them)"},
      {"type", "object"},
      {"properties", properties},
      {"required", required},
      {"additionalProperties", false},
      {"$defs",
       {{"real",
         {{"description",
           "a single-precision number; infinity and not-a-number as the "
           "strings inf, -inf and nan"},
          {"anyOf",
           {{{"type", "number"}}, {{"enum", {"inf", "-inf", "nan"}}}}}}}}}};
  return schema.dump(2) + "\n";
}

}  // namespace kestrune
