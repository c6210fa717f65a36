/*
 * Checks, by exact text, the sentence PrecisionSentence builds from a P50Precision and the one
 * FieldsSentence builds from a field count. Words fills a P50Precision from positional arguments,
 * and the tests over fields set the field counts afterwards. The cases cover these situations: a
 * count of realisations that would reach the target, a target this run already reaches, no count
 * at all, a run too small for an interval, a study over fields, and the solver's resolution acting
 * as a floor.
 */
#include "outputs/text/precision_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrune {
namespace {

// The field members are not touched here, so they keep whatever value P50Precision starts them
// with.
P50Precision Words(int64_t realisations, std::optional<double> half_width,
                   double target, std::optional<int64_t> needed,
                   double resolution = 0, bool beyond = false) {
  P50Precision p;
  p.realisations = realisations;
  p.half_width = half_width;
  p.target = target;
  p.realisations_needed = needed;
  p.resolution = resolution;
  p.beyond_resolution = beyond;
  return p;
}

TEST(PrecisionSentenceTest, SaysHowWellP50IsKnown) {
  struct Case {
    int32_t realisations;
    std::optional<double> half_width;
    std::optional<int64_t> needed;
    double target;
    std::string sentence;
  };
  // Each Case lists needed before target, while Words takes target first; the loop passes them in
  // Words' order. Worked: 2560 needed rounds up to "2,600" and 1210 to "1,300", not to the nearest
  // value. 160 needed against 1000 realisations gives "already reach". A NaN half-width reads like
  // an absent one even when a count is needed, and a single realisation takes the singular.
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
    EXPECT_EQ(PrecisionSentence(
                  Words(c.realisations, c.half_width, c.target, c.needed)),
              c.sentence);
  }
}

// Over several well fields the estimate counts fields, each of the
// study's realisations per field, and the intervals include the
// variation between fields.
TEST(PrecisionSentenceTest, OverFieldsTheEstimateCountsFields) {
  // Over 20 fields, 40000 realisations are spoken of as 2,000 per field. The sentence follows
  // fields_needed even though realisations_needed is empty, and 1234 fields rounds up to "1,300".
  P50Precision p = Words(40000, 0.0021, 0.001, std::nullopt, 0.0001);
  p.fields = 20;
  p.fields_needed = 89;
  EXPECT_EQ(PrecisionSentence(p),
            "P50 is known to \u00b10.0021 (95 %); about 89 well fields of "
            "2,000 realisations would reach \u00b10.001.");
  p.fields_needed = 12;
  EXPECT_EQ(PrecisionSentence(p),
            "P50 is known to \u00b10.0021 (95 %); the 20 well fields of this "
            "study already reach \u00b10.001.");
  p.fields_needed = 1234;
  EXPECT_EQ(PrecisionSentence(p),
            "P50 is known to \u00b10.0021 (95 %); about 1,300 well fields of "
            "2,000 realisations would reach \u00b10.001.");
  EXPECT_EQ(FieldsSentence(1), kOneFieldSentence);
  EXPECT_EQ(FieldsSentence(20),
            "The intervals treat the 20 well fields as independent clusters: "
            "they include the variation between well fields.");
}

// The rates are found to the solver's accuracy: no half-width is stated
// below it, and no number of realisations reaches a target below it.
TEST(PrecisionSentenceTest, TheSolversAccuracyIsAFloor) {
  // A half-width equal to the resolution, 0.0001, adds the clause on the rates' own resolution. In
  // the second case, the set beyond_resolution flag replaces the count with "no number of
  // realisations reaches".
  P50Precision at_floor = Words(1000000, 0.0001, 0.001, 4000, 0.0001);
  EXPECT_EQ(PrecisionSentence(at_floor),
            "P50 is known to \u00b10.00010 (95 %), the rates' own "
            "resolution: the solver finds each rate of return to that "
            "accuracy; the 1,000,000 realisations of this run already reach "
            "\u00b10.001.");
  P50Precision beyond =
      Words(1000, 0.0018, 0.00001, std::nullopt, 0.0001, true);
  EXPECT_EQ(PrecisionSentence(beyond),
            "P50 is known to \u00b10.0018 (95 %); no number of realisations "
            "reaches \u00b10.00001, finer than the solver's accuracy of "
            "0.0001 (the project file's last record).");
}

}  // namespace
}  // namespace kestrune
