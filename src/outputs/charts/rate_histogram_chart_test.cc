#include "outputs/charts/rate_histogram_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/charts/chart_testutil.h"
#include "outputs/page_fixtures_testutil.h"

namespace kestrune {
namespace {

TEST(RateHistogramChartTest, ThresholdMarksSitAtTheirRates) {
  // The axis runs from 0.05 to 0.25 over pixels 80..880, 4000 pixels per
  // unit of rate; the probability axis from 0 at 340 to 1 at 56.
  std::string svg = RateHistogramChart(FiveClassPage());
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "213.2");  // 0.0833
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "440");    // 0.140
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "693.2");  // 0.2033
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "y1"), "56");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "y2"), "340");
  // Each mark meets the exceedance curve at its probability: P50 at 0.5.
  EXPECT_NE(svg.find("<circle class=\"p-dot\" cx=\"440\" cy=\"198\""),
            std::string::npos);
  // The labels carry the report's digits.
  EXPECT_NE(svg.find(">P90 0.083</text>"), std::string::npos);
  EXPECT_NE(svg.find(">P50 0.140</text>"), std::string::npos);
  EXPECT_NE(svg.find(">P10 0.203</text>"), std::string::npos);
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
          {"no classes", [](PageData& d) { d.rate_classes.clear(); },
           "The histogram has no classes."},
      });
}

}  // namespace
}  // namespace kestrune
