#include "outputs/page/charts/npv_exceedance_chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

// Four realisations with NPVs -10, 10, 20 and 30 million USD: one in four
// below 0, P90 -10, P50 10 and P10 30 (the 1st, 2nd and 4th of 4).
PageData FourNpvPage() {
  PageData d = ExamplePage();
  d.realisations = 4;
  DecisionData& m = *d.decision;
  m.npv.counted = m.npv.finite = 4;
  m.npv.quantiles = {QuantileData{-10, std::nullopt},
                     QuantileData{10, std::nullopt},
                     QuantileData{30, std::nullopt}};
  m.npv_exceedance = {
      {-10, 1.0, 0.75}, {10, 0.75, 0.5}, {20, 0.5, 0.25}, {30, 0.25, 0.0}};
  m.npv_below_zero = {1, 0.25, 0.0063, 0.8059};
  return d;
}

TEST(NpvExceedanceChartTest, StepsThroughThePointsWithTheLossAtZero) {
  std::string svg = NpvExceedanceChart(FourNpvPage());
  // The axis runs from -10 to 30 in steps of 5 over pixels 80..880, 20
  // pixels per million USD: 0 at 280, 10 at 480, 20 at 680. The share
  // runs from 0 at pixel 340 up to 1 at the plot's top.
  const double top = std::strtod(
      AttributeNear(svg, "<line class=\"zero\"", "y1").c_str(), nullptr);
  auto y = [top](double share) {
    return FormatCoord(340 - share * (340 - top));
  };
  EXPECT_EQ(AttributeNear(svg, "<line class=\"zero\"", "x1"), "280");
  // Down at each NPV from the share at or above it to the share above it,
  // level between: a realisation's own step, not a line through a class.
  EXPECT_EQ(AttributeNear(svg, "<path class=\"exceedance\" d=", "d"),
            "M80 " + y(1) + " L80 " + y(0.75) + " L480 " + y(0.75) + " L480 " +
                y(0.5) + " L680 " + y(0.5) + " L680 " + y(0.25) + " L880 " +
                y(0.25) + " L880 340");
  // The chance of a loss: from 1 down to the curve at 0, a quarter.
  EXPECT_EQ(AttributeNear(svg, "<line class=\"loss-line\" x1=\"280\"", "y2"),
            y(0.75));
  EXPECT_NE(svg.find(">P(NPV &lt; 0) = 25 % (0.63 to 81 %)</text>"),
            std::string::npos);
  // The quantiles sit where the curve crosses 0.9, 0.5 and 0.1.
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "80");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "480");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "880");
  EXPECT_NE(svg.find("<circle class=\"p-dot\" cx=\"480\" cy=\"" + y(0.5)),
            std::string::npos);
  EXPECT_NE(svg.find(">P90 -10.0</text>"), std::string::npos);
  EXPECT_NE(svg.find(">NPV at 10 %, million USD</text>"), std::string::npos);
}

TEST(NpvExceedanceChartTest, TheAxisHoldsZeroWhenEveryNpvIsPositive) {
  PageData d = FourNpvPage();
  for (ExceedancePoint& p : d.decision->npv_exceedance) p.value += 20;
  for (QuantileData& q : d.decision->npv.quantiles) q.value += 20;
  d.decision->npv_below_zero = {0, 0.0, 0.0, 0.6024};
  std::string svg = NpvExceedanceChart(d);
  // 0 to 50 in steps of 10: 0 at the left edge, where nothing is lost.
  EXPECT_EQ(AttributeNear(svg, "<line class=\"zero\"", "x1"), "80");
  EXPECT_EQ(AttributeNear(svg, "<line class=\"loss-line\"", "y1"),
            AttributeNear(svg, "<line class=\"loss-line\"", "y2"));
  EXPECT_NE(svg.find(">P(NPV &lt; 0) = 0 % (0 to 60 %)</text>"),
            std::string::npos);
}

TEST(NpvExceedanceChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      NpvExceedanceChart,
      {
          {"example curve", [](PageData&) {}, ""},
          {"no decision figures", [](PageData& d) { d.decision.reset(); },
           "Decision figures were not computed for this run."},
          {"one realisation", [](PageData& d) { d = OneRealisationPage(); },
           "A single realisation has one NPV, 35.2 million USD; an "
           "exceedance curve needs at least two realisations."},
          {"all equal",
           [](PageData& d) {
             d.decision->npv_exceedance = {{12.5, 1.0, 0.0}};
           },
           "All 1,000 realisations have the same NPV, 12.5 million USD, so "
           "there is no spread to draw."},
          {"a point not finite",
           [](PageData& d) { d.decision->npv_exceedance[7].value = kInf; },
           "holds figures that are not finite numbers"},
          {"none finite",
           [](PageData& d) { d.decision->npv_exceedance.clear(); },
           "No realisation has a finite NPV"},
      });
}

}  // namespace
}  // namespace kestrune
