#include "economics/cash_flow.h"

#include <bit>

namespace kestrune {

long double IntPower(long double x, int32_t t) {
  // x^t = product over the set bits k of t of x^(2^k); the running square
  // holds x^(2^k) when bit k is examined.
  uint32_t bits = static_cast<uint32_t>(t);
  if (t < 0) {
    x = 1.0L / x;
    bits = 0u - bits;  // |t|, also for INT32_MIN
  }
  long double result = 1.0L;
  while (bits != 0) {
    if (bits & 1u) result *= x;
    bits >>= 1;
    if (bits != 0) x *= x;
  }
  return result;
}

DiscountPowers::DiscountPowers(float base) {
  squares_[0] = base;
  for (int k = 1; k < 6; ++k) {
    squares_[k] = squares_[k - 1] * squares_[k - 1];
  }
}

long double DiscountPowers::operator()(int e) const {
  if (e == 0) return 1.0L;
  // Repeated squaring starts from 1 and multiplies in square_k for each set
  // bit k of e, lowest first. Its first product, 1 * square_k, is exact, so
  // starting from the lowest bit's square and multiplying in the others in
  // increasing order gives the same bits with one multiplication fewer. The
  // squares themselves do not depend on e and are formed once per call of
  // npv instead of once per year.
  auto bits = static_cast<unsigned>(e);
  long double power = squares_[std::countr_zero(bits)];
  for (bits &= bits - 1; bits != 0; bits &= bits - 1) {
    power = power * squares_[std::countr_zero(bits)];
  }
  return power;
}

float npv(const CashFlow& block1, float rate) {
  int n = block1.nyear;
  if (n <= 0) return 0.0f;
  DiscountPowers power(static_cast<float>(1.0L + rate));
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    // Quotient and sum in extended precision; the running total is stored
    // in single precision after every year.
    sum = static_cast<float>(sum + block1.cf[i] / power(i));
  }
  return sum;
}

}  // namespace kestrune
