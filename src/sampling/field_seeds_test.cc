#include "sampling/field_seeds.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "sampling/deviates.h"

namespace kestrune {
namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMinSeed = std::numeric_limits<int32_t>::min();

// Typed seeds whose handling is spelt out: those that seed from 1, the
// modulus (off the cycle), the cycle's last state, and ordinary ones.
constexpr int32_t kEdgeSeeds[] = {0,          1,          -1,    kMinSeed,
                                  kModulus,   -kModulus,  12345, -12345,
                                  2147483646, -2147483646};

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// The state word after each of the first `calls` uniform deviates.
std::vector<int32_t> StatesAlong(int32_t seed, int calls) {
  DeviateStream stream(StateWordOfSeed(seed));
  std::vector<int32_t> states;
  for (int k = 0; k < calls; ++k) {
    stream.ran1();
    states.push_back(stream.seed());
  }
  return states;
}

TEST(FieldStreamSpacingTest, SharesTheCycleOutEvenly) {
  struct Case {
    int32_t fields;
    int64_t spacing;
  };
  const Case cases[] = {{1, 2147483646},    {2, 1073741823}, {3, 715827882},
                        {1000, 2147483},    {53687091, 40},  {429496729, 5},
                        {kMaxFieldCount, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FieldStreamSpacing(c.fields), c.spacing) << c.fields;
  }
}

TEST(FieldSeedTest, FieldOneIsTheRunSeedUnchanged) {
  for (int32_t seed : kEdgeSeeds) {
    for (int32_t fields : {1, 2, 7, 1000, kMaxFieldCount}) {
      EXPECT_EQ(FieldSeed(seed, 1, fields), seed) << seed << " of " << fields;
    }
  }
}

TEST(FieldSeedTest, SecondOfTwoFieldsIsHalfWayRound) {
  // J = (2^31 - 2) / 2 and 16807^J = -1 (mod 2^31 - 1), so field 2 of 2 is
  // 2^31 - 1 minus the state field 1's table is seeded from: 1 for the
  // seeds that seed from 1 and for the modulus seed, whose stream joins the
  // cycle at 1.
  struct Case {
    int32_t seed;
    int32_t second;
  };
  const Case cases[] = {
      {0, 2147483646},        {1, 2147483646},        {-1, 2147483646},
      {kMinSeed, 2147483646}, {kModulus, 2147483646}, {-kModulus, 2147483646},
      {12345, 2147471302},    {-12345, 2147471302},   {2147483646, 1},
      {-2147483646, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldSeed(c.seed, 2, 2), c.second) << c.seed;
  }
}

TEST(FieldSeedTest, StreamsAreFieldOnesShiftedByWholeSpacings) {
  // 429496729 fields are 5 generator steps apart. Field k's state word after
  // each uniform deviate is field 1's (k - 1) * 5 deviates later, found by
  // stepping field 1's own stream.
  constexpr int32_t kFields = 429496729;
  for (int32_t seed : {1, -777, 2147483646, 1043618065}) {
    SCOPED_TRACE(seed);
    const std::vector<int32_t> first = StatesAlong(seed, 400);
    for (int32_t field : {2, 3, 17}) {
      SCOPED_TRACE(field);
      const int shift = (field - 1) * 5;
      const std::vector<int32_t> states =
          StatesAlong(FieldSeed(seed, field, kFields), 400 - shift);
      for (size_t i = 0; i < states.size(); ++i) {
        ASSERT_EQ(states[i], first[i + shift]) << i;
      }
    }
  }
  // The modulus seeds' fields 2.. are those of 1.
  for (int32_t field : {2, 3, 17, kFields}) {
    EXPECT_EQ(FieldSeed(kModulus, field, kFields),
              FieldSeed(1, field, kFields));
    EXPECT_EQ(FieldSeed(-kModulus, field, kFields),
              FieldSeed(1, field, kFields));
  }
}

TEST(FieldSeedTest, FieldStreamStartsWhereSteppingTakesFieldOne) {
  // Of 1000 fields, field 3 starts 2 * 2147483 steps along: its stream is
  // the one seeded from the state that many plain steps reach, deviate for
  // deviate, and its state after seeding is field 1's advanced likewise.
  constexpr int32_t kFields = 1000;
  constexpr int32_t kSeed = -20240611;
  int32_t start = 20240611;
  for (int k = 0; k < 2 * 2147483; ++k) start = GeneratorStepSchrage(start);
  DeviateStream plain(-start);
  DeviateStream third(StateWordOfSeed(FieldSeed(kSeed, 3, kFields)));
  for (int k = 0; k < 2000; ++k) {
    ASSERT_EQ(Bits(third.gasdev()), Bits(plain.gasdev())) << k;
  }

  DeviateStream first(StateWordOfSeed(kSeed));
  first.ran1();
  for (int32_t field : {2, 3, 500, 1000}) {
    DeviateStream stream(StateWordOfSeed(FieldSeed(kSeed, field, kFields)));
    stream.ran1();
    EXPECT_EQ(stream.seed(), AdvanceGeneratorState(
                                 first.seed(), uint64_t(field - 1) * 2147483))
        << field;
  }
}

TEST(FieldSeedTest, AFieldWithinItsSpacingNeverMeetsTheNextOne) {
  // 53687091 fields are 40 steps apart. Field 1 takes 33 steps for its
  // first deviate and one per deviate after it: after 8 deviates (40 steps)
  // it has not reached any state of field 2's stream; the 9th deviate's
  // step lands on field 2's first state.
  constexpr int32_t kFields = 53687091;
  for (int32_t seed : {1, 99991, -2147483646}) {
    SCOPED_TRACE(seed);
    const std::vector<int32_t> second =
        StatesAlong(FieldSeed(seed, 2, kFields), 200);
    const std::set<int32_t> ahead(second.begin(), second.end());
    const int32_t second_first = GeneratorStep(FieldSeed(seed, 2, kFields));
    DeviateStream first(StateWordOfSeed(seed));
    for (int k = 0; k < 8; ++k) {
      first.ran1();
      EXPECT_EQ(ahead.count(first.seed()), 0u) << k;
      EXPECT_NE(first.seed(), second_first) << k;
    }
    EXPECT_EQ(first.generator_steps(), FieldStreamSpacing(kFields));
    first.ran1();
    EXPECT_EQ(first.seed(), second_first);
  }
}

TEST(FieldSeedTest, NegatedSeedsGiveTheSameFields) {
  for (int32_t seed : {12345, 2147483646, 1, kModulus, 7}) {
    for (int32_t field = 1; field <= 5; ++field) {
      SCOPED_TRACE(testing::Message() << seed << " field " << field);
      const int32_t plus = FieldSeed(seed, field, 5);
      const int32_t minus = FieldSeed(-seed, field, 5);
      EXPECT_EQ(StateWordOfSeed(plus), StateWordOfSeed(minus));
      if (field > 1) {
        EXPECT_EQ(plus, minus);
      }
    }
  }
}

TEST(FieldSeedTest, AThousandFieldsHaveSeedsOfTheirOwn) {
  for (int32_t seed : {1, 0, 987654321, -kModulus}) {
    SCOPED_TRACE(seed);
    std::set<int32_t> streams;
    for (int32_t field = 1; field <= 1000; ++field) {
      const int32_t field_seed = FieldSeed(seed, field, 1000);
      if (field > 1) {
        EXPECT_GE(field_seed, 1);
        EXPECT_LE(field_seed, kModulus - 1);
      }
      // Field 1 by the state its table is seeded from.
      streams.insert(TableSeedOfStateWord(StateWordOfSeed(field_seed)));
    }
    EXPECT_EQ(streams.size(), 1000u);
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
                        {1, kModulus, "2147483647 well fields"},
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
  EXPECT_THROW(FieldStreamSpacing(0), std::invalid_argument);
}

}  // namespace
}  // namespace kestrune
