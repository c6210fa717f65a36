// The uncertain quantities that a realisation draws, as the sensitivity
// analysis sees them: one value per quantity and realisation, the mean of
// the quantity's draws where it is drawn several times (every well of a
// drilling sequence, every operating year, every make-up well). Where one
// deviate drives both a duration and a cost, both are quantities.
//
// Recording reads values the model has already drawn; it changes no draw.
#ifndef KESTRUNE_MODEL_DRAWN_QUANTITIES_H_
#define KESTRUNE_MODEL_DRAWN_QUANTITIES_H_

#include <array>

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

struct QuantityInfo {
  const char* key;   // for data files: lower case, underscores
  const char* name;  // for people
  const char* unit;
};

// Precondition: 0 <= q < kQuantityCount.
const QuantityInfo& Describe(int q);

// One realisation's value of each quantity.
using DrawnQuantities = std::array<float, kQuantityCount>;

// Collects a realisation's draws of each quantity.
class DrawTally {
 public:
  void Add(int q, float value) {
    sums_[q] += value;
    counts_[q] += 1;
  }
  // The mean of each quantity's draws, rounded to single precision; 0 for a
  // quantity not drawn.
  DrawnQuantities Means() const;

 private:
  std::array<double, kQuantityCount> sums_{};
  std::array<int, kQuantityCount> counts_{};
};

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_DRAWN_QUANTITIES_H_
