/*
 * Holds the table that describes each value of a project file, one row per value in record and
 * item order, and the functions that read it. A row ties a quantity's name, label, unit and sign
 * to its Project member through a member pointer, and to its record, item, group, ranges, messages
 * and three example values. A row's position is its index into ProjectValues, and a record's rows
 * sit together; QuantityIndex and QuantitiesOnRecord rely on both. ProjectOf copies values into a
 * Project through the member pointers, and RealText, NumberText and RangeText turn values and
 * ranges into text for templates and references.
 */
#include "project/quantities.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace kestrune {
namespace {

using G = QuantityGroup;
using S = SignRule;

// Bounds are optionals: kAny has neither and prints "any", kNotNegative has only a low bound of 0
// and prints "0 or more", and kShare spans 0 to 1.
constexpr Range kAny{};
constexpr Range kShare{0.0, 1.0};
constexpr Range kNotNegative{0.0, std::nullopt};
constexpr Range kEscalation{-0.1, 0.25};

// One row per value; the order is the order of the records and items.
// clang-format off
const ProjectQuantity kTable[kProjectQuantityCount] = {
    {"capacity", "planned capacity of the power plant",
     &Project::capacity, 3, 1, G::kPlant, "MW", S::kNone, false,
     "Planned capacity of the power plant: production wells are drilled "
     "until their output reaches 1.2 times it; it also sizes the make-up "
     "batches and the revenue.",
     kAny, nullptr, {1.0, 2000.0}, Slip::kNone, kAny, nullptr, nullptr,
     {55, 55, 55}},
    {"steamrate", "steam needed per MW",
     &Project::steamrate, 3, 2, G::kPlant, "t/h per MW", S::kNone, false,
     "Steam flow the plant needs per MW of well output; with the steam "
     "fraction it sets the brine the field brings up.",
     kAny, nullptr, {2.0, 30.0}, Slip::kNone, kAny, nullptr, nullptr,
     {7.5, 7.5, 7.5}},
    {"deadline", "commissioning deadline",
     &Project::deadline, 3, 3, G::kSchedule, "months", S::kNone, true,
     "Time from the project start by which the plant should be "
     "commissioned; each year later costs the penalty.",
     kAny, nullptr, {6.0, 240.0}, Slip::kNone, kAny, nullptr, nullptr,
     {48, 48, 48}},
    {"penalty", "penalty per year of delay",
     &Project::penalty, 3, 4, G::kSchedule, "fraction", S::kNone, false,
     "Share of a year's revenue charged for each year the commissioning "
     "comes after the deadline.",
     kAny, nullptr, kShare, Slip::kShare, kAny, nullptr, nullptr,
     {0.1f, 0.1f, 0.1f}},
    {"deduct", "deduction from positive mean flows",
     &Project::deduct, 3, 5, G::kEconomics, "fraction", S::kNone, false,
     "Share deducted from each positive mean yearly cash flow of the "
     "report; it does not enter the rates of return.",
     kAny, nullptr, kShare, Slip::kShare, kAny, nullptr, nullptr,
     {0.3f, 0.3f, 0.3f}},
    {"prepdur", "duration of the preparation stage",
     &Project::prepdur, 6, 1, G::kSchedule, "months", S::kNone, true,
     "Duration of the preparation stage, which comes before the drilling "
     "and the plant construction.",
     kAny, nullptr, {1.0, 120.0}, Slip::kNone, kNotNegative,
     "a negative duration", nullptr, {18, 24, 30}},
    {"prepcost", "cost of the preparation stage",
     &Project::prepcost, 8, 1, G::kSchedule, "million USD",
     S::kNegativeCost, false, "Cost of the preparation stage.",
     kAny, nullptr, kAny, Slip::kNone, kAny, nullptr, "prepdur",
     {-8, -10, -12}},
    {"wellfac", "factor on every well's output",
     &Project::wellfac, 10, 1, G::kField, "factor", S::kNone, false,
     "Factor on the drawn output of every production and make-up well and "
     "on the drawn capacity of every reinjection well.",
     kAny, nullptr, {0.1, 2.0}, Slip::kNone, kAny, nullptr, nullptr,
     {0.8f, 0.8f, 0.8f}},
    {"wellmw", "output of a production well",
     &Project::wellmw, 12, 1, G::kField, "MW", S::kNone, false,
     "Output of one production well, and of each make-up well.",
     kAny, nullptr, {0.1, 100.0}, Slip::kNone, kNotNegative,
     "a negative well output", nullptr, {4, 6, 8}},
    {"dryness", "steam fraction of a production well's flow",
     &Project::dryness, 14, 1, G::kField, "fraction", S::kNone, false,
     "Steam mass fraction x of a production well's flow: the well's brine "
     "is its steam flow times (1 - x) / x.",
     kAny, nullptr, kShare, Slip::kShare, kShare,
     "a steam fraction outside 0 to 1", nullptr, {0.2f, 0.25f, 0.3f}},
    {"reinjcap", "brine taken by a reinjection well",
     &Project::reinjcap, 16, 1, G::kField, "t/h", S::kNone, false,
     "Brine that one reinjection well can take.",
     kAny, nullptr, {10.0, 5000.0}, Slip::kNone, kNotNegative,
     "a negative capacity", nullptr, {200, 300, 400}},
    {"welldur", "drilling time of a well",
     &Project::welldur, 18, 1, G::kDrilling, "months", S::kNone, false,
     "Drilling time of one well.",
     kAny, nullptr, {0.2, 24.0}, Slip::kNone, kNotNegative,
     "a negative duration", nullptr, {1.5f, 2, 3}},
    {"wellcost", "cost of a well",
     &Project::wellcost, 20, 1, G::kDrilling, "million USD",
     S::kNegativeCost, false, "Cost of one well, and of each make-up well.",
     kAny, nullptr, kAny, Slip::kNone, kAny, nullptr, "welldur",
     {-2.5f, -3, -3.5f}},
    {"unused", "spare whole number (read, not used)",
     &Project::unused, 22, 1, G::kDrilling, "none", S::kNone, false,
     "A whole number that is read and checked, then not used.",
     kAny, nullptr, kAny, Slip::kNone, kAny, nullptr, nullptr, {10, 10, 10}},
    {"plantdur", "construction time of the power plant",
     &Project::plantdur, 25, 1, G::kPlant, "months", S::kNone, true,
     "Construction time of the power plant, which starts when the "
     "preparation stage ends.",
     kAny, nullptr, {1.0, 120.0}, Slip::kNone, kNotNegative,
     "a negative duration", nullptr, {20, 24, 30}},
    {"plantcost", "cost of the power plant",
     &Project::plantcost, 27, 1, G::kPlant, "million USD",
     S::kNegativeCost, false, "Cost of the power plant.",
     kAny, nullptr, kAny, Slip::kNone, kAny, nullptr, "plantdur",
     {-60, -70, -85}},
    {"life", "operating years after the commissioning year",
     &Project::life, 30, 1, G::kEconomics, "years", S::kNone, false,
     "Number of cash-flow years that follow the commissioning year.",
     {0.0, std::nullopt}, "Plant life must be 0 or more years, got %d",
     {1.0, 100.0}, Slip::kNone, kAny, nullptr, nullptr, {30, 30, 30}},
    {"capfac", "capacity factor",
     &Project::capfac, 32, 1, G::kEconomics, "fraction", S::kNone, false,
     "Capacity factor: the share of the year's hours at full output.",
     kAny, nullptr, kShare, Slip::kShare, kShare,
     "a capacity factor outside 0 to 1", nullptr, {0.85f, 0.9f, 0.93f}},
    {"priceesc", "escalation of the electricity price",
     &Project::priceesc, 34, 1, G::kEconomics, "fraction per year",
     S::kNone, false, "Yearly escalation of the electricity price.",
     kAny, nullptr, kEscalation, Slip::kPercentage, kAny, nullptr, nullptr,
     {0, 0.01f, 0.02f}},
    {"omesc", "escalation of the O&M cost",
     &Project::omesc, 36, 1, G::kEconomics, "fraction per year",
     S::kNone, false,
     "Yearly escalation of the operation and maintenance cost.",
     kAny, nullptr, kEscalation, Slip::kPercentage, kAny, nullptr, nullptr,
     {0.02f, 0.03f, 0.04f}},
    {"price", "electricity price",
     &Project::price, 38, 1, G::kEconomics, "USD per kWh", S::kNone,
     false,
     "Electricity price: a year's revenue is the capacity times the "
     "capacity factor times 8766 hours times the price, over 1000, in "
     "million USD.",
     kAny, nullptr, {0.005, 1.0}, Slip::kPerMwh, kNotNegative,
     "a negative price", nullptr, {0.04f, 0.05f, 0.06f}},
    {"omcost", "O&M cost",
     &Project::omcost, 40, 1, G::kEconomics, "million USD per year",
     S::kPositiveCost, false,
     "Operation and maintenance cost, subtracted from each operating "
     "year's revenue.",
     kAny, nullptr, kAny, Slip::kNone, kAny, nullptr, nullptr,
     {2, 2.5f, 3}},
    {"nreal", "number of realisations",
     &Project::nreal, 43, 1, G::kRunSettings, "count", S::kNone, false,
     "Number of realisations of the project.",
     {1.0, std::nullopt}, "Number of realisations must be 1 or more, got %d",
     {2.0, 1e7}, Slip::kNone, kAny, nullptr, nullptr, {1000, 1000, 1000}},
    {"nclass", "number of histogram classes",
     &Project::nclass, 45, 1, G::kRunSettings, "count", S::kNone, false,
     "Number of classes of the histogram of the rates of return.",
     {1.0, 50.0}, "Number of histogram classes must be from 1 to 50, got %d",
     kAny, Slip::kNone, kAny, nullptr, nullptr, {20, 20, 20}},
    {"r1", "first interval for the rate of return, lower end",
     &Project::r1, 47, 1, G::kRunSettings, "fraction per year", S::kNone,
     false,
     "Lower end of the first interval in which a rate of return is sought; "
     "the solver widens the interval as it needs.",
     kAny, nullptr, {-0.5, 1.0}, Slip::kPercentage, kAny, nullptr, nullptr,
     {0.05f, 0.05f, 0.05f}},
    {"r2", "upper end",
     &Project::r2, 47, 2, G::kRunSettings, "fraction per year", S::kNone,
     false, "Upper end of the first interval in which a rate of return is "
     "sought.",
     kAny, nullptr, {-0.5, 1.0}, Slip::kPercentage, kAny, nullptr, nullptr,
     {0.25f, 0.25f, 0.25f}},
    {"acc", "accuracy of the rate of return",
     &Project::acc, 49, 1, G::kRunSettings, "fraction per year", S::kNone,
     false, "Accuracy to which the bisection finds each rate of return.",
     kAny, nullptr, {1e-7, 0.01}, Slip::kNone, kAny, nullptr, nullptr,
     {0.0001f, 0.0001f, 0.0001f}},
};

// The statement line of each record's read, record 1 first.
constexpr int kStatementLines[kProjectRecords] = {
     75,  76,  76,  79,  80,  80,  82,  82,  83,  83,
     84,  84,  85,  85,  86,  86,  87,  87,  88,  88,
     89,  89,  90,  90,  91,  95,  95,  96,  96,  96,
     97,  97,  98,  98,  99,  99, 100, 100, 101, 101,
    102, 102, 102, 103, 103, 104, 104, 105, 105};
// clang-format on

struct Heading {
  // A free-text record that carries no quantity; TemplateProjectText writes the heading there
  // instead of the next record's label.
  int record;
  const char* text;
};
// Only records 4, 23, 28 and 41 have headings; TemplateHeading gives nullptr for every other
// record.
constexpr Heading kHeadings[] = {
    {4, "--- Preparation stage and wells ---"},
    {23, "--- Power plant ---"},
    {28, "--- Economics ---"},
    {41, "--- Run settings ---"},
};

}  // namespace

