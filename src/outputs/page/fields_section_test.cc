/*
 * Tests FieldsSection against the fixture pages. The three-field page must give its table rows,
 * its pooled row, a single chart and both variance sentences. A page with the rate split and
 * decision figures removed must give the "cannot be told" sentence and no NPV. Overlapping streams
 * must be named in plural and singular wording, and a one-field page must give nothing at all.
 */
#include "outputs/page/fields_section.h"

#include <gtest/gtest.h>

#include <string>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"

namespace kestrune {
namespace {

TEST(FieldsSectionTest, ATableOfTheFieldsThePooledRowAndTheChart) {
  std::string html;
  FieldsSection(ThreeFieldPage(), html);
  // rfind with position 0 succeeds only at the very start, so this checks that nothing is written
  // before the section's heading.
  EXPECT_EQ(html.rfind("<section id=\"well-fields\">\n<h2>Well fields</h2>", 0),
            0u);
  EXPECT_NE(html.find("The study drew 3 well fields, each sized once from a "
                      "random stream of its own and followed by 300 "
                      "realisations of the project"),
            std::string::npos);
  // Builds the numeric cells the expected rows are written with, each carrying class "num".
  auto cells = [](std::vector<std::string> texts) {
    std::string row;
    for (const std::string& t : texts)
      row += "<td class=\"num\">" + t + "</td>";
    return row;
  };
  // Field, seed, wells, MW and brine as the report writes them, reinjection
  // wells, realisations, the field's P50 and its interval.
  for (const std::string& row :
       {"<tr>" +
            cells({"1", "42", "14", "64.2", "1500.5", "8", "300", "0.1100",
                   "0.1000 to 0.1200"}) +
            "</tr>",
        "<tr>" +
            cells({"3", "2042", "16", "66.2", "1520.5", "6", "300", "0.1200",
                   "no interval"}) +
            "</tr>",
        "<tr><th>All fields pooled</th>" +
            cells({"", "", "", "", "", "900", "0.1000", "0.0900 to 0.1300"}) +
            "</tr>"}) {
    // Each expected row must appear whole, cells in order. The third field's "no interval" is what
    // its P50 without an interval prints. Streaming the row names the one that failed.
    EXPECT_NE(html.find(row), std::string::npos) << row;
  }
  // Exactly one SVG element means the section draws only the P50 chart.
  EXPECT_EQ(Count(html, "<svg "), 1u);
  EXPECT_NE(html.find("id=\"chart-field-p50\""), std::string::npos);
  // The worked figures are 900 / 75.8 ≈ 11.9, shown as "12", and 900 / 30.9 ≈ 29.1, shown as "29".
  // Both sentences sit inside one paragraph.
  EXPECT_NE(
      html.find("<p>Of the variance of the rate of return, 25 % lies between "
                "the 3 well fields and 75 % within them (one-way analysis of "
                "variance); for its mean the 900 realisations are worth about "
                "12 independent ones (design effect 75.8). Of the variance of "
                "NPV, 10 % lies between the 3 well fields and 90 % within "
                "them (one-way analysis of variance); for its mean the 900 "
                "realisations are worth about 29 independent ones (design "
                "effect 30.9).</p>"),
      std::string::npos);
  // The fixture has no overlapping streams, so no note may appear.
  EXPECT_EQ(html.find("class=\"note\""), std::string::npos);
}

TEST(FieldsSectionTest, SplitsThatCannotBeToldAndOverlappingStreamsAreSaid) {
  PageData d = ThreeFieldPage();
  // Removing the rate split and the decision figures drives both fallbacks at once: the "cannot be
  // told" sentence and the absence of any NPV sentence.
  d.fields->rate_split.reset();
  d.decision.reset();
  d.fields->overlapping = {2, 3};
  std::string html;
  FieldsSection(d, html);
  EXPECT_NE(html.find("<p>How the variance of the rate of return splits "
                      "between the well fields cannot be told (every value "
                      "the same, or one that is not a finite number).</p>"),
            std::string::npos);
  // Without decision figures there is no NPV to split.
  EXPECT_EQ(html.find("NPV"), std::string::npos);
  // The apostrophe in "fields' streams" must come out escaped as &#39;.
  EXPECT_NE(html.find("<p class=\"note\">The random streams of fields 2, 3 "
                      "took more generator steps than the spacing between "
                      "the fields&#39; streams"),
            std::string::npos);
  d.fields->overlapping = {2};
  // FieldsSection appends to the string, so it is cleared before the second call.
  html.clear();
  FieldsSection(d, html);
  EXPECT_NE(html.find("The random stream of field 2 took"), std::string::npos);
}

// ExamplePage is a one-field run, so the whole output must be empty.
TEST(FieldsSectionTest, NothingForARunOfOneField) {
  std::string html;
  FieldsSection(ExamplePage(), html);
  EXPECT_EQ(html, "");
}

}  // namespace
}  // namespace kestrune
