#include "outputs/page/charts/chart_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrune {
namespace {

using Places = std::vector<std::pair<double, double>>;

// A legend entry whose text is `characters` wide: 7.8 pixels each at the
// legend's font, after a 34-pixel swatch and before a 26-pixel gap.
LegendItem Entry(size_t characters) {
  return AreaItem(std::string(characters, 'a'), "band");
}

TEST(ChartKitTest, LegendWrapsBeforeTheRightMargin) {
  // 10 characters take 34 + 78 + 26 = 138 pixels: two fit in a drawing
  // 300 wide (up to 284), the third goes to a second row.
  std::vector<LegendItem> items = {Entry(10), Entry(10), Entry(10)};
  EXPECT_EQ(LegendPlaces(items, 300), (Places{{16, 20}, {154, 20}, {16, 38}}));
  EXPECT_EQ(LegendBaseline(items, 300), 38);
  // An entry wider than the drawing still starts its row.
  EXPECT_EQ(LegendPlaces({Entry(100), Entry(1)}, 300),
            (Places{{16, 20}, {16, 38}}));
  EXPECT_EQ(LegendBaseline({}, 300), 0);
  // The plot starts below the legend and the rows of labels above it.
  EXPECT_EQ(PlotTop(0, 0), kPlotTop);
  EXPECT_EQ(PlotTop(38, 2), 38 + 16 + 2 * kRowStep);
}

TEST(ChartKitTest, TopLabelsStayOverThePlotAndStackWhereTheyMeet) {
  Frame frame;  // 80 .. 880
  frame.top = 100;
  // "make-up" (54.6 pixels) near the left edge is pushed in to 107.3;
  // "commissioning" (101.4) to 130.7, where it meets the first and goes a
  // row up; a narrow label near the right edge keeps its place.
  TopLabels labels = LayOutTopLabels(
      {{82, "make-up"}, {100, "commissioning"}, {870, "x"}}, frame);
  ASSERT_EQ(labels.centres.size(), 3u);
  EXPECT_NEAR(labels.centres[0], 107.3, 1e-9);
  EXPECT_NEAR(labels.centres[1], 130.7, 1e-9);
  EXPECT_EQ(labels.centres[2], 870);
  EXPECT_EQ(labels.rows, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(labels.row_count, 2);

  Svg svg("c", 960, 400, "t");
  DrawTopLabels(svg, labels, frame);
  std::string markup = svg.Finish();
  for (const char* text :
       {"<text class=\"label\" x=\"107.3\" y=\"92\" text-anchor=\"middle\">"
        "make-up</text>",
        "<text class=\"label\" x=\"130.7\" y=\"74\" text-anchor=\"middle\">"
        "commissioning</text>",
        "<text class=\"label\" x=\"870\" y=\"92\" text-anchor=\"middle\">"
        "x</text>"}) {
    EXPECT_NE(markup.find(text), std::string::npos) << text;
  }

  // A label wider than the plot is centred on it.
  Frame narrow{0, 10, 56, 340};
  EXPECT_EQ(LayOutTopLabels({{2, "commissioning"}}, narrow).centres,
            (std::vector<double>{5}));
  EXPECT_EQ(LayOutTopLabels({}, frame).row_count, 0);
}

TEST(ChartKitTest, RunsOfDrawablePoints) {
  using Spans = std::vector<std::pair<size_t, size_t>>;
  struct Case {
    std::string drawable;  // '1' where a point can be drawn
    Spans runs;
  };
  const Case cases[] = {
      {"1101110", {{0, 1}, {3, 5}}},
      {"1000001", {{0, 0}, {6, 6}}},
      {"1", {{0, 0}}},
      {"000", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        Runs(c.drawable.size(), [&](size_t i) { return c.drawable[i] == '1'; }),
        c.runs)
        << c.drawable;
  }
}

TEST(ChartKitTest, NotesAreEscapedParagraphs) {
  EXPECT_EQ(ChartNote("P90 < P10 & more"),
            "<p class=\"note\">P90 &lt; P10 &amp; more</p>\n");
}

}  // namespace
}  // namespace kestrune
