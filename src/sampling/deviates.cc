#include "sampling/deviates.h"

#include <bit>
#include <cmath>
#include <limits>

namespace kestrune {
namespace {

constexpr int kTableSize = 32;
constexpr int kTableShift = 26;             // table divisor 1 + (M - 1) / 32
constexpr float kScale = 0x1p-31f;          // single 1/M is 2^-31
constexpr float kLargest = 0x1.fffffcp-1f;  // 1 - 2^-23 = 0.99999988

}  // namespace

// ---- The generator step, many at once

int32_t AdvanceGeneratorState(int32_t state, uint64_t steps) {
  // Why this is `steps` generator steps. GeneratorStep maps s to the residue
  // of 16807 * s modulo M = 2^31 - 1 in 0..M - 1 (see its proof), so n >= 1
  // steps give the residue of 16807^n * s, by induction: the residue of
  // 16807 * (16807^(n-1) * s mod M) is that of 16807^n * s. M is prime (a
  // Mersenne prime) and does not divide 16807, so by Fermat's little theorem
  // 16807^(M-1) = 1 (mod M) and 16807^n = 16807^(n mod (M-1)). The loop
  // below raises 16807 to that power by squaring and multiplying, keeping
  // power * base^e = 16807^(n mod (M-1)) (mod M); every factor is below
  // M < 2^31, so every product is below 2^62 and exact in 64 bits, and
  // reducing it modulo M keeps the residue. The state is reduced too (M
  // itself is 0 modulo M, as its first step gives), and the final residue
  // lies in 0..M - 1, as a step's does. No steps leave the state as it is.
  if (steps == 0) return state;
  constexpr uint64_t kM = kGeneratorModulus;
  uint64_t e = steps % (kM - 1);
  uint64_t base = 16807;
  uint64_t power = 1;
  while (e != 0) {
    if (e & 1) power = power * base % kM;
    base = base * base % kM;
    e >>= 1;
  }
  return static_cast<int32_t>(power * (static_cast<uint64_t>(state) % kM) % kM);
}

// ---- The polar method's arithmetic

float PolarCoordinateExtended(float u) {
  return static_cast<float>(2.0L * u - 1.0L);
}

float PolarCoordinate(float u) {
  // 2u is exact in single. Single subtraction rounds the exact 2u - 1 once;
  // so does the reference whenever its extended difference is exact, which
  // it is for u >= 2^-40 (2u - 1 is then a multiple of 2^-62 below 1 in
  // magnitude: 62 bits). For u < 2^-40 the exact difference and its
  // extended rounding both lie in [-1, -1 + 2^-39], where every value
  // rounds to the single -1 (the next single up is -1 + 2^-24).
  //
  // The result is a multiple of 2^-24: if it is at least 1/2 in magnitude it
  // is a single in [1/2, 1]; otherwise u lies in (1/4, 3/4), where singles
  // are multiples of 2^-25, so 2u - 1 is a multiple of 2^-24 below 1/2 in
  // magnitude, held exactly. The largest u, 1 - 2^-24, gives 1 - 2^-23.
  return 2.0f * u - 1.0f;
}

float PolarRadiusSquaredExtended(float x, float y) {
  return static_cast<float>(static_cast<long double>(x) * x +
                            static_cast<long double>(y) * y);
}

float PolarRadiusSquared(float x, float y) {
  // x = i * 2^-24 and y = j * 2^-24 with whole |i|, |j| <= 2^24 (see
  // PolarCoordinate). x^2 = i^2 * 2^-48 with i^2 <= 2^48 takes at most 48
  // significant bits, and x^2 + y^2 = (i^2 + j^2) * 2^-48 with i^2 + j^2 <=
  // 2^49 at most 50, so both squares and their sum are exact in double (53
  // bits), far from underflow. The double sum is thus the exact x^2 + y^2,
  // as is the reference's extended sum, and each is rounded once to single:
  // the same single.
  return static_cast<float>(static_cast<double>(x) * x +
                            static_cast<double>(y) * y);
}

float NormalFactorExtended(float rsq, float log_rsq) {
  return static_cast<float>(std::sqrt(-2.0L * log_rsq / rsq));
}

double NormalFactorDouble(float rsq, float log_rsq) {
  return std::sqrt(-2.0 * log_rsq / static_cast<double>(rsq));
}

bool NearSingleMidpoint(double root) {
  // A double in [2^e, 2^(e+1)) carries 29 bits below those of a single of
  // the same binade; the midpoints between singles there are the doubles
  // whose 29 low bits are 1 followed by 28 zeros, and the nearest midpoint
  // of a neighbouring binade is 2^27 units away. So the distance to the
  // nearest midpoint, in units in the last place, is |low29 - 2^28|.
  constexpr uint64_t kHalf = uint64_t{1} << 28;
  constexpr uint64_t kMargin = 8;
  uint64_t low = std::bit_cast<uint64_t>(root) & ((uint64_t{1} << 29) - 1);
  return low - (kHalf - kMargin) <= 2 * kMargin;  // unsigned: one compare
}

float NormalFactor(float rsq, float log_rsq) {
  // Why the double root is safe away from midpoints. Let w be the exact
  // sqrt(v), v = -2 * log_rsq / rsq; -2 * log_rsq and rsq are exact in
  // either format. The double form rounds v and then its root to 53 bits:
  // |root - w| <= (2^-54 + 2^-53) * w * (1 + 2^-51) < 2^-52 * w. The
  // reference rounds both to 64 bits: |ext - w| < 2^-63 * w. Hence
  // |root - ext| < 2^-52 * w * (1 + 2^-11) < 3 ulp(root), as root * 2^-53
  // is below ulp(root). Rounding to nearest changes its result only across
  // a midpoint between singles, so when root is 9 or more units away from
  // every midpoint, root and ext round to the same single. Otherwise the
  // reference decides. This holds for every rsq > 0 and log_rsq <= 0, not
  // only for the logarithms of this machine's maths library; with it, 39 of
  // the 1065353215 singles in (0, 1) take the reference.
  double root = NormalFactorDouble(rsq, log_rsq);
  if (NearSingleMidpoint(root)) [[unlikely]] {
    return NormalFactorExtended(rsq, log_rsq);
  }
  return static_cast<float>(root);
}

void PolarNormalsExtended(const PolarPair& pair, float& first, float& second) {
  float log_rsq = static_cast<float>(std::log(static_cast<double>(pair.rsq)));
  float fac = NormalFactorExtended(pair.rsq, log_rsq);
  first = static_cast<float>(static_cast<long double>(pair.y) * fac);
  second = static_cast<float>(static_cast<long double>(pair.x) * fac);
}

// ---- The stream

void DeviateStream::SeedTable() {
  int32_t s = TableSeedOfStateWord(seed_);
  for (int j = kTableSize; j >= 1; --j) {
    s = GeneratorStep(s);
    iv_[j - 1] = s;
  }
  iy_ = iv_[0];
  seed_ = s;
  steps_ += kTableSize;
}

float DeviateStream::ran1() {
  if (seed_ <= 0 || iy_ == 0) [[unlikely]] {
    SeedTable();
  }
  seed_ = GeneratorStep(seed_);
  ++steps_;
  // iy_ is never negative, so the slot j = 1 + iy_ / 2^26 lies in 1..32.
  uint32_t slot = static_cast<uint32_t>(iy_) >> kTableShift;
  iy_ = iv_[slot];
  iv_[slot] = seed_;
  // Converting to single rounds once; scaling by a power of two is exact.
  float value = static_cast<float>(iy_) * kScale;
  return value > kLargest ? kLargest : value;
}

PolarPair DeviateStream::NextPair() {
  PolarPair pair;
  do {
    pair.x = PolarCoordinate(ran1());
    pair.y = PolarCoordinate(ran1());
    pair.rsq = PolarRadiusSquared(pair.x, pair.y);
    // A pair on or outside the unit circle, or at its centre, is drawn again.
  } while (!(pair.rsq > 0.0f && pair.rsq < 1.0f));
  return pair;
}

void DeviateStream::PolarNormals(const PolarPair& pair, float& first,
                                 float& second) {
  // The logarithm is the double one, rounded to single. Each product of two
  // singles has at most 48 significant bits, so the reference's extended
  // product is exact and rounded once, as single multiplication rounds the
  // exact product once: the same single.
  float log_rsq = static_cast<float>(std::log(static_cast<double>(pair.rsq)));
  float fac = NormalFactor(pair.rsq, log_rsq);
  first = pair.y * fac;
  second = pair.x * fac;
}

float DeviateStream::gasdev() {
  if (iset_ != 0) {
    iset_ = 0;
    return gset_;
  }
  float first;
  PolarNormals(NextPair(), first, gset_);
  iset_ = 1;
  return first;
}

void DeviateStream::NextNormals(float* out, size_t n) {
  size_t k = 0;
  if (n > 0 && iset_ != 0) {
    iset_ = 0;
    out[k++] = gset_;
  }
  // While many pairs are wanted they are drawn in rounds: the uniform
  // deviates of a round first, then the accept/reject of its pairs without
  // a branch, then the normal deviates of the accepted ones, whose
  // logarithms and roots do not wait on one another. A round draws no more
  // pairs than accepted pairs are still wanted, so the stream never runs
  // past the last pair that n calls of gasdev would draw; the last few pairs
  // are drawn one at a time as gasdev draws them. Either way the held
  // deviate ends up as gasdev leaves it.
  constexpr size_t kRoundPairs = 64;
  constexpr size_t kSmallest = 4;
  float uniforms[2 * kRoundPairs];
  PolarPair accepted[kRoundPairs];
  size_t wanted = (n - k + 1) / 2;
  while (wanted >= kSmallest) {
    size_t drawn = wanted < kRoundPairs ? wanted : kRoundPairs;
    for (size_t i = 0; i < 2 * drawn; ++i) uniforms[i] = ran1();
    size_t kept = 0;
    for (size_t i = 0; i < drawn; ++i) {
      PolarPair& pair = accepted[kept];
      pair.x = PolarCoordinate(uniforms[2 * i]);
      pair.y = PolarCoordinate(uniforms[2 * i + 1]);
      pair.rsq = PolarRadiusSquared(pair.x, pair.y);
      kept += pair.rsq > 0.0f && pair.rsq < 1.0f;
    }
    wanted -= kept;
    for (size_t i = 0; i < kept; ++i) {
      if (k + 1 < n) {
        PolarNormals(accepted[i], out[k], out[k + 1]);
        k += 2;
      } else {  // the last pair of an odd count: its second deviate is held
        PolarNormals(accepted[i], out[k], gset_);
        iset_ = 1;
        k += 1;
      }
    }
  }
  for (; k + 2 <= n; k += 2) PolarNormals(NextPair(), out[k], out[k + 1]);
  if (k < n) {
    PolarNormals(NextPair(), out[k], gset_);
    iset_ = 1;
  }
}

}  // namespace kestrune
