// The law an uncertain quantity is drawn from, as a transform of the one
// standard normal deviate z that the quantity takes from the stream:
//
//   value = F^-1(Phi(z)),
//
// F the family's distribution function and Phi the standard normal one.
// Whatever the family, a quantity takes the same deviate at the same stream
// position, so two runs that differ only in a quantity's family stay paired
// draw for draw, and a higher deviate never gives a lower value (for a
// falling quantity, never a higher one: see Sense).
//
// The families:
// - split normal: the quantity's triple (value one standard deviation
//   below the mean, mean, value one standard deviation above), drawn exactly
//   as the model has always drawn it: Draw is gauss, DrawSecond is interp
//   (sampling/draws.h), to the bit, whatever z. This is the default.
// - truncated normal: the same two-piece normal law (a normal when both
//   spreads are equal) kept within bounds [low, high], for instance the
//   quantity's physical range: a capacity factor within 0 to 1. The draw is
//   the law's own quantile of a point spread evenly over the probability
//   the bounds keep, so the bounds cut the tails and nothing is piled up at
//   a bound.
// - lognormal from P90, P50 and P10 (P90 is the value exceeded by 90 % of
//   the draws: the lowest of the three in the quantity's own sign). The P50
//   is the median, and each side of it is the lognormal law through the P50
//   and the percentile on that side:
//     value = P50 * exp(w * ln(P50 / P90) / z90)   for w <= 0,
//     value = P50 * exp(w * ln(P10 / P50) / z90)   for w > 0,
//   with z90 = Phi^-1(0.9), so all three percentiles hold exactly. When
//   P50^2 = P90 * P10 both sides are one lognormal; otherwise the law is a
//   two-piece lognormal (as the split normal is a two-piece normal). All
//   three percentiles positive give values above 0; all three negative (a
//   cost, which the project states as a negative amount) give the mirror
//   image, values below 0 whose magnitude is lognormal: its P90 is then the
//   dearest of the three (the cost not exceeded in 90 % of the draws), as a
//   cost estimator reads a P90.
// - triangular and PERT from minimum, most likely and maximum (PERT: the
//   beta law on [minimum, maximum] with shapes 1 + 4 (mode - min) / (max -
//   min) and 1 + 4 (max - mode) / (max - min), whose mean is (min + 4 mode +
//   max) / 6).
// - uniform between minimum and maximum.
// - fixed: always the one value; takes its deviate all the same.
//
// Arithmetic. Every family but the split normal is computed in double
// precision, with the distribution functions of Boost.Math; Phi(z) and its
// complement Phi(-z) are each formed directly, and the upper half of a law
// (z > 0) is read from the complement, so the upper tail keeps its
// precision. The value is then rounded once to single precision, the
// precision the model keeps its quantities in.
//
// Tails. Where a deviate lies beyond what a distribution function can
// resolve, the draw is still a value of the family:
// - z is taken as at most 16 in magnitude (Phi(-16) is about 6e-58; the
//   inverse beta function behind PERT fails some shapes beyond about 18),
//   and +-infinity gives the value at +-16. The stream's polar method gives
//   no deviate beyond about 8.2 in magnitude, and mixing k correlated
//   deviates none beyond sqrt(k) times that, so only a mixing of extreme
//   deviates could ever reach the limit;
// - a deviate that is not a number is taken as 0: the family's median;
// - the value rounded to single precision is kept within the family's
//   support: within [low, high] of a truncated normal and [minimum,
//   maximum] of the bounded families, as singles that lie inside those
//   bounds; a lognormal's magnitude is kept between the smallest positive
//   single and the largest finite one, and so is any unbounded end.
// So apart from the split normal (which is gauss, unclipped, as ever) a
// draw is always a finite single within the family's support.
#ifndef KESTRUNE_SAMPLING_INPUT_FAMILY_H_
#define KESTRUNE_SAMPLING_INPUT_FAMILY_H_

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "sampling/draws.h"
#include "sampling/triple.h"

