#include "sampling/dry_holes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "sampling/deviates.h"

namespace kestrune {
namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

TEST(DryHolesTest, ThresholdGivesTheChanceOfSuccess) {
  for (double p : {0.05, 0.6, 0.66, 0.8, 0.999}) {
    WellSuccess success(p);
    EXPECT_TRUE(success.takes_trial());
    EXPECT_NEAR(Phi(success.threshold()), p, 1e-15) << p;
  }
  WellSuccess certain(1.0);
  EXPECT_FALSE(certain.takes_trial());
  EXPECT_TRUE(certain.Productive(40.0f));
  EXPECT_FALSE(WellSuccess().takes_trial());
  EXPECT_EQ(certain.PositionsPerWell(2), 2);
  EXPECT_EQ(WellSuccess(0.7).PositionsPerWell(2), 3);
  // A deviate that is not a number makes a dry hole.
  EXPECT_FALSE(WellSuccess(0.7).Productive(std::nanf("")));
}

TEST(DryHolesTest, ChanceOutsideZeroToOneIsRefusedNamingIt) {
  const double bad[] = {0.0, -0.2, 1.5, std::nan("")};
  const char* said[] = {"got 0", "got -0.2", "got 1.5", "got nan"};
  for (size_t k = 0; k < std::size(bad); ++k) {
    try {
      WellSuccess success(bad[k]);
      ADD_FAILURE() << "accepted " << bad[k];
    } catch (const std::invalid_argument& e) {
      std::string text = e.what();
      EXPECT_NE(text.find("must be above 0 and at most 1"), std::string::npos);
      EXPECT_NE(text.find(said[k]), std::string::npos) << text;
    }
  }
}

// Hands out 0.1, 0.2, 0.3, ... so each deviate shows its position.
class CountingSource final : public NormalSource {
 public:
  float gasdev() override { return static_cast<float>(++taken_) / 10; }
  int taken() const { return taken_; }

 private:
  int taken_ = 0;
};

TEST(DryHolesTest, AWellTakesItsTrialThenItsOwnDeviatesProductiveOrDry) {
  // Threshold 0.25: the first trial (0.1) is productive, the second (0.4)
  // dry; the dry well still takes its own two deviates.
  WellSuccess success(Phi(0.25));
  CountingSource source;
  std::array<float, 2> own{};
  EXPECT_TRUE(DrillWell(source, success, std::span<float>(own)));
  EXPECT_EQ(own[0], 0.2f);
  EXPECT_EQ(own[1], 0.3f);
  EXPECT_FALSE(DrillWell(source, success, std::span<float>(own)));
  EXPECT_EQ(own[0], 0.5f);
  EXPECT_EQ(own[1], 0.6f);
  EXPECT_EQ(source.taken(), 6);
  // Every well productive: no trial, the stream as ever.
  CountingSource plain;
  EXPECT_TRUE(DrillWell(plain, WellSuccess(1.0), std::span<float>(own)));
  EXPECT_EQ(own[0], 0.1f);
  EXPECT_EQ(plain.taken(), 2);
}

TEST(DryHolesTest, AWellProductiveAtOneChanceIsProductiveAtEveryHigherOne) {
  DeviateStream stream(-31);
  const WellSuccess chances[] = {WellSuccess(0.3), WellSuccess(0.6),
                                 WellSuccess(0.8), WellSuccess(1.0)};
  for (int k = 0; k < 50000; ++k) {
    float z = stream.gasdev();
    for (size_t c = 0; c + 1 < std::size(chances); ++c) {
      if (chances[c].Productive(z)) {
        ASSERT_TRUE(chances[c + 1].Productive(z)) << z;
      }
    }
  }
}

TEST(DryHolesTest, NegativeBinomialFiguresByHand) {
  EXPECT_EQ(ExpectedWellsDrilled(10, 1.0), 10.0);
  EXPECT_DOUBLE_EQ(ExpectedWellsDrilled(12, 0.6), 20.0);
  EXPECT_DOUBLE_EQ(WellsDrilledVariance(12, 0.6), 12 * 0.4 / 0.36);
  EXPECT_EQ(WellsDrilledVariance(12, 1.0), 0.0);
  // Two productive wells at p = 1/2: P(wells > 3) = 1 - P(2) - P(3) =
  // 1 - 1/4 - 2/8 = 1/2.
  EXPECT_NEAR(ChanceOfMoreWellsThan(2, 0.5, 3), 0.5, 1e-15);
  // P(wells > 2) = 1 - 1/4.
  EXPECT_NEAR(ChanceOfMoreWellsThan(2, 0.5, 2), 0.75, 1e-15);
  EXPECT_EQ(ChanceOfMoreWellsThan(2, 0.5, 1), 1.0);
  EXPECT_EQ(ChanceOfMoreWellsThan(5, 1.0, 5), 0.0);
  // One productive well at p: the wells are geometric, P(> L) = (1-p)^L.
  EXPECT_NEAR(ChanceOfMoreWellsThan(1, 0.7, 4), std::pow(0.3, 4), 1e-15);
}

// A field whose every productive well gives the same output: drilled with
// the production wells' two deviates each until the output reaches the
// target, so n = ceil(target / output) productive wells are needed.
struct Drilled {
  int32_t wells = 0;
  int32_t dry = 0;
};
Drilled DrillFixedOutputField(NormalSource& source, const WellSuccess& success,
                              int32_t needed) {
  Drilled d;
  int32_t productive = 0;
  std::array<float, 2> own{};
  while (productive < needed) {
    ++d.wells;
    if (DrillWell(source, success, std::span<float>(own))) {
      ++productive;
    } else {
      ++d.dry;
    }
  }
  return d;
}

TEST(DryHolesTest, MeanWellsDrilledAgreesWithTheNegativeBinomial) {
  // 20000 fields of one stream, each needing 10 productive wells (say 66 MW
  // of 6.6 MW wells). For p = 0.8 and 0.6, the mean of the wells drilled
  // lies within 3.48 standard errors of n / p, and the share of fields
  // without a dry hole within 3.48 standard errors of p^n: four checks,
  // each failing by chance with probability 2.5e-4 (two-sided normal
  // tail; the means of 20000 counts are normal to well within that), so at
  // most once in a thousand runs together for a random seed. The seed is
  // fixed. With p = 1 every field drills exactly its 10 wells.
  const int32_t needed = 10;
  const int fields = 20000;
  const double z = 3.48;
  for (double p : {1.0, 0.8, 0.6}) {
    SCOPED_TRACE(p);
    DeviateStream stream(-4242);
    WellSuccess success(p);
    double sum = 0;
    int none_dry = 0;
    for (int f = 0; f < fields; ++f) {
      Drilled d = DrillFixedOutputField(stream, success, needed);
      ASSERT_EQ(d.wells, needed + d.dry);
      sum += d.wells;
      none_dry += d.dry == 0;
    }
    const double mean = sum / fields;
    const double expected = ExpectedWellsDrilled(needed, p);
    const double error = std::sqrt(WellsDrilledVariance(needed, p) / fields);
    if (p == 1) {
      EXPECT_EQ(mean, needed);
      EXPECT_EQ(none_dry, fields);
      continue;
    }
    EXPECT_NEAR(mean, expected, z * error);
    const double clean = std::pow(p, needed);
    EXPECT_NEAR(static_cast<double>(none_dry) / fields, clean,
                z * std::sqrt(clean * (1 - clean) / fields));
  }
}

}  // namespace
}  // namespace kestrune
