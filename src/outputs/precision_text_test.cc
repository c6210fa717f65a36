#include "outputs/precision_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrune {
namespace {

TEST(PrecisionSentenceTest, SaysHowWellP50IsKnown) {
  struct Case {
    int32_t realisations;
    std::optional<double> half_width;
    std::optional<int64_t> needed;
    double target;
    std::string sentence;
  };
  const Case cases[] = {
      {1000, 0.0008, 2560, 0.0005,
       "P50 is known to \u00b10.00080 (95 %); about 2,600 realisations "
       "would reach \u00b10.0005."},
      // The estimate is rounded up to two significant digits.
      {10000, 0.000834, 39713, 0.0005,
       "P50 is known to \u00b10.00083 (95 %); about 40,000 realisations "
       "would reach \u00b10.0005."},
      {1000, 0.0011, 1210, 0.001,
       "P50 is known to \u00b10.0011 (95 %); about 1,300 realisations would "
       "reach \u00b10.001."},
      {1000, 0.0004, 160, 0.001,
       "P50 is known to \u00b10.00040 (95 %); the 1,000 realisations of this "
       "run already reach \u00b10.001."},
      {1000, 0.0004, std::nullopt, 0.001,
       "P50 is known to \u00b10.00040 (95 %)."},
      {1, std::nullopt, std::nullopt, 0.001,
       "With 1 realisation P50 has no 95 % interval: there are too few "
       "realisations to bound it."},
      {2, std::nan(""), 5, 0.001,
       "With 2 realisations P50 has no 95 % interval: there are too few "
       "realisations to bound it."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        PrecisionSentence({c.realisations, c.half_width, c.target, c.needed}),
        c.sentence);
  }
}

// A run's precision figures with the P50 given; the other rates do not
// enter the line.
Precision WithP50(float value, std::optional<QuantileInterval> interval,
                  double target, std::optional<double> needed) {
  Precision precision;
  precision.rates.p50.value = value;
  precision.rates.p50.interval = interval;
  precision.precision = target;
  precision.realisations_needed = needed;
  return precision;
}

TEST(PrecisionLineTest, SampleP50AndTheSentenceInAscii) {
  // Half of 0.1149f - 0.1113f is 0.0018000007.
  const QuantileInterval interval{0.1113f, 0.1149f, {}};
  EXPECT_EQ(PrecisionLine(WithP50(0.1130f, interval, 0.001, 3180.6), 1000),
            "Sample P50 0.1130, 95 % interval 0.1113 to 0.1149. P50 is known "
            "to +/-0.0018 (95 %); about 3,200 realisations would reach "
            "+/-0.001.");
  EXPECT_EQ(PrecisionLine(WithP50(0.1130f, interval, 0.01, 32.4), 1000),
            "Sample P50 0.1130, 95 % interval 0.1113 to 0.1149. P50 is known "
            "to +/-0.0018 (95 %); the 1,000 realisations of this run already "
            "reach +/-0.01.");
  // The estimate is taken in whole realisations before it is compared.
  EXPECT_EQ(PrecisionLine(WithP50(0.1130f, interval, 0.001, 1000.5), 1000),
            "Sample P50 0.1130, 95 % interval 0.1113 to 0.1149. P50 is known "
            "to +/-0.0018 (95 %); the 1,000 realisations of this run already "
            "reach +/-0.001.");
  EXPECT_EQ(
      PrecisionLine(WithP50(0.1202f, std::nullopt, 0.001, std::nullopt), 1),
      "Sample P50 0.1202. With 1 realisation P50 has no 95 % interval: "
      "there are too few realisations to bound it.");
}

}  // namespace
}  // namespace kestrune
