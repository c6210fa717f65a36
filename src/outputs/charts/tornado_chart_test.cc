/*
 * Checks the tornado chart's SVG by searching for exact text: which rows are chosen and in what
 * order, where bars and the P50 line fall on the rate axis, how a long name wraps, and which note
 * each kind of missing or unusable sensitivity data gives. Each test edits a copy of the example
 * page before drawing it.
 */
#include "outputs/charts/tornado_chart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "outputs/charts/chart_testutil.h"
#include "outputs/page_fixtures_testutil.h"
#include "outputs/svg.h"

namespace kestrune {
namespace {

TEST(TornadoChartTest, LargestCorrelationsFirstAndAtMostEight) {
  PageData d = ExamplePage();
  // These are eleven correlations of distinct magnitude. The 0.0 entry becomes a missing
  // correlation below, so that row is never drawable and can never be chosen.
  const double correlations[] = {0.1, -0.9, 0.5, 0.3,  -0.2, 0.05,
                                 0.6, -0.7, 0.4, 0.35, 0.0};
  d.sensitivity->clear();
  for (double r : correlations) {
    // Every row gets the same finite tenth groups, so only the correlation decides whether a row
    // appears and where. Each name is "q" followed by the correlation to two places, as in
    // "q-0.90".
    d.sensitivity->push_back(
        {"q" + FormatFixed(r, 2), "",
         r == 0.0 ? std::nullopt : std::optional<double>(r),
         TenthGroups{0.08f, 0.12f, 0.10f, 0.14f}});
  }
  std::string svg = TornadoChart(d);
  // These are the eight largest magnitudes: 0.9, 0.7, 0.6, 0.5, 0.4, 0.35, 0.3 and 0.2. The rows
  // for 0.1 and 0.05 fall past kTornadoRows.
  const char* order[] = {"q-0.90", "q-0.70", "q0.60", "q0.50",
                         "q0.40",  "q0.35",  "q0.30", "q-0.20"};
  // Rows are drawn top to bottom, so each name must appear later in the SVG than the one before
  // it.
  size_t at = 0;
  for (const char* name : order) {
    size_t next = svg.find(std::string(">") + name + "</text>");
    ASSERT_NE(next, std::string::npos) << name;
    EXPECT_GT(next, at) << name;
    at = next;
  }
  for (const char* left_out : {"q0.10", "q0.05", "q0.00"}) {
    EXPECT_EQ(svg.find(std::string(">") + left_out + "<"), std::string::npos);
  }
  EXPECT_EQ(Count(svg, "<rect class=\"low-bar\""), 9u);  // 8 and the legend
  // A correlation is printed to two places with its sign, a plus sign included.
  EXPECT_NE(svg.find(">-0.90</text>"), std::string::npos);
  EXPECT_NE(svg.find(">+0.60</text>"), std::string::npos);
}

TEST(TornadoChartTest, BarsSpanEachGroupsP90ToP10) {
  PageData d = ExamplePage();
  d.p50 = 0.1f;
  // P90 0.08 .. P10 0.12 for the lowest tenth; a highest tenth whose P90
  // and P10 coincide still shows, two pixels wide. The axis: 0.08 .. 0.12
  // over pixels 380..920, 13,500 pixels per unit of rate.
  d.sensitivity = std::vector<SensitivityRow>{
      {"price", "USD/kWh", 0.5, TenthGroups{0.12f, 0.08f, 0.1f, 0.1f}}};
  std::string svg = TornadoChart(d);
  EXPECT_NE(svg.find("<rect class=\"low-bar\" x=\"380\" y=\""),
            std::string::npos);
  // This tenth's P90 lies above its P10. The bar still starts at the smaller rate, 0.08 at pixel
  // 380, and spans 0.04 × 13,500 = 540 pixels.
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"low-bar\" x=\"380\"", "width"),
            "540");
  // The highest tenth at 0.1 maps to 380 + 0.02 × 13,500 = 650. Being narrower than two pixels, it
  // is widened to run from 649 to 651.
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"high-bar\" x=\"649\"", "width"),
            "2");
  EXPECT_EQ(AttributeNear(svg, "<line class=\"p50-line\" x1=\"650\"", "x2"),
            "650");
  EXPECT_NE(svg.find(">price, USD/kWh</text>"), std::string::npos);
}

TEST(TornadoChartTest, LongNamesTakeTwoLinesAndAreCutShort) {
  PageData d = ExamplePage();
  (*d.sensitivity)[0].name =
      "Drilling of the wells of the second sequence taken together with "
      "their make-up wells and every other well drilled in the field";
  (*d.sensitivity)[0].unit = "years";
  std::string svg = TornadoChart(d);
  // 274 pixels of room hold 35 characters at an estimated 7.8 each.
  EXPECT_NE(svg.find(">Drilling of the wells of the second</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">sequence taken together with their\u2026</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("in the field"), std::string::npos);
}

TEST(TornadoChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      TornadoChart,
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
             // The correlations stay, so the expected note is the one about missing tenth figures
             // rather than the one about constant quantities.
             for (SensitivityRow& row : *d.sensitivity) row.groups.reset();
           },
           "No quantity has figures for its lowest and highest"},
      });
}

}  // namespace
}  // namespace kestrune
