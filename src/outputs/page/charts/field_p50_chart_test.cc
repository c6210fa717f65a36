#include "outputs/page/charts/field_p50_chart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

TEST(FieldP50ChartTest, EachFieldsP50WithItsBarAgainstItsWells) {
  std::string svg = FieldP50Chart(ThreeFieldPage());
  // Wells from 13 to 17 over pixels 80..880, 200 pixels a well; fields 2
  // and 3 share 16 wells and stand 0.1 well apart about it. Rates from
  // 0.09 at pixel 340 to 0.14 at the plot's top.
  // The band's top is the pooled interval's upper end, 0.13: four fifths
  // of the way up.
  const double band_top = std::strtod(
      AttributeNear(svg, "<rect class=\"pooled-band\" x=\"80\"", "y").c_str(),
      nullptr);
  const double plot_top = 340 - (340 - band_top) / 0.8;
  auto y = [plot_top](double rate) {
    return FormatCoord(340 - (rate - 0.09) / 0.05 * (340 - plot_top));
  };
  EXPECT_EQ(Count(svg, "<circle class=\"field-dot\""), 4u);  // and legend's
  EXPECT_NE(svg.find("<circle class=\"field-dot\" cx=\"280\" cy=\"" + y(0.11)),
            std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"field-dot\" cx=\"670\" cy=\"" + y(0.13)),
            std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"field-dot\" cx=\"690\" cy=\"" + y(0.12)),
            std::string::npos);
  // Bars with ends for fields 1 and 2; field 3 has no interval.
  EXPECT_NE(svg.find("<line class=\"whisker\" x1=\"280\" y1=\"" + y(0.12) +
                     "\" x2=\"280\" y2=\"" + y(0.10) + "\""),
            std::string::npos);
  EXPECT_NE(svg.find("<line class=\"whisker\" x1=\"666\" y1=\"" + y(0.14) +
                     "\" x2=\"674\" y2=\"" + y(0.14) + "\""),
            std::string::npos);
  EXPECT_EQ(Count(svg, "<line class=\"whisker\""), 7u);  // 2 x 3, legend
  // The pooled P50 across the plot over its interval.
  EXPECT_NE(svg.find("<line class=\"pooled-p50\" x1=\"80\" y1=\"" + y(0.10) +
                     "\" x2=\"880\""),
            std::string::npos);
  EXPECT_EQ(
      AttributeNear(svg, "<rect class=\"pooled-band\" x=\"80\"", "height"),
      FormatCoord(0.04 / 0.05 * (340 - plot_top)));
  for (const char* text :
       {">pooled P50, 0.1000</text>",
        ">its 95 % interval over the fields</text>",
        ">production wells of the field</text>", ">13</text>", ">17</text>"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

TEST(FieldP50ChartTest, FieldsOfOneWellCountStandSideBySide) {
  std::vector<FieldData> rows(9);
  const int32_t wells[9] = {12, 14, 12, 14, 14, 14, 14, 14, 14};
  for (int k = 0; k < 9; ++k) rows[k].production_wells = wells[k];
  // Two of 12 wells, 0.1 apart; seven of 14 within half a well, 1/12 apart.
  const std::vector<double> places = FieldPlaces(rows);
  const double expected[9] = {11.95,         14 - 0.25,     12.05,
                              14 - 0.5 / 3,  14 - 0.25 / 3, 14,
                              14 + 0.25 / 3, 14 + 0.5 / 3,  14.25};
  ASSERT_EQ(places.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(places[k], expected[k], 1e-12) << k;
  EXPECT_EQ(FieldPlaces({rows[0]}), std::vector<double>{12});
}

TEST(FieldP50ChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      FieldP50Chart,
      {
          {"three fields", [](PageData& d) { d = ThreeFieldPage(); }, ""},
          {"one field", [](PageData&) {},
           "This run drew one well field; the P50 of each of several fields "
           "belongs to a study over well fields (--fields)."},
          {"no finite P50",
           [](PageData& d) {
             d = ThreeFieldPage();
             for (FieldData& f : d.fields->rows) f.p50 = {-kInf, std::nullopt};
           },
           "No well field has a finite P50 of the rate of return, so there "
           "is nothing to draw."},
          {"pooled and some intervals not finite",
           [](PageData& d) {
             d = ThreeFieldPage();
             d.rates[1] = {kNaN, std::nullopt};
             d.fields->rows[0].p50.interval->lower = -kInf;
             d.fields->rows[1].p50.value = kNaN;
           },
           ""},
      });
}

}  // namespace
}  // namespace kestrune