std::span<const ProjectQuantity, kProjectQuantityCount> ProjectQuantities() {
  // The fixed extent lets callers loop over, and index, exactly kProjectQuantityCount rows.
  return std::span<const ProjectQuantity, kProjectQuantityCount>(kTable);
}

const ProjectQuantity* FindQuantity(std::string_view name) {
  // Linear search for an exact name; an unknown name gives nullptr, which callers must check
  // before use.
  for (const ProjectQuantity& q : kTable) {
    if (name == q.name) return &q;
  }
  return nullptr;
}

int QuantityIndex(const ProjectQuantity& q) {
  // Pointer difference from the table's start, so q must be a row of kTable itself, as returned by
  // ProjectQuantities, FindQuantity and QuantitiesOnRecord, never a copy; the row's position is
  // the quantity's index into ProjectValues.
  return static_cast<int>(&q - kTable);
}

std::span<const ProjectQuantity> QuantitiesOnRecord(int record) {
  // Skips to the first row on the record, then extends while rows stay on it, so a record's rows
  // must be adjacent in the table. Record 47 gives r1 and r2, record 3 gives five rows, and a
  // free-text record such as 4 gives an empty span at the table's end.
  const ProjectQuantity* first = kTable;
  const ProjectQuantity* end = kTable + kProjectQuantityCount;
  while (first != end && first->record != record) ++first;
  const ProjectQuantity* last = first;
  while (last != end && last->record == record) ++last;
  return {first, last};
}

