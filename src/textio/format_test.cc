#include "textio/format.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kestrune {
namespace {

TEST(FormatTest, FixedFields) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int w, d;
    const char* want;
  } cases[] = {
      {0.25f, 7, 1, "    0.2"},      // exact tie: even digit
      {0.75f, 7, 1, "    0.8"},      //
      {0.35f, 7, 1, "    0.3"},      // stored just below 0.35
      {0.96f, 7, 1, "    1.0"},      //
      {9.96f, 7, 1, "   10.0"},      //
      {0.0f, 7, 1, "    0.0"},       //
      {-0.0f, 7, 1, "   -0.0"},      // the sign bit shows
      {-0.04f, 7, 1, "   -0.0"},     //
      {150.25f, 7, 1, "  150.2"},    //
      {-12.345f, 8, 2, "  -12.35"},  // stored above the tie
      {0.125f, 8, 2, "    0.12"},    //
      {0.375f, 8, 2, "    0.38"},    //
      {0.5f, 4, 3, ".500"},          // L = w + 1: leading 0 dropped
      {-0.5f, 5, 3, "-.500"},        //
      {-0.0001f, 4, 3, ".000"},      // L = w + 2: "-0" dropped
      {-0.0001f, 5, 3, "-.000"},     //
      {-0.5f, 4, 3, "****"},         //
      {99999.95f, 7, 1, "*******"},  // rounds to 100000.0
      {12345.6f, 7, 1, "12345.6"},   //
      {123456.0f, 7, 1, "*******"},  //
      {5.0f, 4, 0, "  5."},          //
      {inf, 8, 2, "    +Inf"},       //
      {-inf, 8, 2, "    -Inf"},      //
      {inf, 3, 1, "Inf"},            //
      {-inf, 3, 1, "***"},           //
      {std::numeric_limits<float>::quiet_NaN(), 8, 2, "     NaN"},
      {std::numeric_limits<float>::quiet_NaN(), 2, 1, "**"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(FixedField(c.value, c.w, c.d), c.want);
  }
}

TEST(FormatTest, IntegerFields) {
  struct Case {
    int32_t value;
    int w;
    const char* want;
  } cases[] = {
      {7, 3, "  7"}, {-5, 3, " -5"},         {-99, 3, "-99"},
      {0, 3, "  0"}, {1000, 3, "***"},       {-100, 3, "***"},
      {60, 2, "60"}, {1000000, 6, "******"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerField(c.value, c.w), c.want);
  }
}

TEST(FormatTest, TheReportRecords) {
  using R = std::vector<std::string>;
  EXPECT_EQ(FormatRecords(
                R"((I3," production wells ",F7.1," MW ",F7.1," t/h brine"))",
                {12, 55.5f, 150.25f}),
            R{" 12 production wells    55.5 MW   150.2 t/h brine"});
  EXPECT_EQ(FormatRecords(R"((I3," reinjection wells for ",F7.1," t/h brine"))",
                          {4, 612.7f}),
            R{"  4 reinjection wells for   612.7 t/h brine"});
  EXPECT_EQ(FormatRecords("(I2 F8.2 A3 F8.2)",
                          {5, -12.345f, std::string_view(" \xF1 "), 3.1f}),
            R{" 5  -12.35 \xF1     3.10"});
  EXPECT_EQ(FormatRecords("(I2 F8.2 A5 F8.2)",
                          {12, 45.6f, std::string_view(" +/- "), 7.89f}),
            R{"12   45.60 +/-     7.89"});
  const std::string bar = std::string(7, '*') + std::string(51, ' ');
  EXPECT_EQ(FormatRecords(R"((F7.3,I6,F7.3," ",A58))",
                          {0.125f, 37, 0.85f, std::string_view(bar)}),
            R{"  0.125    37  0.850 " + bar});
  EXPECT_EQ(FormatRecords("(3F8.3)", {0.0812f, 0.1234f, 0.2f}),
            R{"   0.081   0.123   0.200"});
}

TEST(FormatTest, FormatSyntax) {
  using R = std::vector<std::string>;
  // Literals in apostrophes with a doubled quote, lower-case descriptors,
  // text fields narrower and wider than their text, A without a width.
  EXPECT_EQ(FormatRecords("('it''s',i2,a4,A2, a)",
                          {3, std::string_view("ab"), std::string_view("xyz"),
                           std::string_view("free")}),
            R{"it's 3  abxyfree"});
  // Values beyond the last descriptor start the format again on a new
  // record; literals after the last value still end the record.
  EXPECT_EQ(FormatRecords(R"((I2,"|"))", {1, 2}), (R{" 1|", " 2|"}));
}

}  // namespace
}  // namespace kestrune
