#include "project/project_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kestrune {
namespace {

constexpr int kUnit = kProjectFileUnit;

// The read items of one value record, bound to the values of its
// quantities in item order.
std::vector<ReadItem> ItemsOf(std::span<const ProjectQuantity> on_record,
                              ProjectValues& values) {
  std::vector<ReadItem> items;
  for (const ProjectQuantity& q : on_record) {
    QuantityValue& v = values[QuantityIndex(q)];
    if (q.kind() == ValueKind::kInteger) {
      items.push_back(ReadItem::Integer(v.integer));
    } else {
      for (int k = 0; k < ValueCount(q); ++k) {
        items.push_back(ReadItem::Real(v.reals[k]));
      }
    }
  }
  return items;
}

// Ends the program when a whole number of `record` lies outside what a run
// needs: the report stands at the record's statement line.
void RequireRange(Io& io, int record, const ProjectQuantity& q, int32_t value) {
  if (q.required_message == nullptr || q.required.Holds(value)) return;
  char text[128];
  std::snprintf(text, sizeof text, q.required_message, value);
  Locus locus = io.LocusOf(kUnit, StatementLine(record));
  locus.record = record;
  throw ProgramEnd::RunTimeError(Cause::kInvalidValue, std::move(locus), text);
}

}  // namespace

ProjectValues ReadProjectValues(Io& io, std::string_view name_field) {
  // Every value starts at zero, so a value that the file leaves unset (a
  // null value, or a slash that ends a record early) is 0.
  ProjectValues values{};
  io.Open(kUnit, name_field, OpenStatus::kOld, 74);
  for (int record = 1; record <= kProjectRecords; ++record) {
    std::span<const ProjectQuantity> on_record = QuantitiesOnRecord(record);
    if (on_record.empty()) {
      io.SkipRecord(kUnit, StatementLine(record));
      continue;
    }
    std::vector<ReadItem> items = ItemsOf(on_record, values);
    io.Read(kUnit, StatementLine(record), items);
    for (const ProjectQuantity& q : on_record) {
      RequireRange(io, record, q, values[QuantityIndex(q)].integer);
    }
  }
  io.Close(kUnit, kCloseLine);
  return values;
}

Project ReadProjectFile(Io& io, std::string_view name_field) {
  return ProjectOf(ReadProjectValues(io, name_field));
}

}  // namespace kestrune
