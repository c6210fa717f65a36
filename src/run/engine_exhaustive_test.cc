// Runs of a million realisations of the example project on one, two and
// three threads: the same rates, cash flows and interval to the bit, and
// the seed-42 run ends where it always has, at the realisation that is not
// feasible.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "model/field_sizing.h"
#include "run/engine.h"
#include "run/example_run_testutil.h"
#include "run/outcomes.h"
#include "sampling/deviates.h"
#include "textio/channel.h"
#include "textio/io.h"

namespace kestrune {
namespace {

class Recorder : public RunEvents {
 public:
  void WrongArgument(int32_t ireal) override { events += "w" + Of(ireal); }
  void TooManyBisections(int32_t ireal) override { events += "p" + Of(ireal); }
  void NotFeasible(int32_t ireal) override { events += "n" + Of(ireal); }
  std::string events;

 private:
  static std::string Of(int32_t k) { return std::to_string(k) + " "; }
};

// What a run leaves, folded into one 64-bit digest (FNV-1a over the bits)
// so that runs of a million realisations compare without keeping them.
struct Digest {
  uint64_t irr = 14695981039346656037ull;
  uint64_t cfs = 14695981039346656037ull;
  uint32_t r1 = 0, r2 = 0;
  RunEnd end;
  std::string events;

  static void Fold(uint64_t& hash, uint32_t bits) {
    hash = (hash ^ bits) * 1099511628211ull;
  }
};

Digest RunMillion(int32_t seed, int threads) {
  constexpr int32_t kRealisations = 1000000;
  Project p = ExampleProject();
  p.nreal = kRealisations;
  DeviateStream stream(seed);
  WellField field = SizeWellField(p, stream);
  Outcomes outcomes(kRealisations);
  Recorder events;
  RunSettings settings;
  settings.threads = threads;
  Digest digest;
  digest.end = RunRealisations(p, field, stream, outcomes, events, settings);
  for (int32_t k = 1; k <= digest.end.completed; ++k) {
    Digest::Fold(digest.irr, std::bit_cast<uint32_t>(outcomes.irr(k)));
    for (int i = 1; i <= 60; ++i) {
      Digest::Fold(digest.cfs, std::bit_cast<uint32_t>(outcomes.cfs(i, k)));
    }
  }
  digest.r1 = std::bit_cast<uint32_t>(p.r1);
  digest.r2 = std::bit_cast<uint32_t>(p.r2);
  digest.events = events.events;
  return digest;
}

void ExpectSame(const Digest& a, const Digest& b) {
  EXPECT_EQ(a.irr, b.irr);
  EXPECT_EQ(a.cfs, b.cfs);
  EXPECT_EQ(a.r1, b.r1);
  EXPECT_EQ(a.r2, b.r2);
  EXPECT_EQ(a.end.completed, b.end.completed);
  EXPECT_EQ(a.end.feasible, b.end.feasible);
  EXPECT_EQ(a.end.stopped_at, b.end.stopped_at);
  EXPECT_EQ(a.end.nyear, b.end.nyear);
  EXPECT_EQ(a.events, b.events);
}

TEST(MillionRealisationsTest, SeedFortyTwoStopsWhereItAlwaysHas) {
  Digest one = RunMillion(-42, 1);
  EXPECT_FALSE(one.end.feasible);
  EXPECT_EQ(one.end.stopped_at, 853174);
  EXPECT_EQ(one.end.completed, 853173);
  EXPECT_EQ(one.events, "n853174 ");
  ExpectSame(one, RunMillion(-42, 2));
  ExpectSame(one, RunMillion(-42, 3));
}

TEST(MillionRealisationsTest, SeedOneRunsThemAll) {
  Digest one = RunMillion(-1, 1);
  EXPECT_TRUE(one.end.feasible);
  EXPECT_EQ(one.end.completed, 1000000);
  ExpectSame(one, RunMillion(-1, 2));
}

}  // namespace
}  // namespace kestrune
