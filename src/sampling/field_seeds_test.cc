#include "sampling/field_seeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "sampling/deviates.h"
#include "sampling/stream_relations.h"

namespace kestrune {
namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMinSeed = std::numeric_limits<int32_t>::min();
constexpr int32_t kH = kHalfCycle;

// Typed seeds whose handling is spelt out: those that seed from 1, the
// modulus (off the cycle), the cycle's last state, and ordinary ones.
constexpr int32_t kEdgeSeeds[] = {0,          1,          -1,    kMinSeed,
                                  kModulus,   -kModulus,  12345, -12345,
                                  2147483646, -2147483646};

// The state a field's table is seeded from; 1 for the modulus seeds, whose
// stream joins the cycle there.
int32_t TableSeed(int32_t seed) {
  const int32_t s = TableSeedOfStateWord(StateWordOfSeed(seed));
  return s == kModulus ? 1 : s;
}

int64_t MulMod(int64_t x, int64_t y) { return x * y % kModulus; }

int64_t Inverse(int64_t x) {
  int64_t power = 1, base = x;
  for (int64_t e = kModulus - 2; e != 0; e >>= 1) {
    if (e & 1) power = MulMod(power, base);
    base = MulMod(base, base);
  }
  return power;
}

// The shortest lattice vector, squared, over the multipliers t * a^d / s
// for every lag d in -kRelatedLags..kRelatedLags: how closely the streams
// seeded from s and t are tied where they are at most that many steps
// apart. By the spectral test alone, without the table of poor positions.
int64_t ClosestTie(int32_t s, int32_t t) {
  const int64_t c = MulMod(t, Inverse(s));
  // c a^d from d = -kRelatedLags on, one generator step per lag.
  int32_t multiplier = AdvanceGeneratorState(static_cast<int32_t>(c),
                                             2 * uint64_t{kH} - kRelatedLags);
  int64_t closest = std::numeric_limits<int64_t>::max();
  for (int32_t d = -kRelatedLags; d <= kRelatedLags; ++d) {
    closest = std::min(closest, ShortestVectorSquared(multiplier));
    multiplier = GeneratorStep(multiplier);
  }
  return closest;
}

TEST(FieldSlotTest, SlotsWindowsAndRoom) {
  struct Case {
    int32_t fields;
    int64_t slot, window, clear;
  };
  const Case cases[] = {{1, 1073741823, 268435455, 2147483646},
                        {2, 536870911, 134217727, 402653185},
                        {3, 357913941, 89478485, 268435457},
                        {10, 107374182, 26843545, 80530638},
                        {1000, 1073741, 268435, 805307}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    EXPECT_EQ(FieldSlot(c.fields), c.slot);
    EXPECT_EQ(FieldWindow(c.fields), c.window);
    EXPECT_EQ(FieldClearSteps(c.fields), c.clear);
  }
}

TEST(FieldSeedTest, FieldOneIsTheRunSeedUnchanged) {
  for (int32_t seed : kEdgeSeeds) {
    for (int32_t fields : {1, 2, 7}) {
      EXPECT_EQ(LayOutFields(seed, fields).seeds[0], seed)
          << seed << " of " << fields;
      EXPECT_EQ(FieldSeed(seed, 1, fields), seed) << seed << " of " << fields;
    }
    EXPECT_EQ(LayOutFields(seed, 1).seeds, std::vector<int32_t>{seed});
  }
}

// Field k's seed is field 1's table seed advanced q_k steps, q_k in its
// window; the discrete logarithm of the seed says so independently; the
// starts are at least G apart around the cycle.
TEST(LayOutFieldsTest, EachFieldStartsInItsWindow) {
  for (int32_t seed : {1, 42, -777, 2147483646, kModulus}) {
    for (int32_t fields : {2, 3, 4, 7, 20, 100}) {
      SCOPED_TRACE(testing::Message() << seed << " of " << fields);
      const FieldLayout layout = LayOutFields(seed, fields);
      ASSERT_EQ(layout.seeds.size(), static_cast<size_t>(fields));
      ASSERT_EQ(layout.positions.size(), static_cast<size_t>(fields));
      EXPECT_EQ(layout.clear_steps, FieldClearSteps(fields));
      const int32_t s = TableSeed(seed);
      const int64_t slot = FieldSlot(fields), window = FieldWindow(fields);
      EXPECT_EQ(layout.positions[0], 0);
      for (int32_t k = 1; k < fields; ++k) {
        const int32_t q = layout.positions[k];
        EXPECT_GE(q, k * slot);
        EXPECT_LT(q, k * slot + window);
        EXPECT_EQ(layout.seeds[k],
                  AdvanceGeneratorState(s, static_cast<uint64_t>(q)));
        EXPECT_EQ(CyclePosition(layout.seeds[k]),
                  (int64_t{CyclePosition(s)} + q) % kH);
        EXPECT_GE(q - layout.positions[k - 1], layout.clear_steps);
      }
      EXPECT_GE(kH - layout.positions.back(), layout.clear_steps);
    }
  }
}

// The spectral test of every pair of fields at every lag up to 256: no
// multiplier with a vector shorter than 100. Then, by the table of poor
// positions (the same test, PositionsRelated), larger studies: without the
// check about 0.23 % of all pairs would be tied, some 1,400 of these.
TEST(LayOutFieldsTest, NoTwoFieldsAreTiedByAPoorMultiplier) {
  for (int32_t seed : {1, 0, 42, -777, 2147483646, kModulus}) {
    for (int32_t fields : {2, 4, 5, 10, 20}) {
      SCOPED_TRACE(testing::Message() << seed << " of " << fields);
      const FieldLayout layout = LayOutFields(seed, fields);
      std::vector<int32_t> tables = layout.seeds;
      tables[0] = TableSeed(seed);
      for (int32_t j = 0; j < fields; ++j) {
        for (int32_t k = j + 1; k < fields; ++k) {
          ASSERT_GE(ClosestTie(tables[j], tables[k]), 10000)
              << "fields " << j + 1 << " and " << k + 1;
        }
      }
    }
  }
  struct Study {
    int32_t seed, fields;
  };
  for (const Study& study : {Study{3, 50}, Study{-4, 50}, Study{5, 100},
                             Study{6, 100}, Study{7, 1000}}) {
    SCOPED_TRACE(testing::Message() << study.seed << " of " << study.fields);
    const std::vector<int32_t> q =
        LayOutFields(study.seed, study.fields).positions;
    for (size_t j = 0; j < q.size(); ++j) {
      for (size_t k = j + 1; k < q.size(); ++k) {
        ASSERT_FALSE(PositionsRelated(q[j], q[k])) << j + 1 << " " << k + 1;
      }
    }
  }
}

// Evenly spaced fields, as they once were (field k at (k - 1) floor((2^31
// - 2) / K) steps), fail that test: complements a few steps apart for an
// even count, a multiplier with a vector of length sqrt 50 for five.
TEST(LayOutFieldsTest, EvenSpacingWouldFail) {
  struct Case {
    int32_t fields, field, lag;
    int64_t squared;
  };
  const Case cases[] = {
      {2, 2, 0, 2}, {4, 3, 1, 2}, {5, 2, 0, 50}, {10, 6, 3, 2}, {20, 11, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const uint64_t spacing = (2 * uint64_t{kH}) / c.fields;
    const uint64_t shift = (c.field - 1) * spacing;
    const int32_t s = 20240611;
    const int32_t t = AdvanceGeneratorState(s, shift);
    const int32_t tied = AdvanceGeneratorState(
        static_cast<int32_t>(MulMod(t, Inverse(s))), c.lag);
    EXPECT_EQ(ShortestVectorSquared(tied), c.squared);
    EXPECT_TRUE(IsPoorMultiplier(tied));
    EXPECT_LT(ClosestTie(s, t), 10000);
    EXPECT_TRUE(
        PositionsRelated(0, static_cast<int32_t>(shift % uint64_t{kH})));
  }
}

TEST(PositionsRelatedTest, WithinTheLagsOfAPoorPosition) {
  // Nothing poor lies within 1310 steps of 0 but 0 itself (a^d for d up to
  // 1310 has a shortest vector of at least 1659).
  EXPECT_TRUE(PositionsRelated(7, 7));
  EXPECT_TRUE(PositionsRelated(0, 256));
  EXPECT_FALSE(PositionsRelated(0, 257));
  EXPECT_TRUE(PositionsRelated(0, kH - 256));
  EXPECT_FALSE(PositionsRelated(0, kH - 257));
  EXPECT_TRUE(PositionsRelated(kH - 10, 200));  // around the end
  // Against the spectral test over the lags, beside poor positions.
  const std::vector<int32_t>& poor = PoorPositions();
  for (size_t i : {size_t{1}, size_t{2000}, poor.size() - 1}) {
    for (int32_t beside : {-257, -256, 0, 256, 257}) {
      const int32_t p = 123456789;
      const int32_t q =
          static_cast<int32_t>((int64_t{p} + poor[i] + beside + kH) % kH);
      const int32_t s = AdvanceGeneratorState(1, static_cast<uint64_t>(p));
      const int32_t t = AdvanceGeneratorState(1, static_cast<uint64_t>(q));
      EXPECT_EQ(PositionsRelated(p, q), ClosestTie(s, t) < 10000)
          << poor[i] << " " << beside;
    }
  }
}

// A field of at most its room in steps stays clear of the next field's
// states; one step more lands on the next field's first state, or for the
// last field on the complement of field 1's.
TEST(LayOutFieldsTest, AFieldWithinItsRoomNeverMeetsTheNext) {
  constexpr int32_t kFields = 1000;
  for (int32_t seed : {1, -99991}) {
    SCOPED_TRACE(seed);
    const FieldLayout layout = LayOutFields(seed, kFields);
    const int64_t first_room = layout.positions[1];
    DeviateStream first(StateWordOfSeed(seed));
    while (first.generator_steps() < first_room) first.ran1();
    EXPECT_EQ(first.generator_steps(), first_room);
    EXPECT_EQ(first.seed(), layout.seeds[1]);  // field 2's table seed
    first.ran1();
    EXPECT_EQ(first.seed(), GeneratorStep(layout.seeds[1]));

    const int64_t last_room = kH - layout.positions.back();
    DeviateStream last(StateWordOfSeed(layout.seeds.back()));
    while (last.generator_steps() < last_room) last.ran1();
    EXPECT_EQ(last.seed(), kModulus - TableSeed(seed));
    last.ran1();
    EXPECT_EQ(last.seed(), kModulus - GeneratorStep(TableSeed(seed)));

    std::vector<int64_t> steps(kFields, 1000);
    EXPECT_TRUE(OverlappingFields(layout, steps).empty());
    steps[0] = first_room;
    steps.back() = last_room;
    EXPECT_TRUE(OverlappingFields(layout, steps).empty());
    steps[0] = first_room + 1;
    steps.back() = last_room + 1;
    EXPECT_EQ(OverlappingFields(layout, steps),
              (std::vector<int32_t>{1, kFields}));
    // A study that ended after its first two fields.
    EXPECT_EQ(OverlappingFields(layout, std::span(steps).first(2)),
              std::vector<int32_t>{1});
  }
  // One field meets nothing.
  const std::vector<int64_t> huge = {int64_t{1} << 40};
  EXPECT_TRUE(OverlappingFields(LayOutFields(3, 1), huge).empty());
}

TEST(StepsOnCycleTest, TheModulusSeedsFirstStepsDoNotCount) {
  EXPECT_EQ(StepsOnCycle(kModulus, 100), 67);
  EXPECT_EQ(StepsOnCycle(-kModulus, 33), 0);
  EXPECT_EQ(StepsOnCycle(1, 100), 100);
  EXPECT_EQ(StepsOnCycle(kMinSeed, 100), 100);
  // The modulus seed's stream after its first deviate and n more is seed
  // 1's after n + 1: 33 steps more.
  DeviateStream modulus(StateWordOfSeed(kModulus)), one(StateWordOfSeed(1));
  for (int k = 0; k < 10; ++k) {
    modulus.ran1();
    one.ran1();
  }
  modulus.ran1();
  EXPECT_EQ(modulus.seed(), one.seed());
  EXPECT_EQ(StepsOnCycle(kModulus, modulus.generator_steps()),
            one.generator_steps());
}

TEST(FieldSeedTest, EdgeAndNegatedSeedsShareFields) {
  const FieldLayout of_one = LayOutFields(1, 5);
  for (int32_t seed : {0, -1, kMinSeed, kModulus, -kModulus}) {
    const FieldLayout layout = LayOutFields(seed, 5);
    EXPECT_EQ(layout.positions, of_one.positions) << seed;
    for (int32_t k = 1; k < 5; ++k) {
      EXPECT_EQ(layout.seeds[k], of_one.seeds[k]) << seed;
    }
  }
  for (int32_t seed : {12345, 2147483646, 7}) {
    const FieldLayout plus = LayOutFields(seed, 5);
    const FieldLayout minus = LayOutFields(-seed, 5);
    EXPECT_EQ(minus.seeds[0], -seed);
    for (int32_t k = 1; k < 5; ++k) {
      EXPECT_EQ(plus.seeds[k], minus.seeds[k]) << seed;
    }
  }
}

// The rule's arithmetic is fixed: these seeds are what any build gives.
TEST(FieldSeedTest, SeedsOfAStudyStayPut) {
  const FieldLayout layout = LayOutFields(42, 4);
  EXPECT_EQ(layout.positions,
            (std::vector<int32_t>{0, 268710484, 591947551, 819792371}));
  EXPECT_EQ(layout.seeds,
            (std::vector<int32_t>{42, 930851029, 1744941989, 1867269775}));
}

TEST(FieldSeedTest, AThousandFieldsHaveSeedsOfTheirOwn) {
  for (int32_t seed : {1, 987654321, -kModulus}) {
    SCOPED_TRACE(seed);
    const FieldLayout layout = LayOutFields(seed, 1000);
    std::set<int32_t> streams;
    for (int32_t k = 0; k < 1000; ++k) {
      if (k > 0) {
        EXPECT_GE(layout.seeds[k], 1);
        EXPECT_LE(layout.seeds[k], kModulus - 1);
      }
      streams.insert(k == 0 ? TableSeed(seed) : layout.seeds[k]);
    }
    EXPECT_EQ(streams.size(), 1000u);
    EXPECT_EQ(layout.seeds[0], seed);
    if (seed == 1) {
      EXPECT_EQ(FieldSeed(seed, 1000, 1000), layout.seeds[999]);
    }
  }
}

TEST(FieldSeedTest, CountsAndFieldsOutsideTheirRangesAreRefused) {
  struct Case {
    int32_t field;
    int32_t fields;
    const char* named;
  };
  const Case cases[] = {{1, 0, "0 well fields"},
                        {1, -3, "-3 well fields"},
                        {1, 1001,
                         "1001 well fields: the count must lie in "
                         "1..1000"},
                        {0, 4, "well field 0 of a run of 4"},
                        {5, 4, "well field 5 of a run of 4"},
                        {-1, 4, "well field -1 of a run of 4"}};
  for (const Case& c : cases) {
    try {
      FieldSeed(42, c.field, c.fields);
      ADD_FAILURE() << c.named << " accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos)
          << error.what();
    }
  }
  EXPECT_THROW(FieldSlot(0), std::invalid_argument);
  EXPECT_THROW(LayOutFields(1, kMaxFieldCount + 1), std::invalid_argument);
}

}  // namespace
}  // namespace kestrune
