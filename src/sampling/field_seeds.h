// Seeds of the well fields of a two-level run: K well fields, each sized
// from a stream of its own and followed by its own realisations.
//
// The rule. Field 1 is the run's own seed, unchanged, so a run of one field
// is the ordinary run. Field k of K starts its stream (k - 1) * J generator
// steps further along the generator's cycle than field 1, with
//   J = floor((2^31 - 2) / K),
// so the K streams start evenly spaced around the one cycle of 2^31 - 2
// generator states. In formulas, with s the state field 1's table is seeded
// from (the seed's magnitude; 1 for the seeds 0 and -2^31) and G(s) =
// 16807 * s mod (2^31 - 1) the generator step:
//   FieldSeed(seed, 1, K) = seed,
//   FieldSeed(seed, k, K) = G^((k - 1) * J)(s)   for k = 2..K,
// a positive number in 1..2^31 - 2. Since a stream's table is seeded from
// its seed's magnitude by the very same steps, the generator states that
// field k's stream passes through are those of field 1's shifted by
// (k - 1) * J: field k's i-th generator state is field 1's
// ((k - 1) * J + i)-th. A field that takes at most J generator steps
// (DeviateStream::generator_steps; 32 of them seed the table) therefore
// meets no state of the next field's stream; a field that takes more runs
// into the next field's first states, and the two fields' deviates are no
// longer independent of each other (they are not the same deviates, as the
// two shuffle tables differ, but they come from the same generator values).
//
// A field's seed is an ordinary seed: a plain run from FieldSeed(seed, k, K)
// is field k exactly.
//
// Edge seeds. 0, 1, -1 and -2^31 all seed the table from 1, so they give
// one stream and the same fields 2..K. A seed and its negation give the same
// fields (field 1 keeps its sign, which does not change its stream). The
// seeds 2^31 - 1 and -(2^31 - 1), whose magnitude is the modulus, lie off
// the cycle: their stream hands out one 0.0 (taking 33 generator steps, all
// of which yield 0) and then goes on as the stream of seed 1. Field 1 keeps
// such a seed; fields 2..K are placed from 1, where field 1's stream joins
// the cycle, so they are the fields of seed 1. (Field 1's step count then
// includes the 33 steps off the cycle: it stays clear of the next field's
// stream for up to J + 33 steps.)
#ifndef KESTRUNE_SAMPLING_FIELD_SEEDS_H_
#define KESTRUNE_SAMPLING_FIELD_SEEDS_H_

#include <cstdint>

namespace kestrune {

// The largest number of fields: each must have a stream position of its
// own (J >= 1).
inline constexpr int32_t kMaxFieldCount = 2147483646;  // 2^31 - 2

// J: how far apart, in generator steps, the streams of `field_count` fields
// start; floor((2^31 - 2) / field_count). Throws std::invalid_argument,
// naming the count, unless 1 <= field_count <= kMaxFieldCount.
int64_t FieldStreamSpacing(int32_t field_count);

// The seed of field `field` (1..field_count) of a run from `run_seed`, by
// the rule above. Throws std::invalid_argument, naming the numbers, when
// field_count is outside 1..kMaxFieldCount or field outside 1..field_count.
int32_t FieldSeed(int32_t run_seed, int32_t field, int32_t field_count);

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_FIELD_SEEDS_H_
