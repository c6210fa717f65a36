// Dry holes: each well drilled is productive with probability p, and a
// field is drilled until its productive wells meet what it needs, so the
// number of wells drilled is random.
//
// The drawing rule. With p below 1, every well drilled first takes one
// trial deviate z from the stream and is productive when
//
//   z < Phi^-1(p),
//
// which a standard normal deviate is with probability p exactly. Then it
// takes its own deviates (a production well's output and steam fraction, a
// reinjection well's capacity, a make-up well's output and cost), productive
// or dry: a dry well's output is drawn and not used, its cost is used (a dry
// hole costs its drilling time and money and gives nothing). With p = 1 no
// trial is taken at all: the stream is the one the model has always drawn.
//
// So with trials on, every well takes a fixed number of stream positions
// (one more than its own deviates), and the k-th well drilled sits at the
// same positions whatever p is; a well productive at p is productive at
// every higher p (its one deviate lies below both thresholds). Two runs
// that differ only in p therefore drill the same wells in the same order up
// to the first well that one finds dry and the other productive.
//
// Why a normal deviate and not a uniform one from the generator: the model
// counts every draw in normal deviates (a realisation's deviates are drawn
// ahead in that unit, and the pairing of runs is found from those counts),
// and a uniform deviate taken between two normal ones would fall either
// before the held second deviate of a polar pair or after it depending on
// the parity of the draws before it. Phi(z) of a standard normal deviate is
// itself a uniform deviate; comparing z with the threshold avoids forming
// it.
//
// The counting. For a field that needs n productive wells (each productive
// well giving a fixed output, say), the wells drilled are n plus the dry
// holes met before the n-th productive one: a negative binomial count, with
//   E[wells] = n / p,   Var[wells] = n (1 - p) / p^2.
#ifndef KESTRUNE_SAMPLING_DRY_HOLES_H_
#define KESTRUNE_SAMPLING_DRY_HOLES_H_

#include <cstdint>
#include <limits>
#include <span>

namespace kestrune {

class WellSuccess {
 public:
  // Every well productive: no trial.
  WellSuccess() = default;
  // A well's chance of being productive, in (0, 1]. Throws
  // std::invalid_argument naming the value otherwise.
  explicit WellSuccess(double probability);

  double probability() const { return probability_; }
  // Whether a well takes a trial deviate (p < 1).
  bool takes_trial() const { return probability_ < 1; }
  // Phi^-1(p): +infinity for p = 1.
  double threshold() const { return threshold_; }
  // The trial: productive when z lies below the threshold (a deviate that
  // is not a number makes a dry hole).
  bool Productive(float z) const { return z < threshold_; }
  // The stream positions a well takes that has `own` deviates of its own.
  int PositionsPerWell(int own) const { return own + (takes_trial() ? 1 : 0); }

 private:
  double probability_ = 1;
  double threshold_ = std::numeric_limits<double>::infinity();
};

// Drills one well: takes the trial deviate from `source` when p < 1, then
// the well's own deviates into `own`, in order. Returns whether the well is
// productive. `Source` is a NormalSource or the engine's cursor.
template <typename Source>
bool DrillWell(Source& source, const WellSuccess& success,
               std::span<float> own) {
  bool productive = true;
  if (success.takes_trial()) productive = success.Productive(source.gasdev());
  for (float& z : own) z = source.gasdev();
  return productive;
}

// The negative binomial count of wells drilled until `productive` wells
// are productive, each with probability p (0 < p <= 1, productive >= 0).
double ExpectedWellsDrilled(int32_t productive, double p);
double WellsDrilledVariance(int32_t productive, double p);
// P(wells drilled > limit): the chance that the field outgrows a table of
// `limit` wells.
double ChanceOfMoreWellsThan(int32_t productive, double p, int32_t limit);

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_DRY_HOLES_H_
