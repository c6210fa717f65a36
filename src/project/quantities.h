// The table of the project's quantities: for each value the project file
// holds, its name (the field of Project it fills), the record it stands on,
// its meaning, unit and sign convention, the limits a run needs it to keep
// and the range in which it is plausible.
//
// Everything that reads, checks, describes, changes or writes a project
// file takes its knowledge of the records from this table. A project file
// is 49 records; the records that hold no quantity are free text (titles,
// headings, labels) and are skipped whole.
#ifndef KESTRUNE_PROJECT_QUANTITIES_H_
#define KESTRUNE_PROJECT_QUANTITIES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "project/project.h"
#include "sampling/triple.h"

namespace kestrune {

inline constexpr int kProjectRecords = 49;
inline constexpr int kProjectQuantityCount = 27;

enum class ValueKind {
  kReal,     // one single-precision value
  kInteger,  // one 32-bit whole number
  kTriple,   // three reals: mean - 1 sd, mean, mean + 1 sd
};

// Groups in the order a person reads a project.
enum class QuantityGroup {
  kField,
  kDrilling,
  kPlant,
  kSchedule,
  kEconomics,
  kRunSettings,
};
inline constexpr int kQuantityGroupCount = 6;

// How a money value enters the cash flow.
enum class SignRule {
  kNone,
  kNegativeCost,  // a cost added to the cash flow as drawn: negative
  kPositiveCost,  // a cost subtracted from the revenue: positive
};

// What a value outside its plausible range most likely is.
enum class Slip {
  kNone,
  kShare,       // a share written as a percentage (30 for 0.3)
  kPercentage,  // a fraction written as a percentage (1 for 0.01)
  kPerMwh,      // a price per MWh where one per kWh belongs
};

// A closed range; a missing end is no bound.
struct Range {
  std::optional<double> low;
  std::optional<double> high;

  bool Holds(double v) const {
    return (!low || v >= *low) && (!high || v <= *high);
  }
  // For a single-precision value: the ends as the file's reader would
  // read them, so that a value written as an end lies within.
  bool HoldsReal(float v) const {
    return (!low || v >= static_cast<float>(*low)) &&
           (!high || v <= static_cast<float>(*high));
  }
};

// The field of Project a quantity fills: exactly one pointer is set.
struct ProjectField {
  float Project::*real = nullptr;
  Triple Project::*triple = nullptr;
  int32_t Project::*integer = nullptr;

  constexpr ProjectField(float Project::*f) : real(f) {}
  constexpr ProjectField(Triple Project::*f) : triple(f) {}
  constexpr ProjectField(int32_t Project::*f) : integer(f) {}
};

struct ProjectQuantity {
  const char* name;   // as every output names it: the field's name
  const char* label;  // a few words for a label line
  ProjectField field;
  int record;  // the value record, 1..49
  int item;    // its first item on that record, from 1
  QuantityGroup group;
  const char* unit;  // as the file gives the value
  SignRule sign;
  // The file gives months; the project record holds years (value / 12).
  bool months_to_years;
  // What the value is, in one sentence.
  const char* meaning;
  // What a run needs (whole numbers only): the range and the message that
  // ends the run outside it, with one %d for the value.
  Range required;
  const char* required_message;
  // Where a value is plausible, and what one outside most likely is.
  Range plausible;
  Slip slip;
  // For triples: where a drawn value can lie at all, and what a draw
  // outside is ("a negative duration"); draws are never clipped.
  Range possible;
  const char* impossible;
  // For a cost: the duration drawn with the same deviate.
  const char* duration;
  // The value of the template project file.
  Triple example;

  ValueKind kind() const {
    return field.triple ? ValueKind::kTriple
           : field.real ? ValueKind::kReal
                        : ValueKind::kInteger;
  }
};

// The table, in record order.
std::span<const ProjectQuantity, kProjectQuantityCount> ProjectQuantities();

// The entry named `name`, or nullptr.
const ProjectQuantity* FindQuantity(std::string_view name);

// The index of `q` in the table.
int QuantityIndex(const ProjectQuantity& q);

// The entries whose values stand on `record`, in item order (none for a
// free-text record).
std::span<const ProjectQuantity> QuantitiesOnRecord(int record);

// The number of values a quantity takes: 3 for a triple, else 1.
int ValueCount(const ProjectQuantity& q);

// The statement line that error reports show for reading `record` (1..49),
// and the line of the statement that closes the file.
int StatementLine(int record);
inline constexpr int kCloseLine = 106;

// The heading a template project file puts on `record` (records that stand
// first of two free-text records), or nullptr.
const char* TemplateHeading(int record);

// Lower-case name of a group ("run settings").
const char* GroupName(QuantityGroup group);

// A quantity's value in the file's unit. Reals use reals[0], triples all
// three, whole numbers `integer`.
struct QuantityValue {
  Triple reals{};
  int32_t integer = 0;
};

// Every quantity's value, in table order, as the file gives it.
using ProjectValues = std::array<QuantityValue, kProjectQuantityCount>;

// The project record from the file's values: months become years and
// `target` is derived from `capacity`, each in single precision exactly as
// the reader has always done it.
Project ProjectOf(const ProjectValues& values);

// The value as the file would hold it: reals as the shortest decimal that
// reads back to the same single-precision value, without an exponent up to
// 12 characters ("0.1", "0.00001", "1.5e+20", "inf", "nan"), a triple's
// three separated by blanks.
std::string ValueText(const ProjectQuantity& q, const QuantityValue& value);
std::string RealText(float value);

// A number of the table as text: the shortest that reads back ("0.005",
// "1e+07").
std::string NumberText(double value);

// "1 to 50", "0 or more", "1 or less", "any".
std::string RangeText(const Range& range);

// True when the two values are the same bits, not-a-number included.
bool SameValue(const ProjectQuantity& q, const QuantityValue& a,
               const QuantityValue& b);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_QUANTITIES_H_
