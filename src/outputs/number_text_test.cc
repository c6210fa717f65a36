/*
 * Checks ShortestDecimal(float) against fixed examples, including signed zero, the largest finite
 * single, both infinities, NaN and the smallest subnormal. It then runs a pseudorandom sweep of
 * bit patterns, checking that each text reads back to the same bits both directly and through a
 * double held and dumped by the JSON library.
 */
#include "outputs/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrune {
namespace {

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
  // A fixed seed for a linear congruential step, so the same 200000 bit patterns are tried on
  // every run.
  uint32_t bits = 12345u;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float value = std::bit_cast<float>(bits);
    // Infinity and NaN patterns are skipped, since their texts ("inf", "nan") cannot carry the
    // exact bits back, such as a NaN payload.
    if (!std::isfinite(value)) continue;
    std::string text = ShortestDecimal(value);
    EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr)), bits)
        << text;
    // Parsed as a double, as the JSON output keeps its numbers; the library's own dump of that
    // double must still read back as the same single.
    nlohmann::json number = std::strtod(text.c_str(), nullptr);
    std::string dumped = number.dump();
    EXPECT_EQ(std::bit_cast<uint32_t>(std::strtof(dumped.c_str(), nullptr)),
              bits)
        << dumped;
  }
}

}  // namespace
}  // namespace kestrune