int ValueCount(const ProjectQuantity& q) {
  // Only triples hold three reals; a real and an integer each count as one value.
  return q.kind() == ValueKind::kTriple ? 3 : 1;
}

// record must lie in 1 to kProjectRecords, since entry record - 1 is read; kStatementLines holds
// one entry per record, in record order.
int StatementLine(int record) { return kStatementLines[record - 1]; }

const char* TemplateHeading(int record) {
  for (const Heading& h : kHeadings) {
    if (h.record == record) return h.text;
  }
  return nullptr;
}

// An enum value outside the switch gives an empty string.
const char* GroupName(QuantityGroup group) {
  switch (group) {
    case QuantityGroup::kField:
      return "field";
    case QuantityGroup::kDrilling:
      return "drilling";
    case QuantityGroup::kPlant:
      return "plant";
    case QuantityGroup::kSchedule:
      return "schedule";
    case QuantityGroup::kEconomics:
      return "economics";
    case QuantityGroup::kRunSettings:
      return "run settings";
  }
  return "";
}

Project ProjectOf(const ProjectValues& values) {
  Project p;
  for (const ProjectQuantity& q : kTable) {
    // values is indexed by row position, as QuantityIndex gives it, so ProjectValues follows the
    // table's order.
    const QuantityValue& v = values[QuantityIndex(q)];
    // Months to years in single precision, one division each.
    auto years = [&](float x) { return q.months_to_years ? x / 12.0f : x; };
    // Each kind writes through its own member pointer in q.field; integers are copied unchanged.
    switch (q.kind()) {
      case ValueKind::kReal:
        p.*q.field.real = years(v.reals[0]);
        break;
      case ValueKind::kTriple:
        for (int k = 0; k < 3; ++k) (p.*q.field.triple)[k] = years(v.reals[k]);
        break;
      case ValueKind::kInteger:
        p.*q.field.integer = v.integer;
        break;
    }
  }
  // target is derived, not read from the file: it is 1.2 times capacity, so the example's 55 gives
  // about 66.
  p.target = p.capacity * 1.2f;
  return p;
}

