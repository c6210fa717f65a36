/*
 * Checks number_text against fixed cases and one broad property. Shortest decimals cover signs,
 * exponents, limits, infinities, NaN and the smallest subnormal. Fixed output must round the exact
 * binary value with ties to even. Significant digits may round up into the next power of ten, and
 * grouping must hold down to the most negative 64-bit integer. A pseudo-random sweep of float bit
 * patterns proves that every shortest text reads back to the same bits.
 */
#include "outputs/text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrune {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(ShortestDecimalTest, Examples) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.1f, "0.1"},
      {66.0f, "66"},
      {-5.21f, "-5.21"},
      {1e-5f, "1e-05"},
      {0.15240724f, "0.15240724"},
      {-0.0f, "-0"},
      {3.4028235e38f, "3.4028235e+38"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortestDecimal(c.value), c.text);
}

// Every text reads back to the same single, also through the JSON
// library's doubles (how the JSON output writes its numbers).
TEST(ShortestDecimalTest, ReadsBackToTheSameBits) {
  uint32_t bits = 12345u;
  for (int i = 0; i < 200000; ++i) {
    // Wraps modulo 2^32, so the 200,000 draws spread over all bit patterns. Those that are
    // infinite or NaN are skipped, since they have no digits to read back.
    bits = bits * 1664525u + 1013904223u;
    float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value)) continue;
    std::string text = ShortestDecimal(value);
    EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr)), bits)
        << text;
    // The text goes float to double, through the JSON writer, and back to float. This shows that
    // JSON's own double formatting loses none of the float's bits.
    nlohmann::json number = std::strtod(text.c_str(), nullptr);
    std::string dumped = number.dump();
    EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(dumped.c_str(), nullptr)),
              bits)
        << dumped;
  }
}

TEST(FormatTest, FixedRoundsTheExactBinaryValue) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.125, 2, "0.12"},  // exact tie: to even
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {0.35, 1, "0.3"},  // stored just below 0.35
      {-12.345, 2, "-12.35"},
      {-0.0, 1, "-0.0"},  // as the report writes it
      {1e20, 1, "100000000000000000000.0"},
      {kNaN, 2, "NaN"},
      {kInf, 2, "Inf"},
      {-kInf, 2, "-Inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(FormatTest, SignificantDigits) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // 99.96 with 2 digits has exponent 1, so 0 decimals round it up to "100", three digits. -0.00834
  // with 1 digit gets 3 decimals, giving "-0.008".
  const Case cases[] = {
      {0.000834, 2, "0.00083"}, {0.0011, 2, "0.0011"}, {1234, 2, "1200"},
      {12.5, 2, "12"},  // exact tie: to even
      {-0.00834, 1, "-0.008"},  {99.96, 2, "100"},     {0, 2, "0"},
      {kNaN, 2, "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSignificant(c.value, c.digits), c.text) << c.value;
  }
}

TEST(FormatTest, CountsHaveThousandsSeparators) {
  struct Case {
    int64_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {40000, "40,000"},
      {-1234567, "-1,234,567"},
      {-100, "-100"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCount(c.value), c.text);
}

}  // namespace
}  // namespace kestrune
