#include "economics/npv_sign.h"

#include <cmath>

namespace kestrune {

// Why a sign decided here is npv's sign.
//
// Notation: n years, b = the discount base, a single and so exact in double;
// q_i = cf_i / b^(i-1) exactly, V = sum of q_i, and ref = npv(block1, rate)
// as npv forms it.
//
// (1) npv's quotients. The power b^e (e <= 59) is a product of squares
// b^(2^k) over the set bits of e; square k carries at most 2^k - 1 roundings
// of the 64-bit significand (relative error u = 2^-64 each) and joining the
// squares costs one rounding per set bit beyond the first, e - 1 roundings
// in all. The division adds one. So npv divides and gets
// q^_i = q_i (1 + t_i) with |t_i| <= (1 + u)^59 - 1 < 2^-58. With
// 2^-8 <= b <= 2^8 every power lies within 2^-472 .. 2^472 and every
// non-zero quotient within 2^-621 .. 2^600: normal in extended precision.
//
// (2) npv's running sum. s_0 = 0 and s_k = single(extended(s_(k-1) + q^_k)).
// The exact sum of step k, x_k = s_(k-1) + q^_k, is rounded to 64 bits
// (relative error <= 2^-64) and then to single: relative error <= 2^-24 in
// the normal single range, absolute error <= 2^-150 below 2^-126. So
// s_k = x_k + e_k with |e_k| <= v |x_k| + a, v = 2^-24 + 2^-63,
// a = 2^-150, as long as no partial sum overflows the single range (see
// (6)). With S_k = |q^_1| + ... + |q^_k| and E_k = |e_1| + ... + |e_k|:
// |x_k| <= S_k + E_(k-1), so E_k <= (1 + v) E_(k-1) + v S_k + a and
// E_n <= (1 + v)^n (v (S_1 + ... + S_n) + n a), where (1 + v)^60 < 1 + 2^-17.
// S_1 + ... + S_n counts |q^_i| once for every partial sum it is in, and
// with (1) it is at most (1 + 2^-58) W, W = sum over i of (n - i + 1) |q_i|,
// which also exceeds sum |q_i|. So:
//   |ref - V| <= 2^-58 sum |q_i| + (1 + 2^-17)(1 + 2^-58)(v W + n a)
//             <= 2^-24 (1 + 2^-16) W + n 2^-149.
//
// (3) Scaling. b^(n-1) > 0 does not change signs. Let j = n - i, so that
// c_j = cf_(n-j) is the coefficient of b^j:
//   P = b^(n-1) V = sum c_j b^j,  Q = b^(n-1) W = sum (j + 1) |c_j| b^j,
// and b^(n-1) |ref - V| <= 2^-24 (1 + 2^-16) Q + n 2^-149 b^(n-1). No
// division is needed: P and Q are polynomials in b with coefficients that
// are exact in double ((j + 1) |c_j| has at most 30 significant bits).
//
// (4) The double evaluation (unit roundoff 2^-53). Powers of b: b2 .. b7
// carry at most 6 roundings, y = b^8 carries 7. Horner's rule in y on each
// of the 8 lanes (at most 8 coefficients per lane, degree t <= 7) adds at
// most 2t + 1 <= 15 roundings to a term and y^t adds 7t <= 49; the lane's
// power of b, the product and the three levels of the final sum add 10. So
// every term c_j b^j enters the computed P^ with a relative perturbation of
// at most 74 roundings, gamma_74 < 2^-46, and |P^ - P| <= 2^-46 Q (as
// sum |c_j| b^j <= Q); likewise Q^ >= (1 - 2^-46) Q, and B^, b^(n-1) by
// repeated squaring (at most 58 roundings), is within a factor 1 +- 2^-46
// of b^(n-1). The powers of b stay normal (b^59 >= 2^-472). An underflow
// adds at most 2^-1075 to a product (sums in the subnormal range are exact);
// P^ and Q^ take 64 products each, and later factors magnify such an error
// at most max(1, b)^63 times: in all at most 2^-1069 when b <= 1 and 2^-565
// when b > 1. The absolute term of (5) leaves at least 2^-150 b^(n-1) to
// spare: more than 2^-622 when b <= 1 and 2^-150 when b > 1.
//
// (5) The decision. bound = 2^-22 Q^ + n 2^-148 B^ (two roundings, each
// relative 2^-53; the scaling by 2^-22 is exact, Q^ being 0 or above
// 2^-622) is at least 3.99 2^-24 Q + 1.99 n 2^-149 b^(n-1), more than
// |P^ - P| + b^(n-1) |ref - V| with the underflow terms of (4). So when
// |P^| > bound, b^(n-1) ref lies closer to P^ than |P^|: it is non-zero
// and has the sign of P^, and so has ref.
//
// (6) Where the filter does not decide. A base outside 2^-8 .. 2^8 (a rate
// of -1 or below, a not-a-number base). Flows that could overflow npv's
// single-precision partial sums: the test Q^ <= 2^126 B^ gives
// sum |q_i| <= W < 2^126 (1 + 2^-44), so every |x_k| < 2^127 and no sum
// overflows; a flow that is infinite or not a number makes Q^ infinite or
// not a number and fails the same test. Every |P^| <= bound, among them an
// exact zero of npv, which the filter never claims.

namespace {

// b^e by repeated squaring in double, lowest bit first; for e >= 1 at most
// e - 1 roundings.
double PowerOf(double b, int e) {
  double result = 1.0;
  while (e != 0) {
    if (e & 1) result *= b;
    e >>= 1;
    if (e != 0) b *= b;
  }
  return result;
}

}  // namespace

NpvSignFilter::NpvSignFilter(const CashFlow& block1) {
  const int n = block1.nyear;
  if (n <= 0 || n > kCashFlowYears) return;
  years_ = n;
  blocks_ = (n + kLanes - 1) / kLanes;
  for (int j = 0; j < n; ++j) {
    const double c = block1.cf[n - 1 - j];
    coefficients_[2 * j] = c;
    coefficients_[2 * j + 1] = (j + 1) * std::fabs(c);
  }
  for (int j = n; j < blocks_ * kLanes; ++j) {
    coefficients_[2 * j] = 0.0;
    coefficients_[2 * j + 1] = 0.0;
  }
}

NpvSign NpvSignFilter::Sign(float rate) const {
  if (years_ == 0) return NpvSign::kUndecided;
  // The same base as npv's: 1 + rate in extended precision, stored single.
  const float base = static_cast<float>(1.0L + rate);
  if (!(base >= 0x1p-8f && base <= 0x1p8f)) return NpvSign::kUndecided;

  const double b = base;
  const double b2 = b * b;
  const double b3 = b2 * b;
  const double b4 = b2 * b2;
  const double b5 = b4 * b;
  const double b6 = b4 * b2;
  const double b7 = b4 * b3;
  const double y = b4 * b4;

  // Lane r holds the coefficients of b^(r + kLanes t), t = 0, 1, ...; each
  // lane is one Horner chain in y = b^8, the top block first. The value and
  // its weight run side by side, in the even and odd entries.
  constexpr int kWidth = 2 * kLanes;
  std::array<double, kWidth> acc;
  const double* top = &coefficients_[(blocks_ - 1) * kWidth];
  for (int k = 0; k < kWidth; ++k) acc[k] = top[k];
  for (int t = blocks_ - 2; t >= 0; --t) {
    const double* block = &coefficients_[t * kWidth];
    for (int k = 0; k < kWidth; ++k) acc[k] = acc[k] * y + block[k];
  }
  const std::array<double, kWidth> lane_power = {
      1.0, 1.0, b, b, b2, b2, b3, b3, b4, b4, b5, b5, b6, b6, b7, b7};
  for (int k = 0; k < kWidth; ++k) acc[k] *= lane_power[k];
  // ((lane 0 + lane 1) + (lane 2 + lane 3)) + ((lane 4 + lane 5) + ...),
  // for the value and the weight at once.
  std::array<double, kWidth / 2> pairs;
  for (int k = 0; k < kWidth / 2; k += 2) {
    pairs[k] = acc[2 * k] + acc[2 * k + 2];
    pairs[k + 1] = acc[2 * k + 1] + acc[2 * k + 3];
  }
  const double value = (pairs[0] + pairs[2]) + (pairs[4] + pairs[6]);
  const double weight = (pairs[1] + pairs[3]) + (pairs[5] + pairs[7]);

  const double last_power = PowerOf(b, years_ - 1);
  if (!(weight <= 0x1p126 * last_power)) return NpvSign::kUndecided;
  const double bound = 0x1p-22 * weight + years_ * 0x1p-148 * last_power;
  if (value > bound) return NpvSign::kPositive;
  if (value < -bound) return NpvSign::kNegative;
  return NpvSign::kUndecided;
}

}  // namespace kestrune
