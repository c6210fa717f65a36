/*
 * Tests the tornado chart through both of its entry points: the PageData wrapper and a
 * TornadoFigure built by hand. The sensitivity rows are made with Median, whose interval lies 0.01
 * either side of each P50. This lets the axis ends, and so the pixel positions of the bars and
 * whiskers, be worked out by hand. The tests check the row order and the cap of eight rows, where
 * the bars and whiskers sit, the figure's own id, pattern id, labels and notes, how long names
 * wrap, and the note for each degenerate case.
 */
#include "outputs/page/charts/tornado_chart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/svg.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// A tenth of 100 realisations whose P50 is `p50`, with an interval 0.02
// wide about it.
QuantileData Median(double p50) {
  // FigureTicks stretches the axis to these interval ends. For example, Median(0.08) and
  // Median(0.12) give 0.07 and 0.13, the axis ends in the next test.
  return {p50, Interval{p50 - 0.01, p50 + 0.01}};
}

TEST(TornadoChartTest, RowsInTheirOrderAtMostEightWithBars) {
  PageData d = ExamplePage();
  // There are ten swings, in descending size, and only the first eight are drawn, so q0.010 and
  // q0.005 must not appear.
  const double swings[] = {0.09,   -0.07, 0.06, 0.05, 0.04,
                           -0.035, 0.03,  0.02, 0.01, 0.005};
  d.sensitivity->clear();
  for (double w : swings) {
    // The correlation is w * 5, so -0.07 gives -0.35 and 0.09 gives +0.45, both checked below as
    // signed figures with two decimals. The tenths sit w/2 either side of 0.1.
    d.sensitivity->push_back(
        {"q" + FormatFixed(w, 3), "higher", w * 5,
         TenthGroups{100, Median(0.1 - w / 2), 100, Median(0.1 + w / 2)}});
  }
  // An input without bars in the middle is left out.
  d.sensitivity->insert(d.sensitivity->begin() + 2,
                        {"constant", "", std::nullopt, std::nullopt});
  // The row inserted at index 2 has no correlation and no groups, so it is dropped and q0.060
  // still comes third.
  std::string svg = TornadoChart(d);
  const char* order[] = {"q0.090", "q-0.070", "q0.060", "q0.050",
                         "q0.040", "q-0.035", "q0.030", "q0.020"};
  // at only grows, so each name must appear after the one before it in the SVG.
  size_t at = 0;
  for (const char* name : order) {
    size_t next = svg.find(std::string(">") + name + "</text>");
    ASSERT_NE(next, std::string::npos) << name;
    EXPECT_GT(next, at) << name;
    at = next;
  }
  for (const char* left_out : {"q0.010", "q0.005", "constant"}) {
    EXPECT_EQ(svg.find(std::string(">") + left_out + "<"), std::string::npos);
  }
  // Nine rectangles: eight rows and the legend's swatch.
  EXPECT_EQ(Count(svg, "<rect class=\"low-bar\""), 9u);  // 8 and the legend
  EXPECT_NE(svg.find(">-0.35</text>"), std::string::npos);
  EXPECT_NE(svg.find(">+0.45</text>"), std::string::npos);
}

TEST(TornadoChartTest, BarsRunFromTheOverallP50ToEachTenthsP50) {
  PageData d = ExamplePage();
  // With the overall P50 at 0.1, both bars start from pixel 650.
  d.rates[1] = {0.1, std::nullopt};
  // Low tenth 0.08 (0.07 to 0.09), high tenth 0.12 (0.11 to 0.13). The
  // axis: 0.07 .. 0.13 over pixels 380..920, 9,000 pixels per unit of
  // rate, so 0.08 is at 470, 0.1 at 650 and 0.12 at 830.
  d.sensitivity = std::vector<SensitivityRow>{
      {"price", "higher", 0.5,
       TenthGroups{100, Median(0.08), 100, Median(0.12)}}};
  std::string svg = TornadoChart(d);
  // The low bar runs from 0.08 (pixel 470) to 0.1 (pixel 650), a width of 180; the high bar runs
  // from 650 to 830.
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"low-bar\" x=\"470\"", "width"),
            "180");
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"high-bar\" x=\"650\"", "width"),
            "180");
  // The low tenth's whisker spans 0.07 to 0.09, pixels 380 to 560; the high tenth's spans 0.11 to
  // 0.13, pixels 740 to 920.
  EXPECT_EQ(AttributeNear(svg, "<line class=\"whisker\" x1=\"380\"", "x2"),
            "560");
  EXPECT_EQ(AttributeNear(svg, "<line class=\"whisker\" x1=\"740\"", "x2"),
            "920");
  EXPECT_EQ(AttributeNear(svg, "<line class=\"p50-line\" x1=\"650\"", "x2"),
            "650");
  EXPECT_NE(svg.find(">price</text>"), std::string::npos);
}

