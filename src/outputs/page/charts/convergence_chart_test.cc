/*
 * Checks the convergence chart on the example page: its logarithmic count labels, where the P50
 * markers land, one interval band per series, and how a missing interval breaks a band. It also
 * checks the note given for each degenerate page.
 */
#include "outputs/page/charts/convergence_chart.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"

namespace kestrune {
namespace {

TEST(ConvergenceChartTest, LogarithmicAxisAndIntervalBands) {
  // Checkpoints 100 .. 1,000 over pixels 80..880: 500 at
  // 80 + 800 * log10(5), 200 at 80 + 800 * log10(2).
  std::string svg = ConvergenceChart(ExamplePage());
  for (const char* label :
       {">100</text>", ">200</text>", ">500</text>", ">1,000</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  // log10(5) is 0.69897, so 500 lands at 80 + 559.18 = 639.18; log10(2) is 0.30103, which puts 200
  // at 320.82.
  EXPECT_NE(svg.find("<circle class=\"dot-p50\" cx=\"639.18\""),
            std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"dot-p50\" cx=\"320.82\""),
            std::string::npos);
  for (const char* band :
       {"<path class=\"cband-p90\"", "<path class=\"cband-p50\"",
        "<path class=\"cband-p10\""}) {
    EXPECT_EQ(Count(svg, band), 1u) << band;
  }
  // An interval missing at the second checkpoint splits that band.
  PageData d = ExamplePage();
  // Only P50's interval at index 1 is removed. The checkpoint before it becomes a run of one and
  // gets no band, so one P50 band remains, while P90 is untouched.
  d.precision->trace[1].quantiles[1].interval.reset();
  svg = ConvergenceChart(d);
  EXPECT_EQ(Count(svg, "<path class=\"cband-p50\""), 1u);  // 500..1,000
  EXPECT_EQ(Count(svg, "<path class=\"cband-p90\""), 1u);
}

TEST(ConvergenceChartTest, DegenerateDataGivesANote) {
  ExpectNotes(
      ConvergenceChart,
      {
          {"example convergence", [](PageData&) {}, ""},
          {"no precision", [](PageData& d) { d.precision.reset(); },
           "Precision figures were not computed for this run."},
          {"no checkpoints", [](PageData& d) { d = OneRealisationPage(); },
           "at least two checkpoints; this run has none."},
          {"one checkpoint", [](PageData& d) { d.precision->trace.resize(1); },
           "at least two checkpoints; this run has one."},
      });
}

}  // namespace
}  // namespace kestrune
