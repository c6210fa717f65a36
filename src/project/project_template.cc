/*
 * Builds texts from the table of quantities: a starter project file, and the record reference as a
 * Markdown table and as roff tagged paragraphs. TemplateProjectText writes one line per record:
 * the title, the example values, a heading, or the label of the next value record. Both references
 * walk free-text runs and quantities in record order, and share UnitAndSign and Limits.
 */
#include "project/project_template.h"

#include <cstring>
#include <utility>
#include <vector>

namespace kestrune {
namespace {

constexpr char kTitle[] =
    "New geothermal project (this first line is the project's title)";
constexpr char kTripleOrder[] = "mean - 1 sd, mean, mean + 1 sd";

// Gives nullptr for kNone, which UnitAndSign reads as no sign word to add.
const char* SignWord(SignRule sign) {
  switch (sign) {
    case SignRule::kNegativeCost:
      return "negative";
    case SignRule::kPositiveCost:
      return "positive";
    case SignRule::kNone:
      break;
  }
  return nullptr;
}

const char* KindWord(ValueKind kind) {
  switch (kind) {
    case ValueKind::kReal:
      return "real";
    case ValueKind::kTriple:
      return "triple";
    case ValueKind::kInteger:
      return "whole number";
  }
  return "";
}

// "MW", "million USD, negative", "" for a quantity without a unit.
std::string UnitAndSign(const ProjectQuantity& q) {
  // A unit of "none" prints as nothing, and the comma follows only a unit: a negative cost in
  // "million USD" gives "million USD, negative".
  std::string text = std::strcmp(q.unit, "none") == 0 ? "" : q.unit;
  if (const char* sign = SignWord(q.sign)) {
    text += (text.empty() ? "" : ", ") + std::string(sign);
  }
  return text;
}

// What a reference says of a quantity beyond its meaning.
std::string Limits(const ProjectQuantity& q) {
  std::string text;
  if (q.kind() == ValueKind::kTriple) {
    text += " Three values: " + std::string(kTripleOrder) + ".";
  }
  // Bounds are optionals, so a side counts when it is set, even at 0: capacity's plausible range
  // adds " Plausible: 1 to 2000.", and kAny adds nothing.
  if (q.required.low || q.required.high) {
    text += " Must be " + RangeText(q.required) + ".";
  }
  if (q.plausible.low || q.plausible.high) {
    text += " Plausible: " + RangeText(q.plausible) + ".";
  }
  return text;
}

// Runs of free-text records: [first, last] pairs.
std::vector<std::pair<int, int>> FreeTextRuns() {
  // Joins consecutive records that carry no quantity; with values on records 3, 6 and 8, records 1
  // to 7 give the runs [1,2], [4,5] and [7,7].
  std::vector<std::pair<int, int>> runs;
  for (int record = 1; record <= kProjectRecords; ++record) {
    if (!QuantitiesOnRecord(record).empty()) continue;
    if (!runs.empty() && runs.back().second == record - 1) {
      runs.back().second = record;
    } else {
      runs.push_back({record, record});
    }
  }
  return runs;
}

std::string FreeTextMeaning(int first) {
  return first == 1 ? "Free text, skipped; the first record is the "
                      "project's title."
                    : "Free text, skipped.";
}

}  // namespace

ProjectValues TemplateValues() {
  // Value-initialised so that unused entries stay zero; reals take the three example floats, and
  // integer takes the first of them truncated, as with nreal's 1000.
  ProjectValues values{};
  for (const ProjectQuantity& q : ProjectQuantities()) {
    QuantityValue& v = values[QuantityIndex(q)];
    v.reals = q.example;
    v.integer = static_cast<int32_t>(q.example[0]);
  }
  return values;
}

std::string LabelOf(int record) {
  std::string label;
  std::span<const ProjectQuantity> on = QuantitiesOnRecord(record);
  for (const ProjectQuantity& q : on) {
    if (!label.empty()) label += "; ";
    label += std::string(q.name) + ": " + q.label;
    std::string unit = UnitAndSign(q);
    if (!unit.empty()) label += ", " + unit;
    if (q.kind() == ValueKind::kTriple) {
      label += " (" + std::string(kTripleOrder) + ")";
    }
  }
  return label;
}

std::string TemplateProjectText() {
  ProjectValues values = TemplateValues();
  std::string text;
  for (int record = 1; record <= kProjectRecords; ++record) {
    std::span<const ProjectQuantity> on = QuantitiesOnRecord(record);
    std::string line;
    // Record 1 is the title; a free-text record that is not a heading labels the next record,
    // which in this table is a value record every time.
    if (record == 1) {
      line = kTitle;
    } else if (!on.empty()) {
      for (const ProjectQuantity& q : on) {
        // A record's values go in table order with single spaces, so omcost's triple reads "2 2.5
        // 3".
        line +=
            (line.empty() ? "" : " ") + ValueText(q, values[QuantityIndex(q)]);
      }
    } else if (const char* heading = TemplateHeading(record)) {
      line = heading;
    } else {
      line = LabelOf(record + 1);
    }
    text += line + "\n";
  }
  return text;
}

std::string ReferenceMarkdown() {
  std::string text =
      "| Record | Name | Value | Unit, sign | Meaning |\n"
      "|---|---|---|---|---|\n";
  std::vector<std::pair<int, int>> runs = FreeTextRuns();
  size_t run = 0;
  for (int record = 1; record <= kProjectRecords; ++record) {
    // Runs ascend, so one cursor is enough; a run's row comes before the rows of the record where
    // the run starts.
    if (run < runs.size() && runs[run].first == record) {
      auto [first, last] = runs[run++];
      std::string records = std::to_string(first);
      if (last > first) records += "-" + std::to_string(last);
      text += "| " + records + " | | | | " + FreeTextMeaning(first) + " |\n";
    }
    for (const ProjectQuantity& q : QuantitiesOnRecord(record)) {
      text += "| " + std::to_string(record) + " | `" + q.name + "` | " +
              KindWord(q.kind()) + " | " + UnitAndSign(q) + " | " + q.meaning +
              Limits(q) + " |\n";
    }
  }
  return text;
}

std::string ReferenceRoff() {
  std::string text;
  std::vector<std::pair<int, int>> runs = FreeTextRuns();
  size_t run = 0;
  for (int record = 1; record <= kProjectRecords; ++record) {
    if (run < runs.size() && runs[run].first == record) {
      auto [first, last] = runs[run++];
      text += ".TP\n.B ";
      text += last > first ? "records " + std::to_string(first) + "\\-" +
                                 std::to_string(last)
                           : "record " + std::to_string(first);
      text += "\n" + FreeTextMeaning(first) + "\n";
    }
    for (const ProjectQuantity& q : QuantitiesOnRecord(record)) {
      std::string unit = UnitAndSign(q);
      // ".BR" alternates bold and roman over its two quoted arguments: the record and name are
      // bold, and the parenthesised kind and unit are roman.
      text += ".TP\n.BR \"record " + std::to_string(record) + ": " + q.name +
              "\" \" (" + KindWord(q.kind()) +
              (unit.empty() ? "" : ", " + unit) + ")\"\n" + q.meaning +
              Limits(q) + "\n";
    }
  }
  return text;
}

}  // namespace kestrune