std::string RealText(float value) {
  // Without a precision, to_chars gives the shortest text that reads back
  // to the same value, in the form asked for or in the shorter one.
  char buffer[64];
  auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value,
                             std::chars_format::fixed);
  // Fixed notation is kept while it fits in 12 characters, so 0.0001 stays "0.0001". Longer fixed
  // text, or fixed text that overflows the buffer, falls back to the shorter general form, which
  // turns 1e20 into "1e+20".
  if (fixed.ec == std::errc() && fixed.ptr - buffer <= 12) {
    return std::string(buffer, fixed.ptr);
  }
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string NumberText(double value) {
  char buffer[64];
  // Shortest round-trip text in fixed or scientific form, whichever is shorter: 2000 prints "2000"
  // and 1e7 prints "1e+07".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string RangeText(const Range& r) {
  // nreal's plausible range thus prints "2 to 1e+07", and kNotNegative prints "0 or more".
  if (r.low && r.high) return NumberText(*r.low) + " to " + NumberText(*r.high);
  if (r.low) return NumberText(*r.low) + " or more";
  if (r.high) return NumberText(*r.high) + " or less";
  return "any";
}

// A triple's values share one line, separated by single spaces. The template test reads RealText's
// round-trip text back and checks each float with SameValue.
std::string ValueText(const ProjectQuantity& q, const QuantityValue& value) {
  switch (q.kind()) {
    case ValueKind::kReal:
      return RealText(value.reals[0]);
    case ValueKind::kTriple:
      return RealText(value.reals[0]) + " " + RealText(value.reals[1]) + " " +
             RealText(value.reals[2]);
    case ValueKind::kInteger:
      return std::to_string(value.integer);
  }
  return {};
}

bool SameValue(const ProjectQuantity& q, const QuantityValue& a,
               const QuantityValue& b) {
  // Integer quantities compare only integer, since ProjectOf reads nothing else for them.
  if (q.kind() == ValueKind::kInteger) return a.integer == b.integer;
  for (int k = 0; k < ValueCount(q); ++k) {
    // Floats compare by bit pattern rather than ==, so 0.0 and -0.0 differ, and a NaN equals one
    // with the same bits. Only the first ValueCount entries are compared, so a real's second and
    // third entries never matter.
    if (std::bit_cast<uint32_t>(a.reals[k]) !=
        std::bit_cast<uint32_t>(b.reals[k])) {
      return false;
    }
  }
  return true;
}

}  // namespace kestrune
