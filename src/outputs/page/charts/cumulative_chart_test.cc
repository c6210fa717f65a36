#include "outputs/page/charts/cumulative_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "outputs/page/svg.h"

namespace kestrune {
namespace {

// Four years of four realisations, one of which never pays back: the
// payback's P90 2.4 and P50 2.6 years, its P10 never.
PageData FourYearPage() {
  PageData d = ExamplePage();
  d.realisations = 4;
  DecisionData& m = *d.decision;
  m.cumulative = {{-10, -8, -6}, {-12, -5, 2}, {-4, 3, 10}, {5, 12, 20}};
  m.payback.quantiles = {QuantileData{2.4, std::nullopt},
                         QuantileData{2.6, std::nullopt},
                         QuantileData{INFINITY, std::nullopt}};
  m.never_paid_back = {1, 0.25, 0.0063, 0.8059};
  return d;
}

// The plot's top, where each payback line starts.
double PlotTopOf(const std::string& svg) {
  return std::strtod(
      AttributeNear(svg, "<line class=\"payback-line\" x1=\"5", "y1").c_str(),
      nullptr);
}

TEST(CumulativeChartTest, FanFromZeroWithThePaybackMarked) {
  std::string svg = CumulativeChart(FourYearPage());
  // Years from the start 0..4 over pixels 80..880, 200 pixels a year; the
  // flow from -15 at pixel 340 to 20 at the top, in steps of 5.
  const double top = PlotTopOf(svg);
  auto y = [top](double musd) {
    return FormatCoord(340 - (musd + 15) / 35 * (340 - top));
  };
  EXPECT_EQ(AttributeNear(svg, "<path class=\"fan-band\" d=", "d"),
            "M80 " + y(0) + " L280 " + y(-6) + " L480 " + y(2) + " L680 " +
                y(10) + " L880 " + y(20) + " L880 " + y(5) + " L680 " + y(-4) +
                " L480 " + y(-12) + " L280 " + y(-10) + " Z");
  EXPECT_EQ(AttributeNear(svg, "<path class=\"fan-median\" d=", "d"),
            "M80 " + y(0) + " L280 " + y(-8) + " L480 " + y(-5) + " L680 " +
                y(3) + " L880 " + y(12));
  EXPECT_EQ(Count(svg, "class=\"fan-dot\""), 5u);  // 4 years and the legend
  // P90 at 2.4 years and P50 at 2.6; P10 never comes and has no line.
  EXPECT_EQ(Count(svg, "<line class=\"payback-line\""), 3u);  // and legend's
  EXPECT_NE(svg.find("<line class=\"payback-line\" x1=\"560\""),
            std::string::npos);
  EXPECT_NE(svg.find("<line class=\"payback-line\" x1=\"600\""),
            std::string::npos);
  EXPECT_NE(svg.find(">payback P90 2.4</text>"), std::string::npos);
  EXPECT_NE(svg.find(">payback P50 2.6</text>"), std::string::npos);
  EXPECT_EQ(svg.find(">payback P10"), std::string::npos);
  EXPECT_NE(svg.find(">Never pays back within its years: 1 of 4 "
                     "realisations (25 %; 95 % 0.63 to 81 %)</text>"),
            std::string::npos);
  EXPECT_EQ(AttributeNear(svg, "<line class=\"zero\"", "y1"), y(0));
}

TEST(CumulativeChartTest, GapsWherePaybacksNeverComeOrYearsAreMissing) {
  PageData d = FourYearPage();
  DecisionData& m = *d.decision;
  for (QuantileData& q : m.payback.quantiles) q.value = INFINITY;
  m.never_paid_back = {4, 1.0, 0.3976, 1.0};
  m.cumulative[2].median = NAN;
  std::string svg = CumulativeChart(d);
  EXPECT_EQ(Count(svg, "<line class=\"payback-line\""), 1u);  // the legend's
  EXPECT_NE(svg.find(">Never pays back within its years: 4 of 4 "
                     "realisations (100 %; 95 % 40 to 100 %)</text>"),
            std::string::npos);
  // Year 3 without a median splits the line in two; the band of year 4
  // alone would have no area.
  EXPECT_EQ(Count(svg, "<path class=\"fan-median\""), 2u);
  EXPECT_EQ(Count(svg, "<path class=\"fan-band\""), 1u);
  EXPECT_EQ(Count(svg, "class=\"fan-dot\""), 4u);
}

TEST(CumulativeChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      CumulativeChart,
      {
          {"example fan", [](PageData&) {}, ""},
          {"no decision figures", [](PageData& d) { d.decision.reset(); },
           "Decision figures were not computed for this run."},
          {"no years", [](PageData& d) { d.decision->cumulative.clear(); },
           "No cash-flow years to draw"},
          {"not finite",
           [](PageData& d) {
             for (CumulativeRange& r : d.decision->cumulative) r.median = NAN;
           },
           "The cumulative cash flows are not finite numbers"},
          {"one realisation", [](PageData& d) { d = OneRealisationPage(); },
           "has no width in any year"},
      });
  // One realisation: its own path and its one payback, with the three
  // quantiles in one label.
  std::string svg = CumulativeChart(OneRealisationPage());
  EXPECT_EQ(svg.find("class=\"fan-band\""), std::string::npos);
  EXPECT_NE(svg.find(">payback P90, P50, P10 11.4</text>"), std::string::npos);
}

}  // namespace
}  // namespace kestrune
