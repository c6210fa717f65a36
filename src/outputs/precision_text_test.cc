/*
 * Checks PrecisionSentence case by case: each form of the sentence, from a half-width with a
 * needed count through to no interval, and the solver's accuracy acting as a floor on both the
 * stated half-width and the target.
 */
#include "outputs/precision_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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
  // Counts are rounded up, 2,560 to 2,600 and 1,210 to 1,300. A count of 160 against 1,000
  // realisations gives "already reach", and with no count the sentence ends after the half-width.
  // A NaN half-width gives the no-interval sentence even though a count of 5 is set.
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
    // The braces fill P50Precision in the order realisations, half-width, target, needed count,
    // which is not the order of the Case fields.
    EXPECT_EQ(
        PrecisionSentence({c.realisations, c.half_width, c.target, c.needed}),
        c.sentence);
  }
}

// The rates are found to the solver's accuracy: no half-width is stated
// below it, and no number of realisations reaches a target below it.
TEST(PrecisionSentenceTest, TheSolversAccuracyIsAFloor) {
  // The half-width of 0.0001 equals the resolution of 0.0001, so the resolution clause appears.
  // The 4,000 realisations needed are within the 1,000,000 run, so the run already reaches the
  // target.
  P50Precision at_floor{1000000, 0.0001, 0.001, 4000, 0.0001, false};
  EXPECT_EQ(PrecisionSentence(at_floor),
            "P50 is known to \u00b10.00010 (95 %), the rates' own "
            "resolution: the solver finds each rate of return to that "
            "accuracy; the 1,000,000 realisations of this run already reach "
            "\u00b10.001.");
  // beyond_resolution is set, so the sentence names the solver's accuracy instead of a count, and
  // Shortest writes the target as 0.00001.
  P50Precision beyond{1000, 0.0018, 0.00001, std::nullopt, 0.0001, true};
  EXPECT_EQ(PrecisionSentence(beyond),
            "P50 is known to \u00b10.0018 (95 %); no number of realisations "
            "reaches \u00b10.00001, finer than the solver's accuracy of "
            "0.0001 (the project file's last record).");
}

}  // namespace
}  // namespace kestrune
