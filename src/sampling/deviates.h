// The run's one stream of random deviates.
//
// ran1 is the minimal-standard multiplicative congruential generator
// (multiplier 16807, modulus 2^31 - 1, by Schrage's method) behind a 32-entry
// Bays-Durham shuffle table; gasdev turns pairs of its uniform deviates into
// standard normal deviates by the polar Box-Muller method, handing out the
// second deviate of each pair first and holding the other for the next call.
// A given state word reproduces the stream draw for draw, and every rounding
// point is fixed, so the same state word gives the same bits on every build.
#ifndef KESTRUNE_SAMPLING_DEVIATES_H_
#define KESTRUNE_SAMPLING_DEVIATES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace kestrune {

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

  // The current state word: after the first call, the latest generator
  // state, in 1..2147483646.
  int32_t seed() const { return seed_; }

 private:
  friend class DeviateStreamPeer;  // tests read the shuffle table

  int32_t seed_;
  int32_t iy_ = 0;                // 0: the table is not seeded
  std::array<int32_t, 32> iv_{};  // iv_[j - 1] is slot j
  int32_t iset_ = 0;              // 1 while gset_ holds a deviate
  float gset_ = 0.0f;
};

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_DEVIATES_H_
