#include "outputs/page/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace kestrune {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(ScaleTest, LinearMapsDomainOntoRange) {
  struct Case {
    LinearScale scale;
    double value;
    double pixel;
  };
  const Case cases[] = {
      {{0, 10, 100, 200}, 5, 150},
      {{0, 10, 100, 200}, -10, 0},  // outside the domain: extrapolated
      // A vertical axis runs from the bottom up.
      {{0, 1, 340, 56}, 0.5, 198},
      {{-80, 40, 340, 56}, 0, 340 - 80.0 / 120 * 284},
      // A domain of zero width, or one that is not a number, puts every
      // value in the middle of the range.
      {{3, 3, 0, 100}, 3, 50},
      {{3, 3, 0, 100}, 7, 50},
      {{kNaN, 1, 0, 100}, 0.5, 50},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(c.scale(c.value), c.pixel)
        << c.scale.d0 << ".." << c.scale.d1 << " at " << c.value;
  }
}

TEST(ScaleTest, LogMapsDecadesEvenly) {
  LogScale scale{100, 10000, 80, 880};
  EXPECT_DOUBLE_EQ(scale(100), 80);
  EXPECT_DOUBLE_EQ(scale(1000), 480);
  EXPECT_DOUBLE_EQ(scale(10000), 880);
  EXPECT_DOUBLE_EQ(scale(0), 80);  // no logarithm: the range's start
  EXPECT_DOUBLE_EQ(scale(-5), 80);
  EXPECT_DOUBLE_EQ((LogScale{500, 500, 0, 100}(500)), 50);
}

// Ticks over [lo, hi] with at most max_ticks, and what they should be.
struct TickCase {
  double lo, hi;
  int max_ticks;
  std::vector<std::string> labels;
};

std::vector<std::string> AllLabels(const Ticks& ticks) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < ticks.values.size(); ++i) {
    labels.push_back(ticks.Label(i));
  }
  return labels;
}

