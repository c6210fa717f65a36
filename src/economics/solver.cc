#include "economics/solver.h"

#include <cmath>

#include "economics/npv_sign.h"

namespace kestrune {
namespace {

constexpr float kWidening = 1.6f;
constexpr int kMaxWidenings = 50;
constexpr int kMaxHalvings = 40;

// Strictly opposite signs. The product of two singles is exact in extended
// precision, so a tiny pair cannot underflow to a zero that hides the sign
// change; a zero value never counts and a value that is not a number fails.
bool Brackets(float f1, float f2) {
  return static_cast<long double>(f1) * f2 < 0.0L;
}

// One widening step: the end moves away from the other by 1.6 times the
// width, formed in extended precision and stored in single precision.
float Widened(float end, float other) {
  return static_cast<float>(end + kWidening *
                                      (static_cast<long double>(end) - other));
}

// What the halving loop needs to know of npv at a midpoint.
struct Midpoint {
  bool at_most_zero = false;  // npv <= 0 (false for not a number)
  bool zero = false;          // npv == 0
};

Midpoint FromValue(float fm) { return {fm <= 0.0f, fm == 0.0f}; }

// What the bisection needs to know of npv at the interval's ends.
struct EndSigns {
  bool feasible = false;     // not f1 * f2 >= 0 (a value that is not a
                             // number passes)
  bool r1_negative = false;  // f1 < 0
};

EndSigns FromValues(EndValues ends) {
  return {!(static_cast<long double>(ends.f1) * ends.f2 >= 0.0L),
          ends.f1 < 0.0f};
}

// The bisection proper, with `look` telling the midpoint's sign.
template <typename Look>
SolveResult Bisect(float r1, float r2, EndSigns ends, float acc,
                   const Look& look) {
  SolveResult result;
  if (!ends.feasible) {
    result.not_feasible = true;
    return result;
  }
  // x starts at the end with the negative value; dx points to the other.
  float x;
  float dx;
  if (ends.r1_negative) {
    x = r1;
    dx = static_cast<float>(static_cast<long double>(r2) - r1);
  } else {
    x = r2;
    dx = static_cast<float>(static_cast<long double>(r1) - r2);
  }
  for (int j = 0; j < kMaxHalvings; ++j) {
    dx = static_cast<float>(dx * 0.5L);
    float xm = static_cast<float>(static_cast<long double>(x) + dx);
    Midpoint fm = look(xm);
    if (fm.at_most_zero) x = xm;
    if (std::fabs(dx) < acc || fm.zero) {
      result.irr = x;
      return result;
    }
  }
  result.too_many_bisections = true;
  result.irr = x;
  return result;
}

}  // namespace

ZbracResult zbrac(const CashFlow& block1, float& r1, float& r2) {
  ZbracResult result;
  result.wrong_argument = r1 == r2;
  float f1 = npv(block1, r1);
  float f2 = npv(block1, r2);
  result.found = true;
  for (int j = 0; j < kMaxWidenings; ++j) {
    if (Brackets(f1, f2)) {
      result.ends = {f1, f2};
      return result;
    }
    // A value that is not a number fails the comparison, so r2 moves.
    if (std::fabs(f1) < std::fabs(f2)) {
      r1 = Widened(r1, r2);
      f1 = npv(block1, r1);
    } else {
      r2 = Widened(r2, r1);
      f2 = npv(block1, r2);
    }
  }
  // The bracket test is not repeated after the last widening.
  result.found = false;
  result.ends = {f1, f2};
  return result;
}

namespace {

// The midpoint's sign from the filter, or from npv where it cannot decide.
Midpoint FilteredLook(const NpvSignFilter& filter, const CashFlow& block1,
                      float xm, SolverAudit* audit) {
  NpvSign sign = filter.Sign(xm);
  if (sign == NpvSign::kUndecided) {
    if (audit != nullptr) ++audit->fallbacks;
    return FromValue(npv(block1, xm));
  }
  // A decided sign is never an exact zero.
  Midpoint decided{sign == NpvSign::kNegative, false};
  if (audit != nullptr) {
    ++audit->filtered;
    Midpoint exact = FromValue(npv(block1, xm));
    if (exact.at_most_zero != decided.at_most_zero ||
        exact.zero != decided.zero) {
      ++audit->mismatches;
    }
  }
  return decided;
}

SolveResult FilteredBisect(const NpvSignFilter& filter, const CashFlow& block1,
                           float r1, float r2, EndSigns ends, float acc,
                           SolverAudit* audit) {
  return Bisect(r1, r2, ends, acc, [&](float xm) {
    return FilteredLook(filter, block1, xm, audit);
  });
}

}  // namespace

SolveResult rtbis(const CashFlow& block1, float r1, float r2, EndValues ends,
                  float acc, SignTest test, SolverAudit* audit) {
  if (test == SignTest::kExact) {
    return Bisect(r1, r2, FromValues(ends), acc,
                  [&](float xm) { return FromValue(npv(block1, xm)); });
  }
  return FilteredBisect(NpvSignFilter(block1), block1, r1, r2, FromValues(ends),
                        acc, audit);
}

SolveResult rtbis(const CashFlow& block1, float r1, float r2, float acc,
                  SignTest test) {
  EndValues ends;
  ends.f2 = npv(block1, r2);
  ends.f1 = npv(block1, r1);
  return rtbis(block1, r1, r2, ends, acc, test);
}

SolveResult SolveRateOfReturn(const CashFlow& block1, float& r1, float& r2,
                              float acc, SolverAudit* audit) {
  const NpvSignFilter filter(block1);
  // Most intervals already bracket the rate of return: zbrac's first test
  // then passes and the bisection needs only the signs at the ends, which
  // the filter usually decides. Strictly opposite decided signs mean
  // nonzero finite values of opposite signs, whose product is negative
  // (exact in extended precision): zbrac returns at once with `found` and
  // the ends unchanged, and rtbis finds the interval feasible with the
  // negative end where the filter says.
  NpvSign s1 = filter.Sign(r1);
  NpvSign s2 = filter.Sign(r2);
  bool decided = s1 != NpvSign::kUndecided && s2 != NpvSign::kUndecided;
  if (decided && s1 != s2) {
    bool r1_negative = s1 == NpvSign::kNegative;
    if (audit != nullptr) {
      audit->filtered += 2;
      float f1 = npv(block1, r1);
      float f2 = npv(block1, r2);
      if (!(f1 < 0.0f) != !r1_negative || !(f2 < 0.0f) != r1_negative ||
          f1 == 0.0f || f2 == 0.0f) {
        ++audit->mismatches;
      }
    }
    SolveResult result =
        FilteredBisect(filter, block1, r1, r2, {true, r1_negative}, acc, audit);
    result.wrong_argument = r1 == r2;
    return result;
  }
  // Otherwise the widening compares magnitudes: zbrac with every value
  // exact. rtbis then takes the values at the ends from zbrac: npv depends
  // on nothing but the record and the rate, and zbrac evaluates it again
  // every time it moves an end, so its last values are npv at the ends it
  // returns.
  ZbracResult widened = zbrac(block1, r1, r2);
  SolveResult result = FilteredBisect(filter, block1, r1, r2,
                                      FromValues(widened.ends), acc, audit);
  result.wrong_argument = widened.wrong_argument;
  return result;
}

SolveResult SolveRateOfReturnExact(const CashFlow& block1, float& r1, float& r2,
                                   float acc) {
  ZbracResult widened = zbrac(block1, r1, r2);
  SolveResult result = rtbis(block1, r1, r2, acc, SignTest::kExact);
  result.wrong_argument = widened.wrong_argument;
  return result;
}

}  // namespace kestrune