namespace kestrune {

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The triple's law: gauss and interp.
struct SplitNormal {
  Triple triple{};
};
// The two-piece normal with mode `mean`, standard deviation `sd_below`
// below it and `sd_above` above it, kept within [low, high] (either may be
// infinite).
struct TruncatedNormal {
  double mean = 0;
  double sd_below = 0;
  double sd_above = 0;
  double low = -kUnbounded;
  double high = kUnbounded;
};
struct Lognormal {
  double p90 = 0;
  double p50 = 0;
  double p10 = 0;
};
struct Triangular {
  double minimum = 0;
  double most_likely = 0;
  double maximum = 0;
};
struct Pert {
  double minimum = 0;
  double most_likely = 0;
  double maximum = 0;
};
struct Uniform {
  double minimum = 0;
  double maximum = 0;
};
struct Fixed {
  double value = 0;
};

// A family with its parameters, in the quantity's own unit and sign (costs
// negative, as the project file states them).
using FamilySpec = std::variant<SplitNormal, TruncatedNormal, Lognormal,
                                Triangular, Pert, Uniform, Fixed>;

// "split normal", "truncated normal", "lognormal", "triangular", "PERT",
// "uniform", "fixed".
const char* FamilyName(const FamilySpec& spec);

// Which way a quantity moves with its deviate (every family but the split
// normal, which follows its triple, and the fixed value).
enum class Sense {
  // A higher deviate gives a higher value: a longer time, more output, a
  // higher price, a higher O&M cost.
  kRising,
  // A higher deviate gives a lower value: a cost the project states as a
  // negative amount, so that a higher deviate is a dearer cost, as with the
  // project's cost triples (written from the cheaper end) and as with the
  // duration drawn from the same deviate.
  kFalling,
};

// What is wrong with a family's parameters, each problem one sentence
// without the quantity's name (the caller puts it in front), in the
// engineer's terms: a minimum above its maximum, a most likely value
// outside them, lognormal percentiles that are not all of one sign or not
// in the order P90 < P50 < P10, bounds that keep (next to) none of a
// normal's draws (less than one in a million), a spread that is zero or
// negative, a parameter that is not a finite number. Empty when the family
// can be drawn from. A split normal is always accepted, as the model has
// always drawn any triple.
std::vector<std::string> FamilyProblems(const FamilySpec& spec);

// The two-piece normal of `triple` kept within [low, high], in the triple's
// own direction: a triple written upwards (a <= m <= b) is a rising
// quantity with spreads m - a below and b - m above; one written downwards
// (a >= m >= b, the project's costs) a falling one with spreads m - b below
// and a - m above. Without bounds it is the triple's law, gauss's, formed in
// double. Precondition: the triple is monotone with both spreads non-zero
// (FamilyProblems names what is wrong otherwise).
struct DirectedFamily {
  FamilySpec spec;
  Sense sense = Sense::kRising;
};
DirectedFamily TruncatedTriple(const Triple& triple, double low, double high);

class InputFamily {
 public:
  // The default: the split normal of an all-zero triple.
  InputFamily() = default;
  // Throws std::invalid_argument holding FamilyProblems' sentences, joined
  // by "; ", when there are any. `sense` is ignored by the split normal and
  // the fixed value.
  explicit InputFamily(const FamilySpec& spec, Sense sense = Sense::kRising);

  // The draw for deviate `z`: gauss(z, triple) for the split normal,
  // otherwise F^-1(Phi(z)) (F^-1(Phi(-z)) for a falling quantity) rounded
  // once to single precision and kept within the support as above.
  float Draw(float z) const {
    if (split_) return gauss(z, triple_);
    return DrawOther(z);
  }
  // The draw of a quantity taken second from a deviate already used (a
  // cost from its duration's deviate, a make-up well's cost from its
  // output's): interp(z, triple) for the split normal, which differs from
  // gauss only for a deviate that is not a number; Draw for the others.
  float DrawSecond(float z) const {
    if (split_) return interp(z, triple_);
    return DrawOther(z);
  }

  // F^-1(Phi(w)) in double, rising in w (the sense not applied): the
  // family's value at standard normal score w, for finite w. For a split
  // normal, the triple's law in double (gauss's law without its rounding
  // to single); not a number for a triple that is not monotone (one spread
  // up, the other down), whose law has no rising quantile.
  double ValueOfScore(double w) const;

  // P(value <= x), and the p-quantile F^-1(p) for p in [0, 1] (the ends of
  // the support at 0 and 1, infinite where the support is). For a split
  // normal, those of gauss's law for a monotone triple (not a number
  // otherwise).
  double Cdf(double x) const;
  double Quantile(double p) const;

  // +1 when the drawn value rises with the deviate, -1 when it falls, 0
  // when it does neither (a fixed value, a split normal of three equal
  // values or of a triple that is not monotone). A rank correlation set
  // between two quantities' values is the one between their deviates times
  // both directions.
  int Direction() const;

  // The share of the untruncated law that a truncated normal keeps within
  // its bounds; 1 for every other family.
  double KeptShare() const { return kept_; }

  // The share of draws below `low` or above `high`, for instance outside
  // the quantity's physical range (the split normal's as the draws come,
  // unclipped).
  double ShareOutside(double low, double high) const;

  const FamilySpec& spec() const { return spec_; }
  Sense sense() const { return sense_; }
  bool is_split_normal() const { return split_; }

 private:
  float DrawOther(float z) const;

  FamilySpec spec_ = SplitNormal{};
  Sense sense_ = Sense::kRising;
  bool split_ = true;
  Triple triple_{};  // the split normal's
  // Derived once: the truncated normal's bounds as standard scores and
  // their tail probabilities; the lognormal's log-slopes; PERT's shapes.
  double alpha_ = 0, beta_ = 0;               // scores of the bounds
  double p_alpha_ = 0, q_alpha_ = 0;          // Phi(alpha), Phi(-alpha)
  double p_beta_ = 0, q_beta_ = 0;            // Phi(beta), Phi(-beta)
  double kept_ = 1;                           // Phi(beta) - Phi(alpha)
  double slope_below_ = 0, slope_above_ = 0;  // lognormal
  double shape_a_ = 0, shape_b_ = 0;          // PERT
  // The support as singles inside it (DrawOther keeps draws within).
  float lowest_ = 0, highest_ = 0;
};

// Phi(x), the standard normal distribution function, and its inverse, in
// double (Boost.Math). StandardNormalQuantile(0) is -infinity, (1) +inf.
double StandardNormalCdf(double x);
double StandardNormalQuantile(double p);

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_INPUT_FAMILY_H_
