// The uncertain quantities that a realisation draws, as the outputs and the
// sensitivity analysis see them.
//
// Quantities: one value per quantity and realisation, the mean of the
// quantity's draws where it is drawn several times (every well of a
// drilling sequence, every operating year, every make-up well). Where one
// deviate drives both a duration and a cost, both are quantities.
//
// Drivers: the deviates behind the quantities, one per source of
// uncertainty. A stage's duration and its cost come from one deviate, and so
// do a make-up well's output and its cost, so each such pair is one driver;
// every other quantity is a driver of its own. A driver's value in a
// realisation is the mean of the standard normal deviates drawn for it: a
// high value means every quantity it drives lies towards its triple's third
// value (the mean plus one spread).
//
// Impossible draws: the draws are not clipped, so a wide triple can draw a
// value outside the quantity's physical range (a negative duration, a
// capacity factor above 1, a cost with the wrong sign). The tally notes for
// each quantity whether any of the realisation's draws of it did.
//
// Recording reads values the model has already drawn; it changes no draw.
#ifndef KESTRUNE_MODEL_DRAWN_QUANTITIES_H_
#define KESTRUNE_MODEL_DRAWN_QUANTITIES_H_

#include <array>
#include <cstdint>

namespace kestrune {

enum Quantity : int {
  kPrepDuration,
  kPrepCost,
  kFirstSequenceWellDuration,
  kFirstSequenceWellCost,
  kSecondSequenceWellDuration,
  kSecondSequenceWellCost,
  kPlantDuration,
  kPlantCost,
  kCapacityFactor,
  kPriceEscalation,  // the value the operating years use
  kPrice,
  kOmCost,
  kOmEscalation,
  kMakeUpWellOutput,  // the drawn output, before the well factor
  kMakeUpWellCost,
  kQuantityCount
};

enum Driver : int {
  kPreparationDriver,          // preparation stage: duration and cost
  kFirstSequenceWellsDriver,   // wells of the first sequence: time and cost
  kSecondSequenceWellsDriver,  // wells of the second sequence: time and cost
  kPlantDriver,                // power plant: construction time and cost
  kCapacityFactorDriver,
  kPriceEscalationDriver,
  kPriceDriver,
  kOmCostDriver,
  kOmEscalationDriver,
  kMakeUpWellsDriver,  // make-up wells: output and cost
  kDriverCount
};

struct QuantityInfo {
  const char* key;   // for data files: lower case, underscores
  const char* name;  // for people
  const char* unit;
  Driver driver;  // the deviate behind it
  // The physical range: a draw below `lowest` or above `highest` is
  // impossible (the ends themselves are possible).
  float lowest;
  float highest;
};

struct DriverInfo {
  const char* key;   // for data files
  const char* name;  // for people
  // The quantities it drives: `first` always, `second` when it drives two
  // (kQuantityCount otherwise).
  Quantity first;
  Quantity second;
};

// Preconditions: 0 <= q < kQuantityCount; 0 <= d < kDriverCount.
const QuantityInfo& Describe(int q);
const DriverInfo& DescribeDriver(int d);

// One realisation's value of each quantity, and of each driver.
using DrawnQuantities = std::array<float, kQuantityCount>;
using DriverValues = std::array<float, kDriverCount>;

// Collects a realisation's draws.
class DrawTally {
 public:
  // A draw `value` of quantity `q`.
  void Add(int q, float value) {
    sums_[q] += value;
    counts_[q] += 1;
    const QuantityInfo& info = Describe(q);
    // A value that is not a number is no possible value either.
    if (!(value >= info.lowest && value <= info.highest)) {
      impossible_ |= uint32_t{1} << q;
    }
  }
  // The deviate `z` drawn for driver `d`.
  void AddDeviate(int d, float z) {
    deviate_sums_[d] += z;
    deviate_counts_[d] += 1;
  }

  // The mean of each quantity's draws, rounded to single precision; 0 for
  // a quantity not drawn.
  DrawnQuantities Means() const;
  // The mean of each driver's deviates, likewise.
  DriverValues DriverMeans() const;
  // Bit q set: quantity q drew an impossible value.
  uint32_t impossible() const { return impossible_; }

 private:
  std::array<double, kQuantityCount> sums_{};
  std::array<int, kQuantityCount> counts_{};
  std::array<double, kDriverCount> deviate_sums_{};
  std::array<int, kDriverCount> deviate_counts_{};
  uint32_t impossible_ = 0;
};

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_DRAWN_QUANTITIES_H_
