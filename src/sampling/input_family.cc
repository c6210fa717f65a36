#include "sampling/input_family.h"

#include <algorithm>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/triangular.hpp>
#include <boost/math/distributions/uniform.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kestrune {
namespace {

constexpr double kSqrt2 = 1.41421356237309504880;
// Phi^-1(0.9): the standard score of a P10 (and minus that of a P90).
constexpr double kZ90 = 1.2815515655446004;
// Deviates are taken as at most this far out. Phi(-16) is about 6e-58;
// Boost.Math's inverse of the beta function holds to there for every PERT
// shape, and fails beyond about 18 for some.
constexpr double kScoreLimit = 16;

// Boost.Math in double throughout: its default carries double arguments in
// extended precision, which costs eight times the time for the inverse beta
// function and changes its result by a unit in the last place of a double
// at most, far below the single the draw is rounded to.
using InDouble =
    boost::math::policies::policy<boost::math::policies::promote_double<false>>;
using Beta = boost::math::beta_distribution<double, InDouble>;
using Triangle = boost::math::triangular_distribution<double, InDouble>;
using Flat = boost::math::uniform_distribution<double, InDouble>;
constexpr double kFloatMax = std::numeric_limits<float>::max();
constexpr float kFloatTiny = std::numeric_limits<float>::denorm_min();
// A truncated normal must keep at least this share of its law.
constexpr double kLeastKeptShare = 1e-6;

enum Index {
  kSplitIndex,
  kTruncatedIndex,
  kLognormalIndex,
  kTriangularIndex,
  kPertIndex,
  kUniformIndex,
  kFixedIndex,
};
static_assert(
    std::is_same_v<std::variant_alternative_t<kFixedIndex, FamilySpec>, Fixed>);

// Phi^-1(p) for p in (0, 1), and Phi^-1(1 - q) for q in (0, 1) read from
// the upper tail's probability q, each without forming 1 - p.
double LowerQuantile(double p) {
  if (p <= 0) return -kUnbounded;
  if (p >= 1) return kUnbounded;
  return -kSqrt2 * boost::math::erfc_inv(2 * p, InDouble());
}
double UpperQuantile(double q) { return -LowerQuantile(q); }

// The smallest single at or above x, and the largest at or below it; for
// an infinite x (or one beyond the singles) the largest finite single of
// its sign.
float SingleAtLeast(double x) {
  if (x <= -kFloatMax) return -std::numeric_limits<float>::max();
  if (x > kFloatMax) return std::numeric_limits<float>::infinity();
  float f = static_cast<float>(x);
  if (f < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}
float SingleAtMost(double x) { return -SingleAtLeast(-x); }

std::string Number(double v) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// The checks every parameter passes first: a finite number that a single
// can hold.
void CheckNumber(const char* what, double v, std::vector<std::string>& out) {
  if (!std::isfinite(v)) {
    out.push_back(std::string("the ") + what +
                  " must be a finite number, got " + Number(v));
  } else if (std::fabs(v) > kFloatMax) {
    out.push_back(std::string("the ") + what + " " + Number(v) +
                  " is beyond the largest value the model holds (3.4e+38)");
  }
}

// Minimum, most likely, maximum (most_likely null for the uniform).
void CheckRange(double minimum, const double* most_likely, double maximum,
                std::vector<std::string>& out) {
  size_t before = out.size();
  CheckNumber("minimum", minimum, out);
  if (most_likely != nullptr)
    CheckNumber("most likely value", *most_likely, out);
  CheckNumber("maximum", maximum, out);
  if (out.size() != before) return;
  if (minimum > maximum) {
    out.push_back("the minimum " + Number(minimum) + " is above the maximum " +
                  Number(maximum) +
                  " (for a cost, which the project states as a negative "
                  "amount, the minimum is the dearest value)");
    return;
  }
  if (minimum == maximum) {
    out.push_back("the minimum and the maximum are both " + Number(minimum) +
                  ": a quantity without a range is a fixed value");
    return;
  }
  if (most_likely != nullptr &&
      (*most_likely < minimum || *most_likely > maximum)) {
    out.push_back("the most likely value " + Number(*most_likely) +
                  " lies outside the minimum " + Number(minimum) +
                  " and the maximum " + Number(maximum));
    return;
  }
  if (SingleAtLeast(minimum) > SingleAtMost(maximum)) {
    out.push_back("the minimum " + Number(minimum) + " and the maximum " +
                  Number(maximum) +
                  " are closer together than the model's single precision "
                  "can tell apart");
  }
}

// Phi(beta) - Phi(alpha) for alpha <= beta, from the tail probabilities,
// so that an interval far out in either tail keeps its precision.
double Between(double alpha, double beta) {
  if (beta <= 0) return StandardNormalCdf(beta) - StandardNormalCdf(alpha);
  if (alpha >= 0) return StandardNormalCdf(-alpha) - StandardNormalCdf(-beta);
  return 1 - StandardNormalCdf(alpha) - StandardNormalCdf(-beta);
}

// The standard score of x under the two-piece law of mode m.
double ScoreOf(double x, double m, double sd_below, double sd_above) {
  return x <= m ? (x - m) / sd_below : (x - m) / sd_above;
}

void TruncatedProblems(const TruncatedNormal& t,
                       std::vector<std::string>& out) {
  size_t before = out.size();
  CheckNumber("mean", t.mean, out);
  if (!(t.sd_below > 0) || !(t.sd_above > 0) || !std::isfinite(t.sd_below) ||
      !std::isfinite(t.sd_above)) {
    out.push_back("the standard deviations must be finite and above 0, got " +
                  Number(t.sd_below) + " below the mean and " +
                  Number(t.sd_above) +
                  " above it (a quantity without spread is a fixed value)");
  }
  if (std::isnan(t.low) || std::isnan(t.high)) {
    out.push_back("a bound is not a number");
  } else if (!(t.low < t.high)) {
    out.push_back("the lower bound " + Number(t.low) +
                  " is not below the upper bound " + Number(t.high));
  } else if (SingleAtLeast(t.low) > SingleAtMost(t.high)) {
    out.push_back("the bounds " + Number(t.low) + " and " + Number(t.high) +
                  " are closer together than the model's single precision "
                  "can tell apart");
  }
  if (out.size() != before) return;
  double alpha = ScoreOf(t.low, t.mean, t.sd_below, t.sd_above);
  double beta = ScoreOf(t.high, t.mean, t.sd_below, t.sd_above);
  if (Between(alpha, beta) < kLeastKeptShare) {
    double away = alpha > 0 ? alpha : -beta;
    out.push_back("the bounds " + Number(t.low) + " to " + Number(t.high) +
                  " keep less than one in a million of the draws: the mean " +
                  Number(t.mean) + " lies " +
                  Number(std::round(away * 10) / 10) + " standard deviations " +
                  (alpha > 0 ? "below" : "above") + " them");
  }
}

void LognormalProblems(const Lognormal& l, std::vector<std::string>& out) {
  size_t before = out.size();
  CheckNumber("P90", l.p90, out);
  CheckNumber("P50", l.p50, out);
  CheckNumber("P10", l.p10, out);
  if (out.size() != before) return;
  const std::string given = "P90 " + Number(l.p90) + ", P50 " + Number(l.p50) +
                            " and P10 " + Number(l.p10);
  bool positive = l.p90 > 0 && l.p50 > 0 && l.p10 > 0;
  bool negative = l.p90 < 0 && l.p50 < 0 && l.p10 < 0;
  if (!positive && !negative) {
    out.push_back(
        "a lognormal needs P90, P50 and P10 all above 0 (or all below 0, for "
        "a cost stated as a negative amount); got " +
        given);
    return;
  }
  if (!(l.p90 < l.p10)) {
    out.push_back(
        "P90 is the value exceeded by 90 % of the draws and P10 the one "
        "exceeded by 10 %, so P90 must be below P10; got " +
        given +
        (negative ? " (for a cost stated as a negative amount, P90 is the "
                    "dearest, most negative value)"
                  : ""));
    return;
  }
  if (!(l.p90 < l.p50 && l.p50 < l.p10)) {
    out.push_back("P50 must lie strictly between P90 and P10; got " + given);
  }
}

}  // namespace

double StandardNormalCdf(double x) {
  if (std::isnan(x)) return x;
  if (x == -kUnbounded) return 0;
  if (x == kUnbounded) return 1;
  return 0.5 * boost::math::erfc(-x / kSqrt2, InDouble());
}

double StandardNormalQuantile(double p) { return LowerQuantile(p); }

const char* FamilyName(const FamilySpec& spec) {
  static constexpr const char* kNames[] = {
      "split normal", "truncated normal", "lognormal", "triangular",
      "PERT",         "uniform",          "fixed"};
  return kNames[spec.index()];
}

std::vector<std::string> FamilyProblems(const FamilySpec& spec) {
  std::vector<std::string> out;
  switch (spec.index()) {
    case kSplitIndex:
      break;
    case kTruncatedIndex:
      TruncatedProblems(std::get<TruncatedNormal>(spec), out);
      break;
    case kLognormalIndex:
      LognormalProblems(std::get<Lognormal>(spec), out);
      break;
    case kTriangularIndex: {
      const auto& t = std::get<Triangular>(spec);
      CheckRange(t.minimum, &t.most_likely, t.maximum, out);
      break;
    }
    case kPertIndex: {
      const auto& p = std::get<Pert>(spec);
      CheckRange(p.minimum, &p.most_likely, p.maximum, out);
      break;
    }
    case kUniformIndex: {
      const auto& u = std::get<Uniform>(spec);
      CheckRange(u.minimum, nullptr, u.maximum, out);
      break;
    }
    case kFixedIndex:
      CheckNumber("value", std::get<Fixed>(spec).value, out);
      break;
  }
  return out;
}

DirectedFamily TruncatedTriple(const Triple& triple, double low, double high) {
  const double a = triple[0], m = triple[1], b = triple[2];
  if (a <= b)
    return {TruncatedNormal{m, m - a, b - m, low, high}, Sense::kRising};
  return {TruncatedNormal{m, m - b, a - m, low, high}, Sense::kFalling};
}

InputFamily::InputFamily(const FamilySpec& spec, Sense sense)
    : spec_(spec), sense_(sense), split_(spec.index() == kSplitIndex) {
  std::vector<std::string> problems = FamilyProblems(spec);
  if (!problems.empty()) {
    std::string text;
    for (const std::string& p : problems) {
      if (!text.empty()) text += "; ";
      text += p;
    }
    throw std::invalid_argument(text);
  }
  switch (spec.index()) {
    case kSplitIndex:
      triple_ = std::get<SplitNormal>(spec).triple;
      break;
    case kTruncatedIndex: {
      const auto& t = std::get<TruncatedNormal>(spec);
      alpha_ = ScoreOf(t.low, t.mean, t.sd_below, t.sd_above);
      beta_ = ScoreOf(t.high, t.mean, t.sd_below, t.sd_above);
      p_alpha_ = StandardNormalCdf(alpha_);
      q_alpha_ = StandardNormalCdf(-alpha_);
      p_beta_ = StandardNormalCdf(beta_);
      q_beta_ = StandardNormalCdf(-beta_);
      kept_ = Between(alpha_, beta_);
      lowest_ = SingleAtLeast(t.low);
      highest_ = SingleAtMost(t.high);
      break;
    }
    case kLognormalIndex: {
      const auto& l = std::get<Lognormal>(spec);
      slope_below_ = std::log(l.p50 / l.p90) / kZ90;
      slope_above_ = std::log(l.p10 / l.p50) / kZ90;
      if (l.p50 > 0) {
        lowest_ = kFloatTiny;
        highest_ = std::numeric_limits<float>::max();
      } else {
        lowest_ = -std::numeric_limits<float>::max();
        highest_ = -kFloatTiny;
      }
      break;
    }
    case kTriangularIndex: {
      const auto& t = std::get<Triangular>(spec);
      lowest_ = SingleAtLeast(t.minimum);
      highest_ = SingleAtMost(t.maximum);
      break;
    }
    case kPertIndex: {
      const auto& p = std::get<Pert>(spec);
      const double span = p.maximum - p.minimum;
      shape_a_ = 1 + 4 * (p.most_likely - p.minimum) / span;
      shape_b_ = 1 + 4 * (p.maximum - p.most_likely) / span;
      lowest_ = SingleAtLeast(p.minimum);
      highest_ = SingleAtMost(p.maximum);
      break;
    }
    case kUniformIndex: {
      const auto& u = std::get<Uniform>(spec);
      lowest_ = SingleAtLeast(u.minimum);
      highest_ = SingleAtMost(u.maximum);
      break;
    }
    case kFixedIndex:
      lowest_ = highest_ = static_cast<float>(std::get<Fixed>(spec).value);
      break;
  }
}

namespace {

// The split normal's law read as rising in the score: the spreads below
// and above the mean, and whether the triple is written downwards. Nothing
// for a triple that is not monotone.
struct RisingLaw {
  double below = 0;
  double above = 0;
  bool falling = false;
};
std::optional<RisingLaw> RisingSpreads(const Triple& t) {
  const double a = t[0], m = t[1], b = t[2];
  RisingLaw law;
  law.falling = a > b;
  law.below = law.falling ? m - b : m - a;
  law.above = law.falling ? a - m : b - m;
  if (!(law.below >= 0 && law.above >= 0)) return std::nullopt;
  return law;
}

// The two-piece normal's value at score w.
double TwoPiece(double m, double below, double above, double w) {
  const double spread = w <= 0 ? below : above;
  return spread == 0 ? m : m + w * spread;  // w may be infinite
}

double TwoPieceCdf(double m, double below, double above, double x) {
  if (x < m) return below > 0 ? StandardNormalCdf((x - m) / below) : 0.0;
  return above > 0 ? StandardNormalCdf((x - m) / above) : 1.0;
}

}  // namespace

double InputFamily::ValueOfScore(double w) const {
  switch (spec_.index()) {
    case kSplitIndex: {
      const std::optional<RisingLaw> law = RisingSpreads(triple_);
      return law ? TwoPiece(triple_[1], law->below, law->above, w)
                 : std::numeric_limits<double>::quiet_NaN();
    }
    case kTruncatedIndex: {
      const auto& t = std::get<TruncatedNormal>(spec_);
      // The score t within [alpha, beta] whose probability from the lower
      // bound is the share Phi(w) of what the bounds keep. The lower half
      // (w <= 0) is read from the lower tail unless the whole interval lies
      // above the mean, the upper half from the upper tail unless it lies
      // below: each target probability is then formed from a small term
      // and is never a difference of two near numbers.
      double score;
      if (w <= 0) {
        const double u = StandardNormalCdf(w);
        score = alpha_ >= 0 ? UpperQuantile(q_alpha_ - u * kept_)
                            : LowerQuantile(p_alpha_ + u * kept_);
      } else {
        const double c = StandardNormalCdf(-w);
        score = beta_ <= 0 ? LowerQuantile(p_beta_ - c * kept_)
                           : UpperQuantile(q_beta_ + c * kept_);
      }
      score = std::clamp(score, alpha_, beta_);
      return std::clamp(TwoPiece(t.mean, t.sd_below, t.sd_above, score), t.low,
                        t.high);
    }
    case kLognormalIndex: {
      const auto& l = std::get<Lognormal>(spec_);
      return l.p50 * std::exp(w * (w <= 0 ? slope_below_ : slope_above_));
    }
    case kTriangularIndex: {
      const auto& t = std::get<Triangular>(spec_);
      Triangle law(t.minimum, t.most_likely, t.maximum);
      if (w <= 0) return boost::math::quantile(law, StandardNormalCdf(w));
      return boost::math::quantile(
          boost::math::complement(law, StandardNormalCdf(-w)));
    }
    case kPertIndex: {
      const auto& p = std::get<Pert>(spec_);
      Beta law(shape_a_, shape_b_);
      double y = w <= 0 ? boost::math::quantile(law, StandardNormalCdf(w))
                        : boost::math::quantile(boost::math::complement(
                              law, StandardNormalCdf(-w)));
      return std::clamp(p.minimum + (p.maximum - p.minimum) * y, p.minimum,
                        p.maximum);
    }
    case kUniformIndex: {
      const auto& u = std::get<Uniform>(spec_);
      Flat law(u.minimum, u.maximum);
      if (w <= 0) return boost::math::quantile(law, StandardNormalCdf(w));
      return boost::math::quantile(
          boost::math::complement(law, StandardNormalCdf(-w)));
    }
    case kFixedIndex:
    default:
      return std::get<Fixed>(spec_).value;
  }
}

float InputFamily::DrawOther(float z) const {
  double w = std::isnan(z) ? 0.0
                           : std::clamp(static_cast<double>(z), -kScoreLimit,
                                        kScoreLimit);
  if (sense_ == Sense::kFalling) w = -w;
  // Kept within the support before the rounding, which cannot take a
  // value between two singles outside them.
  return static_cast<float>(std::clamp(ValueOfScore(w),
                                       static_cast<double>(lowest_),
                                       static_cast<double>(highest_)));
}

double InputFamily::Cdf(double x) const {
  if (std::isnan(x)) return x;
  switch (spec_.index()) {
    case kSplitIndex: {
      const std::optional<RisingLaw> law = RisingSpreads(triple_);
      return law ? TwoPieceCdf(triple_[1], law->below, law->above, x)
                 : std::numeric_limits<double>::quiet_NaN();
    }
    case kTruncatedIndex: {
      const auto& t = std::get<TruncatedNormal>(spec_);
      if (x < t.low) return 0;
      if (x >= t.high) return 1;
      double score = ScoreOf(x, t.mean, t.sd_below, t.sd_above);
      return std::clamp(Between(alpha_, score) / kept_, 0.0, 1.0);
    }
    case kLognormalIndex: {
      const auto& l = std::get<Lognormal>(spec_);
      if (l.p50 > 0 && x <= 0) return 0;
      if (l.p50 < 0 && x >= 0) return 1;
      const double slope = (x <= l.p50) ? slope_below_ : slope_above_;
      return StandardNormalCdf(std::log(x / l.p50) / slope);
    }
    case kTriangularIndex:
    case kPertIndex:
    case kUniformIndex: {
      // Continuous on [minimum, maximum].
      if (x <= Quantile(0)) return 0;
      if (x >= Quantile(1)) return 1;
      if (spec_.index() == kTriangularIndex) {
        const auto& t = std::get<Triangular>(spec_);
        return boost::math::cdf(Triangle(t.minimum, t.most_likely, t.maximum),
                                x);
      }
      if (spec_.index() == kPertIndex) {
        const auto& p = std::get<Pert>(spec_);
        return boost::math::cdf(Beta(shape_a_, shape_b_),
                                (x - p.minimum) / (p.maximum - p.minimum));
      }
      const auto& u = std::get<Uniform>(spec_);
      return boost::math::cdf(Flat(u.minimum, u.maximum), x);
    }
    case kFixedIndex:
    default:
      return x >= std::get<Fixed>(spec_).value ? 1.0 : 0.0;
  }
}

double InputFamily::Quantile(double p) const {
  if (std::isnan(p)) return p;
  p = std::clamp(p, 0.0, 1.0);
  switch (spec_.index()) {
    case kSplitIndex:
    case kLognormalIndex: {
      if (spec_.index() == kLognormalIndex) {
        const auto& l = std::get<Lognormal>(spec_);
        if (p == 0) return l.p50 > 0 ? 0.0 : -kUnbounded;
        if (p == 1) return l.p50 > 0 ? kUnbounded : 0.0;
      }
      return ValueOfScore(StandardNormalQuantile(p));
    }
    case kTruncatedIndex: {
      const auto& t = std::get<TruncatedNormal>(spec_);
      if (p == 0) return t.low;
      if (p == 1) return t.high;
      return ValueOfScore(StandardNormalQuantile(p));
    }
    case kTriangularIndex: {
      const auto& t = std::get<Triangular>(spec_);
      return boost::math::quantile(
          Triangle(t.minimum, t.most_likely, t.maximum), p);
    }
    case kPertIndex: {
      const auto& q = std::get<Pert>(spec_);
      double y = boost::math::quantile(Beta(shape_a_, shape_b_), p);
      return q.minimum + (q.maximum - q.minimum) * y;
    }
    case kUniformIndex: {
      const auto& u = std::get<Uniform>(spec_);
      return boost::math::quantile(Flat(u.minimum, u.maximum), p);
    }
    case kFixedIndex:
    default:
      return std::get<Fixed>(spec_).value;
  }
}

int InputFamily::Direction() const {
  if (split_) {
    const std::optional<RisingLaw> law = RisingSpreads(triple_);
    if (!law || (law->below == 0 && law->above == 0)) return 0;
    return law->falling ? -1 : 1;
  }
  if (spec_.index() == kFixedIndex) return 0;
  return sense_ == Sense::kRising ? 1 : -1;
}

double InputFamily::ShareOutside(double low, double high) const {
  // Below low: P(value < low), the distribution function just below it.
  double below =
      low == -kUnbounded ? 0.0 : Cdf(std::nextafter(low, -kUnbounded));
  double above = high == kUnbounded ? 0.0 : 1 - Cdf(high);
  return below + above;
}

}  // namespace kestrune
