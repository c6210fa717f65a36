/*
 * Tests DifferenceHistogramChart on the first comparison of the three-alternatives fixture. One
 * test checks the pixel positions of the bars, the mean with its band and the quantile lines. The
 * other changes single fields of a copy, checking each note and that marks which are not finite
 * vanish while the bars stay.
 */
#include "outputs/page/charts/difference_histogram_chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/comparison_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

// The chart points into c, so c must outlive every use of the returned value; in both tests it is
// a local that does.
DifferenceChart RateChart(const ComparisonData& c) {
  return {"chart-differences-rate-1",
          "rate of return",
          "high-price - base: rate of return, fraction per year",
          4,
          &c.rate_histogram,
          &c.rate};
}

TEST(DifferenceHistogramChartTest, TheDifferencesWithTheirMeanAndQuantiles) {
  const ComparisonData c = ThreeAlternativesPage().comparisons[0];
  const std::string svg = DifferenceHistogramChart(RateChart(c));
  // rfind from position 0 only matches at the start, so this checks that the output begins with
  // the element.
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  // The id must come before the first '>', that is, on the opening tag.
  EXPECT_LT(svg.find(" id=\"chart-differences-rate-1\""), svg.find('>'));
  // Differences from 0 to 0.04 in steps of 0.005 over pixels 80..880,
  // 20000 pixels per unit: each class 100 pixels wide from 280. Counts
  // from 0 at pixel 340 to 50 at the plot's top, where 0's line starts.
  const double top = std::strtod(
      AttributeNear(svg, "<line class=\"zero\" x1=\"80\"", "y1").c_str(),
      nullptr);
  // Count 0 maps to pixel 340 and 50 to the plot's top; count 5 lands a tenth of the way up.
  auto y = [top](double count) {
    return FormatCoord(340 - count / 50 * (340 - top));
  };
  // Pixel 280 is the difference 0.01: 80 + 0.01 × 20000.
  EXPECT_NE(svg.find("<rect class=\"bar\" x=\"280\" y=\"" + y(5) +
                     "\" width=\"100\""),
            std::string::npos);
  EXPECT_NE(svg.find("<rect class=\"bar\" x=\"480\" y=\"" + y(50) +
                     "\" width=\"100\""),
            std::string::npos);
  // The legend draws a bar rect of its own, so six bars give seven.
  EXPECT_EQ(Count(svg, "<rect class=\"bar\""), 7u);  // six, and the legend's
  // The mean at 0.02 over its interval, 0.019 to 0.021.
  EXPECT_EQ(AttributeNear(svg, "<line class=\"mean-line\" x1=\"480\"", "x2"),
            "480");
  // The interval 0.019 to 0.021 maps to 80 + 0.019 × 20000 = 460 and a width of 0.002 × 20000 =
  // 40.
  EXPECT_NE(svg.find("<rect class=\"pooled-band\" x=\"460\" y=\"" +
                     FormatCoord(top) + "\" width=\"40\""),
            std::string::npos);
  // 380 and 680 are the differences 0.015 and 0.03 on the same scale.
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "380");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "480");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "680");
  // ">50</text>" is the top tick of the count axis, the tallest class.
  for (const char* text :
       {">P90 +0.0150</text>", ">P50 +0.0200</text>", ">P10 +0.0300</text>",
        ">mean +0.0200</text>", ">50</text>",
        ">high-price - base: rate of return, fraction per year</text>"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

TEST(DifferenceHistogramChartTest, DegenerateDataGivesANote) {
  struct Case {
    const char* name;
    void (*change)(ComparisonData&);
    std::string note;
  };
  const Case cases[] = {
      {"not paired", [](ComparisonData& c) { c.rate.paired = false; },
       "The alternatives are not paired, so their realisations have no "
       "differences one by one to draw."},
      {"no difference",
       [](ComparisonData& c) { c.rate_histogram = FigureClasses{}; },
       "No realisation has a finite difference of the rate of return, so "
       "there is no histogram to draw."},
      {"all the same",
       [](ComparisonData& c) {
         // Lower 0.0125 and width 0 over one class of 100 realisations takes the
         // every-difference-alike path.
         c.rate_histogram = {0.0125, 0, {100}, 0};
       },
       "All 100 differences of the rate of return are +0.0125, so there is "
       "no spread to draw."},
      {"a bound not finite",
       [](ComparisonData& c) { c.rate_histogram.width = kInf; },
       "The differences of the rate of return are not all finite numbers"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ComparisonData c = ThreeAlternativesPage().comparisons[0];
    k.change(c);
    const std::string drawn = DifferenceHistogramChart(RateChart(c));
    // Every note starts with the note paragraph rather than an <svg>.
    EXPECT_EQ(drawn.rfind("<p class=\"note\">", 0), 0u) << drawn;
    EXPECT_NE(drawn.find(k.note), std::string::npos) << drawn;
  }
  // Marks that are not finite are left out; the bars stay.
  ComparisonData c = ThreeAlternativesPage().comparisons[0];
  // A NaN mean and an infinite P10 must each drop only their own mark.
  c.rate.mean = kNaN;
  c.rate.quantiles[2].value = kInf;
  const std::string drawn = DifferenceHistogramChart(RateChart(c));
  // The one remaining mean-line is the legend's sample.
  EXPECT_EQ(Count(drawn, "<line class=\"mean-line\""), 1u);  // the legend's
  EXPECT_EQ(Count(drawn, "p-P10"), 0u);
  EXPECT_EQ(Count(drawn, "<rect class=\"bar\""), 7u);
  // No non-finite value may reach the text as "NaN".
  EXPECT_EQ(drawn.find("NaN"), std::string::npos);
}

}  // namespace
}  // namespace kestrune
