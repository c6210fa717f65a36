#include "sampling/deviates.h"

#include <cmath>
#include <limits>

namespace kestrune {
namespace {

constexpr int32_t kMultiplier = 16807;
constexpr int32_t kModulus = 2147483647;      // 2^31 - 1
constexpr int32_t kSchrageQuotient = 127773;  // kModulus / kMultiplier
constexpr int32_t kSchrageRemainder = 2836;   // kModulus % kMultiplier
constexpr int kTableSize = 32;
constexpr int32_t kTableDivisor = 67108864;  // 1 + (kModulus - 1) / 32 = 2^26
constexpr float kScale = 0x1p-31f;           // single 1/kModulus is 2^-31
constexpr float kLargest = 0x1.fffffcp-1f;   // 1 - 2^-23 = 0.99999988

// One step of the congruential generator: s * 16807 mod (2^31 - 1) without
// overflow. Schrage's identity: with m = a * q + r and r < q,
// a * s mod m = a * (s mod q) - r * (s / q), plus m if that is negative.
// Both products stay below 2^31. States 0 and 2^31 - 1 both step to 0.
int32_t Step(int32_t s) {
  int32_t k = s / kSchrageQuotient;
  s = kMultiplier * (s - k * kSchrageQuotient) - kSchrageRemainder * k;
  if (s < 0) s += kModulus;
  return s;
}

}  // namespace

float DeviateStream::ran1() {
  if (seed_ <= 0 || iy_ == 0) {
    // The table is seeded from the magnitude of the state word; 0, any
    // positive word and -2^31 (whose negation does not fit) seed from 1.
    int32_t s = seed_ == std::numeric_limits<int32_t>::min() ? 1 : -seed_;
    if (s < 1) s = 1;
    for (int j = kTableSize; j >= 1; --j) {
      s = Step(s);
      iv_[j - 1] = s;
    }
    iy_ = iv_[0];
    seed_ = s;
  }
  seed_ = Step(seed_);
  // iy_ is never negative, so the slot lies in 1..32.
  int j = 1 + iy_ / kTableDivisor;
  iy_ = iv_[j - 1];
  iv_[j - 1] = seed_;
  // Converting to single rounds once; scaling by a power of two is exact.
  float value = static_cast<float>(iy_) * kScale;
  return value > kLargest ? kLargest : value;
}

float DeviateStream::gasdev() {
  if (iset_ != 0) {
    iset_ = 0;
    return gset_;
  }
  float x;
  float y;
  float rsq;
  do {
    x = static_cast<float>(2.0L * ran1() - 1.0L);
    y = static_cast<float>(2.0L * ran1() - 1.0L);
    rsq = static_cast<float>(static_cast<long double>(x) * x +
                             static_cast<long double>(y) * y);
    // A pair on or outside the unit circle, or at its centre, is drawn again.
  } while (!(rsq > 0.0f && rsq < 1.0f));
  float log_rsq = static_cast<float>(std::log(static_cast<double>(rsq)));
  float fac = static_cast<float>(std::sqrt(-2.0L * log_rsq / rsq));
  gset_ = static_cast<float>(static_cast<long double>(x) * fac);
  iset_ = 1;
  return static_cast<float>(static_cast<long double>(y) * fac);
}

}  // namespace kestrune
