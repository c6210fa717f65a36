// The run's one stream of random deviates.
//
// ran1 is the minimal-standard multiplicative congruential generator
// (multiplier 16807, modulus 2^31 - 1, by Schrage's method) behind a 32-entry
// Bays-Durham shuffle table; gasdev turns pairs of its uniform deviates into
// standard normal deviates by the polar Box-Muller method, handing out the
// second deviate of each pair first and holding the other for the next call.
// A given state word reproduces the stream draw for draw.
#ifndef KESTRUNE_SAMPLING_DEVIATES_H_
#define KESTRUNE_SAMPLING_DEVIATES_H_

#include <array>
#include <cstdint>

namespace kestrune {

// Where the model takes its normal deviates from: the stream in a run, a
// scripted source in a test.
class NormalSource {
 public:
  virtual ~NormalSource() = default;
  // The next standard normal deviate.
  virtual float gasdev() = 0;
};

class DeviateStream : public NormalSource {
 public:
  // `seed` is the generator's state word; a value of zero or less makes the
  // first call seed the shuffle table afresh (the dialogue passes minus the
  // magnitude of the typed number).
  explicit DeviateStream(int32_t seed) : seed_(seed) {}

  // A uniform deviate in (0, 1), never above 0.99999988.
  float ran1();
  float gasdev() override;

  // The current state word.
  int32_t seed() const { return seed_; }

 private:
  int32_t seed_;
  int32_t iy_ = 0;  // 0: the table is not seeded
  std::array<int32_t, 32> iv_{};  // iv_[j - 1] is slot j
  int32_t iset_ = 0;  // 1 while gset_ holds a deviate
  float gset_ = 0.0f;
};

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_DEVIATES_H_
