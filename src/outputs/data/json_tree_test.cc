#include "outputs/data/json_tree.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

TEST(JsonNumberTextTest, ShortestDigitsInTheLibrarysLayout) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {66.0, "66.0"},
      {0.1, "0.1"},
      {-5.21, "-5.21"},
      // The library's own writer gives 16.311693000000002 for this double.
      {16.311693, "16.311693"},
      {0.13205567, "0.13205567"},
      {1e-5, "1e-05"},
      {0.0001, "0.0001"},
      {-0.00012, "-0.00012"},
      {123456.5, "123456.5"},
      {1e14, "100000000000000.0"},
      {123456789012345.0, "123456789012345.0"},
      {1e15, "1e+15"},
      {1.5e16, "1.5e+16"},
      {2.5e-300, "2.5e-300"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonNumberText(c.value), c.text);
}

// Where the library's digits are already the shortest and closest, the
// text is the library's to the byte; elsewhere it is no longer (shorter,
// or as long with the correctly rounded last digit) and reads back the
// same.
TEST(JsonNumberTextTest, AgreesWithTheLibraryButForItsExtraDigits) {
  uint64_t bits = 987654321u;
  int shorter = 0;
  for (int i = 0; i < 300000; ++i) {
    bits = bits * 6364136223846793005u + 1442695040888963407u;
    // Values of every magnitude, and ones near those of the data files.
    double value = i % 2 == 0 ? std::bit_cast<double>(bits)
                              : static_cast<double>(bits >> 11) * 1e-14;
    if (!std::isfinite(value)) continue;
    std::string ours = JsonNumberText(value);
    std::string library = nlohmann::json(value).dump();
    EXPECT_EQ(std::strtod(ours.c_str(), nullptr), value) << ours;
    if (ours != library) {
      EXPECT_LE(ours.size(), library.size()) << ours << " " << library;
      EXPECT_EQ(std::strtod(library.c_str(), nullptr), value) << library;
      shorter += ours.size() < library.size();
    }
  }
  // The library's writer is not always shortest; this one is.
  EXPECT_GT(shorter, 0);
}

// A single-precision result is kept as the double nearest to its shortest
// decimal, and written as that same decimal.
TEST(JsonNumberTextTest, ASinglesValueIsWrittenAsTheSinglesShortestDecimal) {
  uint32_t bits = 12345u;
  for (int i = 0; i < 1000000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float value = std::bit_cast<float>(bits);
    if (!std::isfinite(value) || value == 0) continue;
    std::string single = ShortestDecimal(value);
    std::string written = JsonNumberText(std::strtod(single.c_str(), nullptr));
    ASSERT_EQ(std::bit_cast<uint32_t>(std::strtof(written.c_str(), nullptr)),
              bits)
        << written;
    // The same significant digits, whatever the layout.
    auto digits = [](const std::string& text) {
      std::string d;
      for (char ch : text.substr(0, text.find('e'))) {
        if (ch >= '0' && ch <= '9') d += ch;
      }
      d.erase(0, d.find_first_not_of('0'));
      d.erase(d.find_last_not_of('0') + 1);
      return d;
    };
    ASSERT_EQ(digits(written), digits(single)) << written << " " << single;
  }
}

TEST(JsonStringTextTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  EXPECT_EQ(JsonStringText("M\xC3\xBCller/P.dat"), "\"M\xC3\xBCller/P.dat\"");
  EXPECT_EQ(JsonStringText("M\xFCller/P.dat"), "\"M\xEF\xBF\xBDller/P.dat\"");
  // A sequence cut short, and a byte that never starts one.
  EXPECT_EQ(JsonStringText("a\xE2\x82"), "\"a\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonStringText("\x80"), "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(JsonStringText("say \"hi\"\n\\"), "\"say \\\"hi\\\"\\n\\\\\"");
}

}  // namespace
}  // namespace kestrune
