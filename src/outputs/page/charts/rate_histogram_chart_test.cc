#include "outputs/page/charts/rate_histogram_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"

namespace kestrune {
namespace {

TEST(RateHistogramChartTest, ThresholdMarksSitAtTheirRates) {
  // The axis runs from 0.05 to 0.25 over pixels 80..880, 4000 pixels per
  // unit of rate; the probability axis from 0 at 340 to 1 at 56.
  // The marks are the headline sample quantiles 0.09, 0.15, 0.21.
  std::string svg = RateHistogramChart(FiveClassPage());
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "240");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "480");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "720");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "y1"), "56");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "y2"), "340");
  // Each mark's dot sits at its probability of exceeding: P50 at 0.5.
  EXPECT_NE(svg.find("<circle class=\"p-dot\" cx=\"480\" cy=\"198\""),
            std::string::npos);
  EXPECT_NE(svg.find(">P90 0.0900</text>"), std::string::npos);
  EXPECT_NE(svg.find(">P50 0.1500</text>"), std::string::npos);
  EXPECT_NE(svg.find(">P10 0.2100</text>"), std::string::npos);
  // The exceedance curve runs through the classes' upper bounds, from 1 at
  // the first class's lower bound (0.05, pixel 80): the share 0.4 above
  // the third class's bound, 0.17, is at pixel 560.
  EXPECT_NE(svg.find("<path class=\"exceedance\" d=\"M80 56"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect class=\"exc-dot\" x=\"556.5\""), std::string::npos);
  // One bar per class; the third, of 8, reaches the top of a 0..8 axis.
  EXPECT_EQ(Count(svg, "<rect class=\"bar\""), 6u);  // and the legend's
  EXPECT_NE(svg.find("<rect class=\"bar\" x=\"400\" y=\"56\" width=\"160\" "
                     "height=\"284\"/>"),
            std::string::npos);
}

TEST(RateHistogramChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      RateHistogramChart,
      {
          {"example histogram", [](PageData&) {}, ""},
          {"one realisation histogram",
           [](PageData& d) { d = OneRealisationPage(); },
           "A single realisation has one rate of return, 0.120; a histogram "
           "needs at least two realisations."},
          {"all rates equal",
           [](PageData& d) {
             d.class_width = 0;
             for (RateClass& c : d.rate_classes) c.midpoint = 0.12f;
           },
           "All 1,000 realisations have the same rate of return, 0.120, so "
           "there is no spread to draw."},
          {"width not finite", [](PageData& d) { d.class_width = kNaN; },
           "not all finite numbers"},
          {"no classes",
           [](PageData& d) {
             d.rate_classes.clear();
             d.no_rate.count = 12;
           },
           "histogram needs a rate of return for every realisation; 12 of "
           "1,000 have none."},
      });
}

}  // namespace
}  // namespace kestrune
