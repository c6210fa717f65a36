#include "outputs/page/charts/levelised_cost_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

// Six costs in three classes of 0.005 USD per kWh from 0.04, and a price
// of 0.05 USD per kWh.
PageData SixCostPage() {
  PageData d = ExamplePage();
  d.realisations = 6;
  FigureData& cost = d.decision->levelised_cost;
  cost.counted = cost.finite = 6;
  cost.classes = {0.04, 0.005, {1, 3, 2}, 0};
  cost.quantiles = {QuantileData{0.042, std::nullopt},
                    QuantileData{0.046, std::nullopt},
                    QuantileData{0.052, std::nullopt}};
  d.decision->price_mean = 0.05;
  return d;
}

TEST(LevelisedCostChartTest, BarsAndMarksSitAtTheirCosts) {
  PageData d = SixCostPage();
  std::string svg = LevelisedCostChart(d);
  // The axis runs from 0.040 to 0.056 in steps of 0.002 over pixels
  // 80..880, 50,000 pixels per USD per kWh; the counts from 0 at pixel 340
  // to 3 at the plot's top.
  const double top =
      std::strtod(AttributeNear(svg, "p-line p-P50", "y1").c_str(), nullptr);
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"bar\" x=\"80\"", "width"), "250");
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"bar\" x=\"330\"", "y"),
            FormatCoord(top));  // the class of 3 reaches the top
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"bar\" x=\"580\"", "height"),
            FormatCoord(2 * (340 - top) / 3));
  EXPECT_EQ(Count(svg, "<rect class=\"bar\""), 4u);  // and the legend's
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "180");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "380");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "680");
  // The legend's swatch comes first; the mark runs across the plot.
  EXPECT_EQ(AttributeNear(svg, "<line class=\"price-line\" x1=\"580\"", "x2"),
            "580");
  for (const char* label :
       {">P90 0.0420</text>", ">P50 0.0460</text>", ">P10 0.0520</text>",
        ">price&#39;s mean 0.0500</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(svg.find("class=\"note\""), std::string::npos);

  // A price beyond every cost widens the axis: 0.040 to 0.080 in steps of
  // 0.005, so the price sits at the right edge.
  d.decision->price_mean = 0.08;
  svg = LevelisedCostChart(d);
  EXPECT_EQ(AttributeNear(svg, "<line class=\"price-line\" x1=\"880\"", "x2"),
            "880");

  // Realisations that sold no energy are left out, and said to be.
  d.decision->levelised_cost.classes.not_finite = 2;
  EXPECT_NE(LevelisedCostChart(d).find(
                "2 of 6 realisations have no finite levelised cost (no "
                "energy sold) and are left out of the classes."),
            std::string::npos);
}

TEST(LevelisedCostChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      LevelisedCostChart,
      {
          {"example histogram", [](PageData&) {}, ""},
          {"no decision figures", [](PageData& d) { d.decision.reset(); },
           "Decision figures were not computed for this run."},
          {"no energy sold",
           [](PageData& d) {
             FigureData& cost = d.decision->levelised_cost;
             cost.counted = cost.finite = 0;
             cost.classes = {0, 0, {}, 1000};
           },
           "No realisation has a finite levelised cost (none sold any "
           "energy)"},
          {"one realisation", [](PageData& d) { d = OneRealisationPage(); },
           "A single realisation has one levelised cost, 0.0452 USD per kWh; "
           "a histogram needs at least two realisations."},
          {"all equal",
           [](PageData& d) {
             d.decision->levelised_cost.classes = {0.051, 0, {1000}, 0};
           },
           "All 1,000 realisations have the same levelised cost, 0.0510 USD "
           "per kWh, so there is no spread to draw."},
          {"width not finite",
           [](PageData& d) { d.decision->levelised_cost.classes.width = NAN; },
           "not all finite numbers"},
      });
}

}  // namespace
}  // namespace kestrune