TEST(NiceTicksTest, StepsOfOneTwoOrFiveCoverTheRange) {
  const TickCase cases[] = {
      // The histogram of the worked example: classes from 0.05 to 0.25.
      {0.05, 0.25, 10, {"0.05", "0.10", "0.15", "0.20", "0.25"}},
      // A cash-flow axis: -72.3 .. 35.1 in steps of 20, widened outward.
      {-72.3, 35.1, 8, {"-80", "-60", "-40", "-20", "0", "20", "40"}},
      // Ends given in reverse; zero is "0.0", never "-0.0".
      {1, -1, 5, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
      // Exceedance probability.
      {0, 1, 6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      // Counts up to 158.
      {0, 158, 6, {"0", "50", "100", "150", "200"}},
      // A range of one ten-millionth: eight decimals, ends still apart.
      {0.1234567, 0.1234568, 5, {"0.12345670", "0.12345675", "0.12345680"}},
      // A range across 0 with room for two ticks gets three.
      {-0.5, 0.437, 2, {"-0.5", "0.0", "0.5"}},
      // Single-precision ends a part in 10^8 beyond 0.05 and 0.25.
      {0.05f, 0.25000000372529f, 10, {"0.05", "0.10", "0.15", "0.20", "0.25"}},
      // Ends within one step of each other in a large magnitude.
      {1000001, 1000003, 4, {"1000001", "1000002", "1000003"}},
  };
  for (const TickCase& c : cases) {
    EXPECT_EQ(AllLabels(NiceTicks(c.lo, c.hi, c.max_ticks)), c.labels)
        << c.lo << ".." << c.hi;
  }
}

TEST(NiceTicksTest, DegenerateRangesAreWidenedAroundTheValue) {
  const TickCase cases[] = {
      // All rates equal: widened by a tenth of 0.12 on each side.
      {0.12, 0.12, 6, {"0.10", "0.11", "0.12", "0.13", "0.14"}},
      {0, 0, 5, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
      {-5, -5, 4, {"-5.5", "-5.0", "-4.5"}},
      // Narrower than double precision can tell apart at this magnitude.
      {1e6,
       1e6 + 1e-9,
       5,
       {"900000", "950000", "1000000", "1050000", "1100000"}},
  };
  for (const TickCase& c : cases) {
    Ticks ticks = NiceTicks(c.lo, c.hi, c.max_ticks);
    // The value lies strictly inside the widened axis.
    EXPECT_EQ(AllLabels(ticks), c.labels) << c.lo;
    ASSERT_FALSE(ticks.values.empty());
    EXPECT_LT(ticks.values.front(), c.lo);
    EXPECT_GT(ticks.values.back(), c.hi);
  }
}

TEST(NiceTicksTest, PropertiesHoldOverManyRanges) {
  // Ranges from a millionth to a million wide, anywhere: the ticks ascend,
  // enclose the range, respect the count and read differently.
  for (double scale : {1e-6, 1e-3, 0.05, 1.0, 37.0, 1e6}) {
    for (double offset : {-3.3, -0.5, 0.0, 0.123, 7.0}) {
      for (int max_ticks : {3, 5, 8, 12}) {
        double lo = offset * scale, hi = lo + scale * 0.937;
        Ticks ticks = NiceTicks(lo, hi, max_ticks);
        SCOPED_TRACE(std::to_string(lo) + ".." + std::to_string(hi) + " in " +
                     std::to_string(max_ticks));
        ASSERT_GE(ticks.values.size(), 2u);
        EXPECT_LE(ticks.values.size(), static_cast<size_t>(max_ticks));
        EXPECT_LE(ticks.values.front(), lo + ticks.step * 1e-6);
        EXPECT_GE(ticks.values.back(), hi - ticks.step * 1e-6);
        std::vector<std::string> labels = AllLabels(ticks);
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(),
                  labels.size());
        for (size_t i = 1; i < ticks.values.size(); ++i) {
          EXPECT_NEAR(ticks.values[i] - ticks.values[i - 1], ticks.step,
                      ticks.step * 1e-6);
        }
        for (const std::string& label : labels) {
          // A minus sign only before a digit other than 0: no "-0.00".
          if (label[0] == '-') {
            EXPECT_NE(label.find_first_of("123456789"), std::string::npos)
                << label;
          }
        }
      }
    }
  }
}

TEST(NiceTicksTest, BoundsThatAreNotFiniteGiveNoTicks) {
  EXPECT_TRUE(NiceTicks(kNaN, 1, 5).values.empty());
  EXPECT_TRUE(NiceTicks(0, kInf, 5).values.empty());
  EXPECT_TRUE(NiceTicks(-kInf, kInf, 5).values.empty());
}

TEST(WholeTicksTest, CountsAndYearsGetWholeNumbersOnly) {
  const TickCase cases[] = {
      // A step of 0.5 would fit: every whole number instead.
      {0, 2, 6, {"0", "1", "2"}},
      {0, 1, 6, {"0", "1"}},
      {1, 35, 12, {"0", "5", "10", "15", "20", "25", "30", "35"}},
      {0, 158, 6, {"0", "50", "100", "150", "200"}},
  };
  for (const TickCase& c : cases) {
    EXPECT_EQ(WholeTicks(c.lo, c.hi, c.max_ticks).Labels(), c.labels)
        << c.lo << ".." << c.hi;
  }
  // Positions follow the scale, in the order of the values.
  EXPECT_EQ(WholeTicks(0, 2, 6).Positions(LinearScale{0, 2, 340, 40}),
            (std::vector<double>{340, 190, 40}));
}

TEST(LogTicksTest, PowersOfTenThenOneTwoFive) {
  const TickCase cases[] = {
      {100, 1000, 0, {"100", "200", "500", "1000"}},
      {100, 1e6, 0, {"100", "1000", "10000", "100000", "1000000"}},
      {0.05, 2, 0, {"0.05", "0.10", "0.20", "0.50", "1.00", "2.00"}},
      // Inside one stretch between 1-2-5 values: the ends.
      {150, 180, 0, {"150", "180"}},
      {300, 300, 0, {"300"}},
  };
  for (const TickCase& c : cases) {
    EXPECT_EQ(AllLabels(LogTicks(c.lo, c.hi)), c.labels) << c.lo;
  }
  EXPECT_TRUE(LogTicks(0, 10).values.empty());
  EXPECT_TRUE(LogTicks(-1, 10).values.empty());
  EXPECT_TRUE(LogTicks(1, kInf).values.empty());
}

TEST(FormatTest, CoordinatesAreShortAndAlwaysFinite) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12.5, "12.5"}, {12.0, "12"},     {1.0 / 3, "0.33"}, {478.449, "478.45"},
      {-0.001, "0"},  {-7.25, "-7.25"}, {kNaN, "0"},       {kInf, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatCoord(c.value), c.text);
}

TEST(EscapeTextTest, MarkupCharactersAndInvalidBytes) {
  const std::string kFFFD = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"runs/Project01.dat", "runs/Project01.dat"},
      // Valid UTF-8 passes: ±, …, a four-byte character.
      {"\xC2\xB1"
       "0.5 \xE2\x80\xA6 \xF0\x9F\x94\xA5",
       "\xC2\xB1"
       "0.5 \xE2\x80\xA6 \xF0\x9F\x94\xA5"},
      // The code page 437 plus-minus byte alone is not UTF-8.
      {"1 \xF1 2", "1 " + kFFFD + " 2"},
      {"tab\tline\nend\r", "tab\tline\nend\r"},
      {std::string("nul\0bell\x07", 9) + "del\x7F",
       "nul" + kFFFD + "bell" + kFFFD + "del" + kFFFD},
      // Overlong form of '/', a surrogate, beyond U+10FFFF, cut short.
      {"\xC0\xAF", kFFFD + kFFFD},
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
      {"ab\xE2\x82", "ab" + kFFFD + kFFFD},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeText(c.text), c.escaped);
}

