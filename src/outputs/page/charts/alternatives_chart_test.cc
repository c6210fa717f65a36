#include "outputs/page/charts/alternatives_chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/comparison_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

TEST(AlternativesChartTest, ACurveForEachAlternativeWithItsQuantileMarkers) {
  const std::string svg = AlternativesChart(ThreeAlternativesPage());
  // Rates from 0.05 to 0.25 in steps of 0.05 over pixels 80..880, 4000
  // pixels per unit: 0.10 at 280, 0.15 at 480, 0.20 at 680. The share runs
  // from 0 at pixel 340 to 1 at the plot's top, where the hurdle's line
  // starts.
  const double top = std::strtod(
      AttributeNear(svg, "<line class=\"zero\" x1=\"280\"", "y1").c_str(),
      nullptr);
  auto y = [top](double share) {
    return FormatCoord(340 - share * (340 - top));
  };
  EXPECT_EQ(AttributeNear(svg, "<path class=\"alt-0\"", "d"),
            "M80 " + y(1) + " L80 " + y(0.75) + " L280 " + y(0.75) + " L280 " +
                y(0.5) + " L480 " + y(0.5) + " L480 " + y(0.25) + " L680 " +
                y(0.25) + " L680 340 L880 340");
  EXPECT_EQ(AttributeNear(svg, "<path class=\"alt-1\"", "d"),
            "M80 " + y(1) + " L280 " + y(1) + " L280 " + y(0.75) + " L480 " +
                y(0.75) + " L480 " + y(0.5) + " L680 " + y(0.5) + " L680 " +
                y(0.25) + " L880 " + y(0.25) + " L880 340");
  // Strong-wells has no spread: named in the legend, not drawn.
  EXPECT_EQ(Count(svg, "<path class=\"alt-2\""), 0u);
  EXPECT_NE(svg.find(">strong-wells: every rate 0.1200, no spread to "
                     "draw</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">base (P50 0.1000)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">high-price (P50 0.1500)</text>"), std::string::npos);
  // Base's circles and high-price's squares at their P90, P50 and P10,
  // where each curve crosses 0.9, 0.5 and 0.1 (one more of each in the
  // legend).
  for (const std::string& marker :
       {"<circle class=\"alt-dot-0\" cx=\"80\" cy=\"" + y(0.9) + "\"",
        "<circle class=\"alt-dot-0\" cx=\"280\" cy=\"" + y(0.5) + "\"",
        "<circle class=\"alt-dot-0\" cx=\"680\" cy=\"" + y(0.1) + "\"",
        "<rect class=\"alt-dot-1\" x=\"476.5\" y=\"" +
            FormatCoord(340 - 0.5 * (340 - top) - 3.5) + "\""}) {
    EXPECT_NE(svg.find(marker), std::string::npos) << marker;
  }
  EXPECT_EQ(Count(svg, "class=\"alt-dot-0\""), 4u);
  EXPECT_EQ(Count(svg, "class=\"alt-dot-1\""), 4u);
  EXPECT_NE(svg.find(">hurdle 10 %</text>"), std::string::npos);
}

TEST(AlternativesChartTest, AlternativesBeyondTheStylesKeepApart) {
  ComparisonPageData d = ThreeAlternativesPage();
  d.alternatives.resize(7, d.alternatives[0]);
  const std::string svg = AlternativesChart(d);
  // The seventh takes the first's line again, with squares for circles.
  EXPECT_EQ(Count(svg, "<path class=\"alt-0\""), 2u);
  EXPECT_EQ(Count(svg, "<rect class=\"alt-dot-0\""), 4u);
  EXPECT_EQ(Count(svg, "<circle class=\"alt-dot-0\""), 4u);
}

TEST(AlternativesChartTest, NoCurveToDrawGivesANote) {
  ComparisonPageData d = ThreeAlternativesPage();
  d.alternatives[0].rate_exceedance.clear();
  d.alternatives[1].rate_exceedance[2].value = kNaN;
  const std::string drawn = AlternativesChart(d);
  EXPECT_EQ(drawn,
            "<p class=\"note\">No alternative has rates of return with a "
            "spread to draw, so there are no exceedance curves.</p>\n");
  d.alternatives[0] = ThreeAlternativesPage().alternatives[0];
  const std::string one = AlternativesChart(d);
  EXPECT_EQ(Count(one, "<path class=\"alt-0\""), 1u);
  EXPECT_EQ(Count(one, "<path class=\"alt-1\""), 0u);
  EXPECT_NE(one.find(">base (P50 0.1000)</text>"), std::string::npos);
  EXPECT_NE(one.find(">high-price: figures that are not finite, not "
                     "drawn</text>"),
            std::string::npos);
  d.alternatives[2].rate_exceedance.clear();
  EXPECT_NE(AlternativesChart(d).find(">strong-wells: no rate of return to "
                                      "draw</text>"),
            std::string::npos);
}

}  // namespace
}  // namespace kestrune