TEST(TornadoChartTest, AnyFigureWithItsOwnIdAxisAndDecimals) {
  // The NPV's P50 among the low tenth 10 (9 to 11), the high tenth 30 (29
  // to 31), 20 over all: an axis of 5 to 35 over pixels 380..920, 18
  // pixels per million USD.
  const std::vector<SensitivityRow> rows = {
      {"price", "higher", 0.5,
       TenthGroups{100, QuantileData{10, Interval{9, 11}}, 100,
                   QuantileData{30, Interval{29, 31}}}}};
  // With decimals set to 1 the label reads "P50 20.0". The P50 of 20 sits at 380 + 15 × 18 = 650,
  // and the low tenth's 10 sits at 470.
  TornadoFigure npv{
      "chart-tornado-npv", "NPV", "NPV at 10 %, million USD", 1, &rows, 20};
  std::string svg = TornadoChart(npv);
  EXPECT_NE(svg.find("class=\"chart\" id=\"chart-tornado-npv\""),
            std::string::npos);
  EXPECT_NE(svg.find("<pattern id=\"chart-tornado-npv-hatch\""),
            std::string::npos);
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"low-bar\" x=\"470\"", "width"),
            "180");
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"high-bar\" x=\"650\"", "width"),
            "180");
  for (const char* text :
       {">P50 20.0</text>", ">NPV at 10 %, million USD</text>",
        ">highest tenth of the draws: P50 of the NPV</text>"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  // Its notes name the figure.
  const std::vector<SensitivityRow> constant = {
      {"price", "higher", std::nullopt, std::nullopt}};
  // A row with no correlation gives the all-constant note, which names the figure.
  npv.rows = &constant;
  EXPECT_NE(TornadoChart(npv).find("none moves the NPV: there is no tornado"),
            std::string::npos);
  // Null rows give the "not computed" note before any other check runs.
  npv.rows = nullptr;
  EXPECT_NE(TornadoChart(npv).find("not computed"), std::string::npos);
}

TEST(TornadoChartTest, LongNamesTakeTwoLinesAndAreCutShort) {
  PageData d = ExamplePage();
  (*d.sensitivity)[0].name =
      "Drilling of the wells of the second sequence taken together with "
      "their make-up wells and every other well drilled in the field, "
      "years";
  std::string svg = TornadoChart(d);
  // 274 pixels of room hold 35 characters at an estimated 7.8 each.
  EXPECT_NE(svg.find(">Drilling of the wells of the second</text>"),
            std::string::npos);
  // The second line ends in U+2026 because the name was cut short, and the rest of it is dropped.
  EXPECT_NE(svg.find(">sequence taken together with their\u2026</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("in the field"), std::string::npos);
}

TEST(TornadoChartTest, DegenerateDataGivesANote) {
  // Wrapped in a lambda because TornadoChart is overloaded, so its bare name cannot be passed as a
  // function.
  ExpectNotes(
      [](const PageData& d) { return TornadoChart(d); },
      {
          {"example tornado", [](PageData&) {}, ""},
          {"no sensitivity", [](PageData& d) { d.sensitivity.reset(); },
           "Sensitivity figures were not computed for this run."},
          {"empty sensitivity", [](PageData& d) { d.sensitivity->clear(); },
           "no uncertain quantities"},
          {"all constant", [](PageData& d) { d = OneRealisationPage(); },
           "Every quantity kept one value"},
          {"no groups",
           [](PageData& d) {
             // The correlations stay while the groups go, which selects the second of NoRowsNote's
             // two notes.
             for (SensitivityRow& row : *d.sensitivity) row.groups.reset();
           },
           "No quantity has figures of the rate of return for its lowest "
           "and highest tenth"},
      });
}

}  // namespace
}  // namespace kestrune
