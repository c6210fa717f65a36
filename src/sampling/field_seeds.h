// Seeds of the well fields of a two-level run: K well fields, each sized
// from a stream of its own and followed by its own realisations.
//
// What the fields need. The fields must be independent draws of one
// process: the intervals over fields rest on it. All streams are stretches
// of the generator's one cycle, so two fields are never strictly
// independent; what matters is that no field's stretch meets another's or
// the complements of another's states, and that no two stretches are tied
// by a poor multiplier (sampling/stream_relations.h, which also defines
// positions). Evenly spaced streams fail both: half a cycle multiplies a
// state by -1, so with an even number of fields each field of the second
// half ran on the complements 1 - u of a field of the first, a few steps
// apart, and their production-well counts correlated about -0.3; other
// counts give other small multipliers (7 between neighbours of five
// fields, a vector of length sqrt 50).
//
// The rule. Let s be the state field 1's table is seeded from (the seed's
// magnitude; 1 for the seeds 0 and -2^31, and for the modulus seeds, below)
// and H = 2^30 - 1 the number of positions. Field k's seed is
//   s * 16807^(q_k) mod (2^31 - 1),
// a positive number in 1..2^31 - 2 whose table is seeded from itself, so
// that its stream starts q_k positions after field 1's; field 1's seed
// stays the run's own (q_1 = 0). The K fields share the H positions out in
// slots of J = floor(H / K) positions, field k's slot beginning at (k - 1) J,
// and field k >= 2 starts at
//   q_k = (k - 1) J + o_k,   o_k in 0..W - 1,   W = max(1, floor(J / 4)).
// The offset o_k is the r-th (counting from 0) of the free offsets of its
// window, with r drawn uniformly from their count by SplitMix64 (seeded
// with s in the high 32 bits and K in the low; one draw a field, in field
// order; a draw x is kept when x >= 2^64 mod count, so that the kept draws
// are a whole multiple of the count in number, and gives x mod count). An
// offset is free when its position q is tied to no earlier field's start
// q_j by a poor multiplier at a lag up to D = kRelatedLags = 256: no poor
// position p has PositionDistance((q - q_j) mod H, p) <= D
// (PositionsRelated). Position 0 is poor itself (the multipliers 1 and -1),
// so no start lies within D of another's start or of its complement.
//
// What follows.
// - Apart: every start lies at least G = J - W + 1 positions after the one
//   before it around the cycle (offsets differ by at most W - 1; field 1's
//   start and the cycle's end are whole slots from their neighbours'). A
//   field whose stream takes at most G generator steps
//   (DeviateStream::generator_steps, 32 of them seeding its table) meets no
//   state of another field's stream and no complement of one. A study
//   names each field that took more than its own distance to the next
//   start (OverlappingFields).
// - Not tied: a state of one field's stream and a state of another's,
//   taken at most 256 steps apart in their streams, are tied by no
//   multiplier with a vector shorter than 100. The well fields are sized
//   within those steps (the table's 32, then at most 115 normal deviates,
//   about 150 uniform ones), so no two are sized from tied draws.
//   Tested pair by pair with the spectral test itself.
// - Fresh: the offsets differ from one seed to the next, so any relation
//   that the test above does not see (among three fields, say) does not
//   recur seed after seed, as it did with even spacing.
// - Room: each earlier field rules out about 0.23 % of a window (4,771 poor
//   positions, 2D + 1 offsets each, over H). At 1,000 fields the last
//   fields' windows still held some 20,000 free offsets in over 100 free
//   stretches (5 seeds measured); from about 2,000 fields on a window can
//   run out, hence kMaxFieldCount. A window without a free offset is a
//   fault (std::logic_error), not met within it.
// - Field k alone: a field's seed is an ordinary seed; a plain run from it
//   is field k exactly. The same seed and K give the same seeds on every
//   build (integer arithmetic only). K = 1 is the run's seed alone.
//
// Edge seeds. 0, 1, -1 and -2^31 all seed the table from 1, so they give
// one stream and the same fields 2..K. A seed and its negation give the same
// fields (field 1 keeps its sign, which does not change its stream). The
// seeds 2^31 - 1 and -(2^31 - 1), whose magnitude is the modulus, lie off
// the cycle: their stream hands out one 0.0 (taking 33 generator steps, all
// of which yield 0) and then goes on as the stream of seed 1. Field 1 keeps
// such a seed; fields 2..K are placed from 1, where field 1's stream joins
// the cycle, so they are the fields of seed 1 (and field 1's 33 steps off
// the cycle do not count against its room: StepsOnCycle).
#ifndef KESTRUNE_SAMPLING_FIELD_SEEDS_H_
#define KESTRUNE_SAMPLING_FIELD_SEEDS_H_

#include <cstdint>
#include <span>
#include <vector>

namespace kestrune {

// The largest number of fields: every field's window keeps free offsets
// with a wide margin (see Room above).
inline constexpr int32_t kMaxFieldCount = 1000;

// D: the lags at which two fields' starts are checked.
inline constexpr int32_t kRelatedLags = 256;

// J = floor(H / K), W and G of the rule, for 1 <= field_count <=
// kMaxFieldCount (std::invalid_argument, naming the count, otherwise). For
// one field G is the whole cycle, 2^31 - 2: nothing to meet.
int64_t FieldSlot(int32_t field_count);
int64_t FieldWindow(int32_t field_count);
int64_t FieldClearSteps(int32_t field_count);

// Where a run's fields start.
struct FieldLayout {
  std::vector<int32_t> seeds;      // field k's at index k - 1
  std::vector<int32_t> positions;  // q_k, field 1's 0
  int64_t clear_steps = 0;         // G
};

// The fields of a run of `field_count` fields from `run_seed`, by the rule.
// Throws std::invalid_argument, naming the count, outside 1..kMaxFieldCount.
FieldLayout LayOutFields(int32_t run_seed, int32_t field_count);

// One field's seed: LayOutFields(run_seed, field_count).seeds[field - 1].
// Throws std::invalid_argument, naming the numbers, when field_count is
// outside 1..kMaxFieldCount or field outside 1..field_count.
int32_t FieldSeed(int32_t run_seed, int32_t field, int32_t field_count);

// Whether two positions are related by a poor multiplier at a lag up to
// kRelatedLags: PositionDistance((q - p) mod H, poor) <= kRelatedLags for
// a poor position. The test an offset must pass against each earlier field.
bool PositionsRelated(int32_t p, int32_t q);

// The generator steps a stream from `seed` took on the cycle, of the
// `generator_steps` it took: all of them, but for the modulus seeds, whose
// first 33 yield 0.
int64_t StepsOnCycle(int32_t seed, int64_t generator_steps);

// The fields (numbers from 1, ascending) whose streams took more steps on
// the cycle than the distance from their start to the next start ahead of
// it, so that they reached states of another field's stream or their
// complements. steps_on_cycle[k - 1] is field k's (StepsOnCycle), for the
// first steps_on_cycle.size() fields of `layout` (a study that ended early);
// one field alone meets nothing.
std::vector<int32_t> OverlappingFields(const FieldLayout& layout,
                                       std::span<const int64_t> steps_on_cycle);

}  // namespace kestrune

#endif  // KESTRUNE_SAMPLING_FIELD_SEEDS_H_
