#include "outputs/page/charts/field_exceedance_chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

TEST(FieldExceedanceChartTest, EachFieldThinThePooledBoldWithItsQuantiles) {
  std::string svg = FieldExceedanceChart(ThreeFieldPage());
  // The rates run from 0.04 to 0.20 in steps of 0.02 over pixels 80..880,
  // 5000 pixels per unit: 0.05 at 130, 0.10 at 380, 0.15 at 630. The share
  // runs from 0 at pixel 340 up to 1 at the plot's top.
  const double top =
      std::strtod(AttributeNear(svg, "p-line p-P90", "y1").c_str(), nullptr);
  auto y = [top](double share) {
    return FormatCoord(340 - share * (340 - top));
  };
  // One thin line per field (and one in the legend).
  EXPECT_EQ(Count(svg, "<path class=\"field-curve\""), 3u);
  EXPECT_EQ(Count(svg, "class=\"field-curve\""), 4u);
  // Field 1 starts at its 6 % quantile, 0.056: its five lowest are below
  // any rate. Field 2 runs from 0.071 (1 %) to 0.169 (99 %).
  EXPECT_EQ(AttributeNear(svg, "<path class=\"field-curve\"", "d")
                .rfind("M160 " + y(0.94) + " L165 " + y(0.93) + " ", 0),
            0u);
  const std::string field2 =
      svg.substr(svg.find("<path class=\"field-curve\"") + 1);
  const std::string d2 =
      AttributeNear(field2, "<path class=\"field-curve\"", "d");
  EXPECT_EQ(d2.rfind("M235 " + y(0.99) + " L240 " + y(0.98) + " ", 0), 0u);
  EXPECT_EQ(d2.substr(d2.rfind(" L")), " L725 " + y(0.01));
  // The pooled curve steps down a quarter at each pooled rate.
  EXPECT_EQ(AttributeNear(svg, "<path class=\"pooled-curve\"", "d"),
            "M80 " + y(1) + " L130 " + y(1) + " L130 " + y(0.75) + " L380 " +
                y(0.75) + " L380 " + y(0.5) + " L630 " + y(0.5) + " L630 " +
                y(0.25) + " L880 " + y(0.25) + " L880 340");
  // The pooled P90, P50, P10 where the pooled curve crosses 0.9, 0.5, 0.1.
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "130");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "380");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "880");
  EXPECT_NE(svg.find("<circle class=\"p-dot\" cx=\"380\" cy=\"" + y(0.5)),
            std::string::npos);
  for (const char* text :
       {">P90 0.0500</text>", ">P50 0.1000</text>", ">P10 0.2000</text>",
        ">the 3 fields pooled (900 realisations)</text>",
        ">rate of return, fraction per year</text>"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

TEST(FieldExceedanceChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      FieldExceedanceChart,
      {
          {"three fields", [](PageData& d) { d = ThreeFieldPage(); }, ""},
          {"one field", [](PageData&) {},
           "This run drew one well field; the curves of several fields "
           "belong to a study over well fields (--fields)."},
          {"no rate at all",
           [](PageData& d) {
             d = ThreeFieldPage();
             d.fields->pooled_rates.clear();
           },
           "No realisation has a rate of return"},
          {"all rates equal",
           [](PageData& d) {
             d = ThreeFieldPage();
             d.fields->pooled_rates = {{0.125, 1, 0}};
           },
           "All 900 realisations have the same rate of return, 0.1250, so "
           "there is no spread to draw."},
          {"a pooled point not a number",
           [](PageData& d) {
             d = ThreeFieldPage();
             d.fields->pooled_rates[2].above = kNaN;
           },
           "hold figures that are not finite numbers"},
          {"a field's quantile above any rate",
           [](PageData& d) {
             d = ThreeFieldPage();
             d.fields->rows[2].percentiles[98] = kInf;
           },
           "hold figures that are not finite numbers"},
          {"a pooled quantile not finite",
           [](PageData& d) {
             d = ThreeFieldPage();
             d.rates[0].value = -kInf;
           },
           ""},
      });
}

}  // namespace
}  // namespace kestrune
