/*
 * Holds the fixed description of each drawn quantity (key, name, unit, driver, physical range) and
 * of each driver (key, name, driven quantities), indexed by the Quantity and Driver enums.
 * DrawTally::Add reads kInfo through Describe to test each draw against its range, so the rows
 * must stay in enum order. Means and DriverMeans turn the tally's double sums into
 * single-precision means.
 */
#include "model/drawn_quantities.h"

#include <limits>

namespace kestrune {
namespace {

// An infinite end leaves that side of the range open, so on that side only a NaN fails the test in
// DrawTally::Add.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Durations are at least 0; construction and well costs are money spent,
// negative in the cash flow; the O&M cost is positive; a share of the year
// lies in 0..1; a price and a well's output are at least 0; an escalation
// above -1 (-100 % a year) leaves something to escalate.
constexpr QuantityInfo kInfo[kQuantityCount] = {
    {"preparation_duration", "Preparation stage duration", "years",
     kPreparationDriver, 0, kInf},
    {"preparation_cost", "Preparation stage cost", "million USD",
     kPreparationDriver, -kInf, 0},
    {"first_sequence_well_duration", "Drilling time of a well, first sequence",
     "years", kFirstSequenceWellsDriver, 0, kInf},
    {"first_sequence_well_cost", "Cost of a well, first sequence",
     "million USD", kFirstSequenceWellsDriver, -kInf, 0},
    {"second_sequence_well_duration",
     "Drilling time of a well, second sequence", "years",
     kSecondSequenceWellsDriver, 0, kInf},
    {"second_sequence_well_cost", "Cost of a well, second sequence",
     "million USD", kSecondSequenceWellsDriver, -kInf, 0},
    {"plant_duration", "Power plant construction time", "years", kPlantDriver,
     0, kInf},
    {"plant_cost", "Power plant cost", "million USD", kPlantDriver, -kInf, 0},
    {"capacity_factor", "Capacity factor", "fraction", kCapacityFactorDriver, 0,
     1},
    {"price_escalation", "Electricity price escalation", "per year",
     kPriceEscalationDriver, -1, kInf},
    {"price", "Electricity price", "USD per kWh", kPriceDriver, 0, kInf},
    {"om_cost", "O&M cost", "million USD per year", kOmCostDriver, 0, kInf},
    {"om_escalation", "O&M cost escalation", "per year", kOmEscalationDriver,
     -1, kInf},
    {"make_up_well_output", "Output of a make-up well", "MW",
     kMakeUpWellsDriver, 0, kInf},
    {"make_up_well_cost", "Cost of a make-up well", "million USD",
     kMakeUpWellsDriver, -kInf, 0},
};

// Rows follow the Driver enum. A driver of one quantity puts kQuantityCount in `second` to mark
// that there is none. Each driver's quantities must name that driver in kInfo, as kPrepDuration
// and kPrepCost both name kPreparationDriver.
constexpr DriverInfo kDrivers[kDriverCount] = {
    {"preparation", "Preparation stage (duration and cost)", kPrepDuration,
     kPrepCost},
    {"first_sequence_wells", "Wells of the first sequence (time and cost)",
     kFirstSequenceWellDuration, kFirstSequenceWellCost},
    {"second_sequence_wells", "Wells of the second sequence (time and cost)",
     kSecondSequenceWellDuration, kSecondSequenceWellCost},
    {"plant", "Power plant (construction time and cost)", kPlantDuration,
     kPlantCost},
    {"capacity_factor", "Capacity factor", kCapacityFactor, kQuantityCount},
    {"price_escalation", "Electricity price escalation", kPriceEscalation,
     kQuantityCount},
    {"price", "Electricity price", kPrice, kQuantityCount},
    {"om_cost", "O&M cost", kOmCost, kQuantityCount},
    {"om_escalation", "O&M cost escalation", kOmEscalation, kQuantityCount},
    {"make_up_wells", "Make-up wells (output and cost)", kMakeUpWellOutput,
     kMakeUpWellCost},
};

}  // namespace

// Neither lookup checks its index; the caller keeps the header's preconditions.
const QuantityInfo& Describe(int q) { return kInfo[q]; }
const DriverInfo& DescribeDriver(int d) { return kDrivers[d]; }

DrawnQuantities DrawTally::Means() const {
  // Value-initialised, so a quantity with no draws reads 0.
  DrawnQuantities means{};
  for (int q = 0; q < kQuantityCount; ++q) {
    // The sum stays in double and is divided by the count in double, then rounded once to float;
    // three draws summing to 7 give 7/3 in double before that rounding.
    if (counts_[q] > 0) means[q] = static_cast<float>(sums_[q] / counts_[q]);
  }
  return means;
}

DriverValues DrawTally::DriverMeans() const {
  DriverValues means{};
  for (int d = 0; d < kDriverCount; ++d) {
    if (deviate_counts_[d] > 0) {
      // Same as Means; a driver with no deviates keeps 0.
      means[d] = static_cast<float>(deviate_sums_[d] / deviate_counts_[d]);
    }
  }
  return means;
}

}  // namespace kestrune