TEST(TextLayoutTest, WidthCountsCharactersNotBytes) {
  EXPECT_DOUBLE_EQ(ApproxTextWidth("abc", 10), 18);
  EXPECT_DOUBLE_EQ(ApproxTextWidth("\xC2\xB1"
                                   "1",
                                   10),
                   12);
  EXPECT_DOUBLE_EQ(ApproxTextWidth("", 10), 0);
}

TEST(TextLayoutTest, StaggeredLabelsNeverShareARowWhereTheyOverlap) {
  struct Case {
    std::vector<double> centres;
    std::vector<double> widths;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {{100, 300, 500}, {50, 50, 50}, {0, 0, 0}},
      {{100, 120, 140}, {50, 50, 50}, {0, 1, 2}},
      {{100, 120, 200}, {50, 50, 50}, {0, 1, 0}},
      // Placed in order of position, not of the arguments.
      {{300, 100, 120}, {50, 50, 50}, {0, 0, 1}},
      // 10 pixels of gap are kept: 125 + 10 > 133 - 25 ... 158 - 25.
      {{100, 159}, {50, 50}, {0, 1}},
      {{100, 160}, {50, 50}, {0, 0}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StaggerRows(c.centres, c.widths, 10), c.rows);
  }
}

// At 10 pixels a character is estimated 6 pixels wide.
TEST(TextLayoutTest, FitTextCutsWholeCharactersBeforeAnEllipsis) {
  struct Case {
    std::string text;
    double room;
    std::string fitted;
  };
  const Case cases[] = {
      {"abcdef", 36, "abcdef"},
      {"abcdefg", 36, "abcde\u2026"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", 24, "\u00e9\u00e9\u00e9\u2026"},
      {"abc", 3, "\u2026"},  // not even the ellipsis fits
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitText(c.text, c.room, 10), c.fitted) << c.text;
  }
}

TEST(TextLayoutTest, WrapTextBreaksAtBlanksWithinTheLines) {
  struct Case {
    std::string text;
    size_t max_lines;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // 48 pixels hold 8 characters; the last line takes the rest.
      {"one two three four", 2, {"one two", "three f\u2026"}},
      {"one two three four", 3, {"one two", "three", "four"}},
      {"one two three four", 1, {"one two\u2026"}},
      {"one two", 0, {"one two"}},
      {"averyveryverylongword x", 3, {"averyve\u2026", "x"}},
      {"", 2, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, 48, 10, c.max_lines), c.lines)
        << c.text << " in " << c.max_lines;
  }
}

TEST(SvgTest, ElementsEscapeTextAndWriteCoordinates) {
  Svg svg("chart-x", 960, 400.5, "Cash & flow");
  EXPECT_EQ(svg.width(), 960);
  svg.Line(1, 2.005, -0.001, kNaN, "grid");
  svg.Rect(10, 20, -5, 7.5, "bar");
  svg.Path(PathBuilder(), "band");  // an empty path draws nothing
  svg.Circle(3, 4, 3.5, "dot");
  svg.Text(80, 198, "<P50>", "label");
  svg.Text(30, 200, "rate", "axis-title", "start", -90);
  svg.HatchPattern("h", "hatch-line", 45, 8);
  EXPECT_EQ(svg.Finish(),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" "
            "id=\"chart-x\" viewBox=\"0 0 960 400.5\" width=\"960\" "
            "height=\"400.5\" role=\"img\" "
            "aria-labelledby=\"chart-x-title\">\n"
            "<title id=\"chart-x-title\">Cash &amp; flow</title>\n"
            "<line class=\"grid\" x1=\"1\" y1=\"2\" x2=\"0\" y2=\"0\"/>\n"
            "<rect class=\"bar\" x=\"10\" y=\"20\" width=\"0\" "
            "height=\"7.5\"/>\n"
            "<circle class=\"dot\" cx=\"3\" cy=\"4\" r=\"3.5\"/>\n"
            "<text class=\"label\" x=\"80\" y=\"198\" "
            "text-anchor=\"middle\">&lt;P50&gt;</text>\n"
            "<text class=\"axis-title\" x=\"30\" y=\"200\" "
            "transform=\"rotate(-90 30 200)\">rate</text>\n"
            "<defs><pattern id=\"h\" patternUnits=\"userSpaceOnUse\" "
            "width=\"8\" height=\"8\" patternTransform=\"rotate(45)\">"
            "<line class=\"hatch-line\" x1=\"0\" y1=\"0\" x2=\"0\" "
            "y2=\"8\"/></pattern></defs>\n"
            "</svg>\n");
}

TEST(PathBuilderTest, AbsoluteMovesLinesAndClose) {
  PathBuilder path;
  EXPECT_TRUE(path.empty());
  path.Close();  // nothing to close
  EXPECT_EQ(path.str(), "");
  path.MoveTo(1, 2);
  path.LineTo(3.456, 4);
  path.LineTo(kNaN, -0.001);
  path.Close();
  EXPECT_EQ(path.str(), "M1 2 L3.46 4 L0 0 Z");
}

}  // namespace
}  // namespace kestrune
