// The sign of the net present value, decided without forming npv itself
// where a cheap evaluation settles it beyond doubt.
//
// The bisection of the rate-of-return solver only asks whether npv at a
// midpoint is negative, exactly zero or positive. NpvSignFilter answers that
// from an evaluation in double precision together with a rigorous bound on
// how far npv (with all its single-precision roundings) can lie from it. It
// answers kNegative or kPositive only when npv is certain to have that sign
// and to be non-zero; otherwise kUndecided, and the caller forms npv. It
// never decides an exact zero, a value that is not a number, or a rate whose
// discount base is outside 2^-8 .. 2^8.
#ifndef KESTRUNE_ECONOMICS_NPV_SIGN_H_
#define KESTRUNE_ECONOMICS_NPV_SIGN_H_

#include <array>

#include "economics/cash_flow.h"

namespace kestrune {

enum class NpvSign { kNegative, kPositive, kUndecided };

class NpvSignFilter {
 public:
  // Prepares the coefficients of `block1`; the filter keeps no reference to
  // the record, so it answers for the record as it was when constructed.
  explicit NpvSignFilter(const CashFlow& block1);

  // kNegative when npv(block1, rate) < 0 for certain, kPositive when
  // npv(block1, rate) > 0 for certain, else kUndecided.
  NpvSign Sign(float rate) const;

 private:
  // The value is evaluated as a polynomial in the base by Horner's rule on
  // kLanes interleaved sub-polynomials, so that kLanes independent chains
  // of multiply-and-add keep the pipeline busy.
  static constexpr int kLanes = 8;
  static constexpr int kCoefficients = 64;  // kCashFlowYears rounded up

  int years_ = 0;   // nyear, or 0 when it is not in 1..60
  int blocks_ = 0;  // ceil(years_ / kLanes)
  // The coefficients in pairs, lane by lane and block by block: for the
  // power base^j, j = kLanes t + r, coefficients_[2 j] is the flow of year
  // n - j and coefficients_[2 j + 1] the error bound's weight
  // (j + 1) |flow|. Both exact in double; zero from year n on to the end of
  // the last block, unset beyond it.
  alignas(16) std::array<double, 2 * kCoefficients> coefficients_;
};

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_NPV_SIGN_H_
