// The run's one stream of random deviates.
//
// ran1 is the minimal-standard multiplicative congruential generator
// (multiplier 16807, modulus 2^31 - 1) behind a 32-entry Bays-Durham shuffle
// table; gasdev turns pairs of its uniform deviates into standard normal
// deviates by the polar Box-Muller method, handing out the second deviate of
// each pair first and holding the other for the next call. A given state
// word reproduces the stream draw for draw, and every rounding point is
// fixed, so the same state word gives the same bits on every build.
//
// The stream's arithmetic comes in two forms. The reference forms (names
// ending in Schrage or Extended) are the definitions: Schrage's 32-bit
// evaluation of the generator step, and extended-precision intermediates
// rounded once to single precision. The forms the stream uses are faster and
// give the same bits for every input; each one says why beside its
// definition, and the tests compare the two (the exhaustive checks over every
// generator state and every single-precision radius).
#ifndef KESTRUNE_SAMPLING_DEVIATES_H_
#define KESTRUNE_SAMPLING_DEVIATES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kestrune {

// ---- The generator step: s -> 16807 * s mod (2^31 - 1)
//
// Both forms take a state s in 0..2^31 - 1 and return 16807 * s reduced into
// 0..2^31 - 2: a state in 1..2^31 - 2 steps to a state in the same range,
// while 0 and 2^31 - 1 (the modulus itself) both step to 0.

// The reference: Schrage's method, every intermediate within 32 bits.
inline int32_t GeneratorStepSchrage(int32_t s);

// The form the stream uses: one 64-bit product folded by 2^31 = 1 (mod M).
inline int32_t GeneratorStep(int32_t s);

// The state after `steps` generator steps from `state` in 0..2^31 - 1:
// exactly what `steps` calls of GeneratorStep give, for any count, found by
// raising 16807 to the power `steps` modulo 2^31 - 1 (some 60 products
// rather than `steps` steps). So a state in 1..2^31 - 2 stays in that range;
// 0 and 2^31 - 1 give 0 after one step or more. The generator's multiplier
// is a primitive root of the prime 2^31 - 1: the states 1..2^31 - 2 form one
// cycle, and advancing any of them by 2^31 - 2 steps gives it back.
int32_t AdvanceGeneratorState(int32_t state, uint64_t steps);

// ---- The polar method's arithmetic

// A point drawn in the square (-1, 1)^2 and accepted inside the unit circle:
// x and y are 2u - 1 for two successive uniform deviates u, rsq is
// x^2 + y^2 rounded to single precision, 0 < rsq < 1.
struct PolarPair {
  float x;
  float y;
  float rsq;
};

// 2u - 1 for a uniform deviate u in [0, 1), rounded once to single precision.
// The result is a whole multiple of 2^-24 in [-1, 1).
float PolarCoordinateExtended(float u);
float PolarCoordinate(float u);

// x^2 + y^2 rounded once to single precision, for coordinates made by
// PolarCoordinate.
float PolarRadiusSquaredExtended(float x, float y);
float PolarRadiusSquared(float x, float y);

// The polar factor sqrt(-2 * log_rsq / rsq) rounded to single precision, for
// rsq in (0, 1) and log_rsq = float(log(double(rsq))); both forms agree for
// any rsq > 0 and any finite log_rsq <= 0, whatever the maths library's
// logarithm. The reference forms the quotient and the root in extended
// precision and rounds once to single; NormalFactor forms them in double and
// falls back on the reference when NearSingleMidpoint says it must.
float NormalFactorExtended(float rsq, float log_rsq);
float NormalFactor(float rsq, float log_rsq);

// The factor's root formed in double: the quotient and the root each rounded
// to double, so within 3 units in the last place (of double) of the exact
// root.
double NormalFactorDouble(float rsq, float log_rsq);

// Whether a positive double lies within 8 units in its last place of a
// midpoint between two adjacent singles, where its rounding to single may
// differ from that of a value within 3 such units of it.
bool NearSingleMidpoint(double root);

// The two normal deviates of an accepted pair in the order the stream hands
// them out: first = y * fac, second = x * fac, each rounded to single, with
// fac the polar factor of pair.rsq.
void PolarNormalsExtended(const PolarPair& pair, float& first, float& second);

// ---- The stream

// Where the model takes its normal deviates from: the stream in a run, a
// scripted source in a test.
class NormalSource {
 public:
  virtual ~NormalSource() = default;
  // The next standard normal deviate.
  virtual float gasdev() = 0;
  // The next `n` deviates into out[0..n-1]: what n calls of gasdev give.
  virtual void NextNormals(float* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = gasdev();
  }
};

// Hands out deviates drawn beforehand, in order. Asking for more than it
// holds is a fault of the caller's count (std::logic_error).
class DeviateCursor final : public NormalSource {
 public:
  explicit DeviateCursor(std::span<const float> deviates)
      : deviates_(deviates) {}
  float gasdev() override {
    if (next_ == deviates_.size()) {
      throw std::logic_error("a realisation took more deviates than drawn");
    }
    return deviates_[next_++];
  }
  // Deviates handed out so far.
  size_t used() const { return next_; }

 private:
  std::span<const float> deviates_;
  size_t next_ = 0;
};

// The state word that starts a run's stream from the seed a user gives:
// minus the seed's magnitude, so that n and -n give the same run (and 0, 1
// and -1 one stream, see below). The one rule from seed to stream.
inline int32_t StateWordOfSeed(int32_t seed) { return seed < 0 ? seed : -seed; }

