#include "sampling/field_seeds.h"

#include <stdexcept>
#include <string>

#include "sampling/deviates.h"

namespace kestrune {

int64_t FieldStreamSpacing(int32_t field_count) {
  if (field_count < 1 || field_count > kMaxFieldCount) {
    throw std::invalid_argument("a run of " + std::to_string(field_count) +
                                " well fields: the count must lie in 1.." +
                                std::to_string(kMaxFieldCount));
  }
  return int64_t{kGeneratorModulus - 1} / field_count;
}

int32_t FieldSeed(int32_t run_seed, int32_t field, int32_t field_count) {
  const int64_t spacing = FieldStreamSpacing(field_count);
  if (field < 1 || field > field_count) {
    throw std::invalid_argument("well field " + std::to_string(field) +
                                " of a run of " + std::to_string(field_count) +
                                ": fields are numbered from 1 to the count");
  }
  if (field == 1) return run_seed;
  // Where field 1's stream lies on the cycle: the state its table is seeded
  // from, or 1 for the modulus seed, whose stream joins the cycle there.
  int32_t start = TableSeedOfStateWord(StateWordOfSeed(run_seed));
  if (start == kGeneratorModulus) start = 1;
  // (field - 1) * spacing < field_count * spacing <= 2^31 - 2, and the
  // state stays on the cycle, in 1..2^31 - 2: a positive seed whose table
  // is seeded from itself.
  const uint64_t shift =
      static_cast<uint64_t>(field - 1) * static_cast<uint64_t>(spacing);
  return AdvanceGeneratorState(start, shift);
}

}  // namespace kestrune
