#include "outputs/page/charts/cash_flow_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"

namespace kestrune {
namespace {

TEST(CashFlowChartTest, MarksConstructionCommissioningAndMakeUp) {
  // 35 years over pixels 80..880: year y at 80 + (y - 0.5) * 800 / 35.
  std::string svg = CashFlowChart(ExamplePage());
  EXPECT_NE(svg.find("<line class=\"mark-commissioning\" x1=\"205.71\""),
            std::string::npos);  // year 6
  // Construction: years 1 to 5, up to year 5.5.
  EXPECT_NE(svg.find("<rect class=\"construction\" x=\"80\""),
            std::string::npos);
  EXPECT_EQ(
      AttributeNear(svg, "<rect class=\"construction\" x=\"80\"", "width"),
      "114.29");
  EXPECT_EQ(Count(svg, "class=\"mark-makeup\""), 3u);  // legend, 13, 21
  // The median years, with their ranges over the realisations.
  EXPECT_NE(svg.find(">commissioning, year 6 (P10-P90 6 to 7)</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">make-up, year 21 (P10-P90 21 to 22)</text>"),
            std::string::npos);
  EXPECT_EQ(Count(svg, "<path class=\"band\""), 1u);
  EXPECT_EQ(Count(svg, "class=\"mean-dot\""), 36u);  // 35 years and legend

  // Spreads missing in two years split the band in three.
  PageData d = ExamplePage();
  d.years[3].spread = kNaN;
  d.years[20].spread = kInf;
  EXPECT_EQ(Count(CashFlowChart(d), "<path class=\"band\""), 3u);

  // Marks beyond the last year are left out; the years are still drawn.
  d.years.resize(10);
  svg = CashFlowChart(d);
  EXPECT_EQ(Count(svg, "class=\"mark-makeup\""), 1u);  // the legend's
  EXPECT_EQ(Count(svg, "class=\"mean-dot\""), 11u);
}

TEST(CashFlowChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      CashFlowChart,
      {
          {"example fan", [](PageData&) {}, ""},
          {"no years", [](PageData& d) { d.years.clear(); },
           "No cash-flow years to draw"},
          {"means not finite",
           [](PageData& d) {
             for (YearData& y : d.years) y.mean = kNaN;
           },
           "The yearly means are not finite numbers"},
          {"one realisation fan", [](PageData& d) { d = OneRealisationPage(); },
           "band of one spread is left out"},
      });
}

}  // namespace
}  // namespace kestrune