// The generator state the shuffle table is seeded from, given the state word
// that asks for seeding (zero or less): its magnitude, and 1 for 0, for
// -2147483648 (whose magnitude does not fit) and for any positive word. The
// table's 32 entries are the 32 states that follow it, and the stream goes
// on along the generator's cycle from there. A magnitude of 2^31 - 1 (the
// modulus) lies off the cycle: see ran1.
inline int32_t TableSeedOfStateWord(int32_t word) {
  return word < 0 && word != INT32_MIN ? -word : 1;
}

class DeviateStream : public NormalSource {
 public:
  // `seed` is the generator's state word; a value of zero or less makes the
  // first call seed the shuffle table afresh (the dialogue passes minus the
  // magnitude of the typed number). The table is seeded from the magnitude
  // of a negative state word, and from 1 for a state word of 0, of
  // -2147483648 or of any positive value, so 0, -1 and 1 give one stream.
  explicit DeviateStream(int32_t seed) : seed_(seed) {}

  // The next uniform deviate: a table entry times 2^-31, rounded once to
  // single precision and capped at 0.99999988 (1 - 2^-23), so it lies in
  // (0, 1). The one exception is the state word -2147483647, whose generator
  // step yields 0: that table is all zeros, the first call returns 0.0 and
  // the next call seeds the table again from 1.
  float ran1();

  // The next standard normal deviate. Either returns the deviate held from
  // the previous pair (no uniform deviate consumed) or draws pairs of
  // uniform deviates until one falls strictly inside the unit circle, returns
  // the deviate made from its second member and holds the one made from its
  // first.
  float gasdev() override;

  // The sequential half of gasdev: draws pairs of uniform deviates until one
  // falls strictly inside the unit circle and returns it. Leaves the held
  // deviate alone, so a caller that goes on with gasdev after taking pairs
  // must have no deviate held (or accept it coming first).
  PolarPair NextPair();

  // The other half, free of state: the two normal deviates of `pair`, in the
  // order gasdev hands them out (first = y * fac, second = x * fac).
  static void PolarNormals(const PolarPair& pair, float& first, float& second);

  // Fills out[0..n) with exactly what n calls of gasdev would return, held
  // deviate included (taken first if there is one, left held if n ends
  // halfway through a pair).
  void NextNormals(float* out, size_t n) override;

  // The current state word: after the first call, the latest generator
  // state, in 1..2147483646.
  int32_t seed() const { return seed_; }

  // Generator steps taken since construction: 32 for each seeding of the
  // table and one for each uniform deviate. A stream seeded from state s
  // (TableSeedOfStateWord) holds AdvanceGeneratorState(s, generator_steps())
  // as its state word; the one exception is the modulus seed, whose first
  // 33 steps yield 0 and whose count then goes on from its second seeding.
  int64_t generator_steps() const { return steps_; }

 private:
  friend class DeviateStreamPeer;  // tests read the shuffle table

  void SeedTable();

  int32_t seed_;
  int32_t iy_ = 0;                // 0: the table is not seeded
  std::array<int32_t, 32> iv_{};  // iv_[j - 1] is slot j
  int32_t iset_ = 0;              // 1 while gset_ holds a deviate
  float gset_ = 0.0f;
  int64_t steps_ = 0;  // generator steps taken
};

// ---- Definitions of the inline steps

constexpr int32_t kGeneratorModulus = 2147483647;  // M = 2^31 - 1

inline int32_t GeneratorStepSchrage(int32_t s) {
  // With M = a * q + r, a = 16807, q = 127773 and r = 2836 (r < q):
  // a * s = a * q * k + a * (s - k * q) = (M - r) * k + a * (s - k * q) for
  // k = s / q, so a * s = a * (s - k * q) - r * k (mod M). The first term
  // lies in 0..a * (q - 1) < M and the second in 0..r * k <= r * s / q < M,
  // so the difference lies in (-M, M), and adding M when it is negative gives
  // the residue in 0..M - 1. Neither product exceeds 2^31 - 1.
  int32_t k = s / 127773;
  s = 16807 * (s - k * 127773) - 2836 * k;
  if (s < 0) s += kGeneratorModulus;
  return s;
}

inline int32_t GeneratorStep(int32_t s) {
  // For s in 0..M, t = a * s < 16807 * 2^31 < 2^46 is exact in 64 bits.
  // Write t = h * 2^31 + l with l = t & M in 0..M and h = t >> 31 < 2^15.
  // As 2^31 = M + 1 = 1 (mod M), t = h + l (mod M), and h + l lies in
  // 0..M + 2^15 - 1 < 2 * M, so one subtraction of M when h + l >= M gives
  // the residue of a * s in 0..M - 1: the very value of GeneratorStepSchrage,
  // which is the same residue in the same range, for every s in 0..M. At the
  // ends: s = 0 gives t = 0 and so 0; s = M gives t = 16806 * 2^31 +
  // (2^31 - 16807), so h + l = M, which the subtraction turns into 0.
  uint64_t t = uint64_t{16807} * static_cast<uint32_t>(s);
  uint32_t r =
      static_cast<uint32_t>(t & 0x7fffffffu) + static_cast<uint32_t>(t >> 31);
  if (r >= static_cast<uint32_t>(kGeneratorModulus)) r -= kGeneratorModulus;
  return static_cast<int32_t>(r);
}

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_DEVIATES_H_
