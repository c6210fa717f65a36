#include "sampling/field_seeds.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "sampling/deviates.h"
#include "sampling/stream_relations.h"

namespace kestrune {
namespace {

void RequireCount(int32_t field_count) {
  if (field_count < 1 || field_count > kMaxFieldCount) {
    throw std::invalid_argument("a run of " + std::to_string(field_count) +
                                " well fields: the count must lie in 1.." +
                                std::to_string(kMaxFieldCount));
  }
}

// SplitMix64: a 64-bit counter stepped by the golden ratio and passed
// through a mixing function; its outputs pass the usual batteries of
// tests, and every seed gives a sequence of its own.
class Mixer {
 public:
  explicit Mixer(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  // Uniform in 0..n - 1 (n >= 1), exactly: draws below the largest multiple
  // of n that 2^64 holds are kept, the rest drawn again.
  uint64_t Below(uint64_t n) {
    const uint64_t rejected = (0 - n) % n;  // 2^64 mod n
    for (;;) {
      const uint64_t x = Next();
      if (x >= rejected) return x % n;
    }
  }

 private:
  uint64_t state_;
};

// The offsets o in 0..window - 1 whose position lo + o is related to
// `position` (an earlier field's) by a poor multiplier at a lag of at most
// kRelatedLags: those within kRelatedLags of position + p for a poor
// position p. Appends them as closed ranges [first, last].
void AddRelated(int32_t position, int32_t lo, int32_t window,
                std::vector<std::pair<int64_t, int64_t>>& ranges) {
  const std::vector<int32_t>& poor = PoorPositions();
  constexpr int64_t kH = kHalfCycle;
  const int64_t d = kRelatedLags;
  // p with (position + p - lo) mod H within -d..window - 1 + d: p from
  // (lo - d - position) mod H, window + 2d of them, perhaps past H - 1.
  const int64_t from = ((int64_t{lo} - d - position) % kH + kH) % kH;
  const int64_t span = window + 2 * d;
  auto add = [&](int64_t first, int64_t last) {  // p in first..last
    auto it = std::lower_bound(poor.begin(), poor.end(), first);
    for (; it != poor.end() && *it <= last; ++it) {
      // The window offset of position + p, in -d..window - 1 + d.
      const int64_t at =
          ((int64_t{position} + *it - lo + d) % kH + kH) % kH - d;
      ranges.emplace_back(std::max<int64_t>(at - d, 0),
                          std::min<int64_t>(at + d, window - 1));
    }
  };
  add(from, std::min(from + span - 1, kH - 1));
  if (from + span - 1 >= kH) add(0, from + span - 1 - kH);
}

}  // namespace

int64_t FieldSlot(int32_t field_count) {
  RequireCount(field_count);
  return kHalfCycle / field_count;
}

int64_t FieldWindow(int32_t field_count) {
  return std::max<int64_t>(1, FieldSlot(field_count) / 4);
}

int64_t FieldClearSteps(int32_t field_count) {
  if (field_count == 1) return kGeneratorModulus - 1;
  return FieldSlot(field_count) - FieldWindow(field_count) + 1;
}

FieldLayout LayOutFields(int32_t run_seed, int32_t field_count) {
  RequireCount(field_count);
  FieldLayout layout;
  layout.clear_steps = FieldClearSteps(field_count);
  layout.seeds.push_back(run_seed);
  layout.positions.push_back(0);
  if (field_count == 1) return layout;
  // Where field 1's stream lies on the cycle: the state its table is seeded
  // from, or 1 for the modulus seed, whose stream joins the cycle there.
  int32_t start = TableSeedOfStateWord(StateWordOfSeed(run_seed));
  if (start == kGeneratorModulus) start = 1;
  const int64_t slot = FieldSlot(field_count);
  const int64_t window = FieldWindow(field_count);
  Mixer mixer((static_cast<uint64_t>(start) << 32) |
              static_cast<uint32_t>(field_count));
  std::vector<std::pair<int64_t, int64_t>> ranges;
  for (int32_t field = 2; field <= field_count; ++field) {
    const int64_t lo = (field - 1) * slot;
    ranges.clear();
    for (int32_t earlier : layout.positions) {
      AddRelated(earlier, static_cast<int32_t>(lo),
                 static_cast<int32_t>(window), ranges);
    }
    std::sort(ranges.begin(), ranges.end());
    // The free offsets: the window less the union of the ranges.
    std::vector<std::pair<int64_t, int64_t>> free;
    int64_t next = 0;  // the first offset not yet covered or freed
    for (const auto& [first, last] : ranges) {
      if (first > next) free.emplace_back(next, first - 1);
      next = std::max(next, last + 1);
    }
    if (next < window) free.emplace_back(next, window - 1);
    int64_t count = 0;
    for (const auto& [first, last] : free) count += last - first + 1;
    if (count == 0) {
      throw std::logic_error("no free start in the window of well field " +
                             std::to_string(field) + " of " +
                             std::to_string(field_count));
    }
    int64_t pick = static_cast<int64_t>(mixer.Below(count));
    int64_t offset = 0;
    for (const auto& [first, last] : free) {
      if (pick <= last - first) {
        offset = first + pick;
        break;
      }
      pick -= last - first + 1;
    }
    const int64_t position = lo + offset;
    layout.positions.push_back(static_cast<int32_t>(position));
    layout.seeds.push_back(
        AdvanceGeneratorState(start, static_cast<uint64_t>(position)));
  }
  return layout;
}

bool PositionsRelated(int32_t p, int32_t q) {
  const std::vector<int32_t>& poor = PoorPositions();
  const int32_t difference = q >= p ? q - p : q - p + kHalfCycle;
  // The poor positions on either side of the difference, around the cycle
  // (there are some: 0 is one).
  auto above = std::lower_bound(poor.begin(), poor.end(), difference);
  const int32_t next = above == poor.end() ? poor.front() : *above;
  const int32_t before = above == poor.begin() ? poor.back() : *(above - 1);
  return PositionDistance(difference, next) <= kRelatedLags ||
         PositionDistance(difference, before) <= kRelatedLags;
}

int64_t StepsOnCycle(int32_t seed, int64_t generator_steps) {
  const bool modulus = seed == kGeneratorModulus || seed == -kGeneratorModulus;
  return modulus ? std::max<int64_t>(0, generator_steps - 33) : generator_steps;
}

std::vector<int32_t> OverlappingFields(
    const FieldLayout& layout, std::span<const int64_t> steps_on_cycle) {
  std::vector<int32_t> overlapping;
  const std::vector<int32_t>& q = layout.positions;
  if (q.size() < 2) return overlapping;
  // The starts ascend with the field (each lies within its own slot), so
  // the next start ahead of field k's is field k + 1's, and field 1's, a
  // whole cycle on, for the last field.
  for (size_t k = 0; k < steps_on_cycle.size() && k < q.size(); ++k) {
    const int64_t next = k + 1 < q.size() ? q[k + 1] : int64_t{kHalfCycle};
    if (steps_on_cycle[k] > next - q[k]) {
      overlapping.push_back(static_cast<int32_t>(k + 1));
    }
  }
  return overlapping;
}

int32_t FieldSeed(int32_t run_seed, int32_t field, int32_t field_count) {
  RequireCount(field_count);
  if (field < 1 || field > field_count) {
    throw std::invalid_argument("well field " + std::to_string(field) +
                                " of a run of " + std::to_string(field_count) +
                                ": fields are numbered from 1 to the count");
  }
  if (field == 1) return run_seed;
  return LayOutFields(run_seed, field_count).seeds[field - 1];
}

}  // namespace kestrune
