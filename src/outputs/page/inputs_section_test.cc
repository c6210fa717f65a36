#include "outputs/page/inputs_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/page_data.h"
#include "outputs/page/page_fixtures_testutil.h"
#include "project/project_changes.h"
#include "project/project_file.h"
#include "textio/channel.h"
#include "textio/io.h"

namespace kestrune {
namespace {

// examples/Project01.dat's values and title, with `changes` applied as a
// run applies --set.
ProjectInputs ExampleInputs(const std::vector<std::string>& changes) {
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  ProjectInputs inputs;
  inputs.title = "Example project: 55 MW single-flash geothermal power plant";
  inputs.values = ReadProjectValues(
      io, std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat");
  std::string error;
  auto parsed = ParseChanges(changes, &error);
  EXPECT_TRUE(parsed.has_value()) << error;
  inputs.changes = ApplyChanges(inputs.values, *parsed);
  return inputs;
}

TEST(InputsTest, EveryQuantityInItsGroupWithTheFilesValueOfAChange) {
  ProjectInputs inputs =
      ExampleInputs({"price=0.08,0.1,0.12", "nreal=300", "wellfac=0.8"});
  // --deterministic after --set: the price changes twice; the file's value
  // is the one before the first change.
  std::vector<ChangeRecord> flat =
      ApplyChanges(inputs.values, DeterministicChanges(inputs.values));
  inputs.changes.insert(inputs.changes.end(), flat.begin(), flat.end());
  InputsData data = InputsOf(inputs);
  EXPECT_EQ(data.title, inputs.title);
  std::vector<std::string> groups, names;
  for (const InputGroup& g : data.groups) {
    groups.push_back(g.name);
    for (const InputRow& r : g.rows) names.push_back(g.name + ":" + r.name);
  }
  EXPECT_EQ(groups,
            (std::vector<std::string>{"field", "drilling", "plant", "schedule",
                                      "economics", "run settings"}));
  EXPECT_EQ(names.size(), 27u);
  EXPECT_EQ(names.front(), "field:wellfac");
  EXPECT_EQ(names[7], "plant:capacity");
  EXPECT_EQ(names.back(), "run settings:acc");
  const InputRow& price = data.groups[4].rows[5];
  ASSERT_EQ(price.name, "price");
  EXPECT_EQ(price.unit, "USD per kWh");
  EXPECT_EQ(price.value, "0.1 0.1 0.1");
  EXPECT_EQ(price.was, "0.04 0.05 0.06");
  EXPECT_EQ(price.meaning.rfind("Electricity price: ", 0), 0u);
  const InputRow& nreal = data.groups[5].rows[0];
  EXPECT_EQ(nreal.value, "300");
  EXPECT_EQ(nreal.was, "1000");
  // Set to the value it had: still the command line's, and said so.
  EXPECT_EQ(data.groups[0].rows[0].value, "0.8");
  EXPECT_EQ(data.groups[0].rows[0].was, "0.8");
  // A quantity the command line left alone has no mark; a triple that
  // --deterministic flattened has one.
  EXPECT_EQ(data.groups[2].rows[0].name, "capacity");
  EXPECT_EQ(data.groups[2].rows[0].was, std::nullopt);
  EXPECT_EQ(data.groups[4].rows[4].name, "omesc");
  EXPECT_EQ(data.groups[4].rows[4].was, "0.02 0.03 0.04");
}

TEST(InputsSectionTest, ATableOfEveryQuantityWithChangesMarkedInWords) {
  PageData page = ExamplePage();
  page.inputs = InputsOf(ExampleInputs({"price=0.08,0.1,0.12"}));
  std::string html;
  InputsSection(page, html);
  EXPECT_EQ(html.rfind("<section id=\"inputs\">\n<h2>Inputs</h2>", 0), 0u);
  EXPECT_NE(html.find("title line: \u201cExample project: 55 MW "
                      "single-flash geothermal power plant\u201d."),
            std::string::npos);
  EXPECT_EQ(Count(html, "<tr><th colspan=\"5\">"), 6u);
  EXPECT_NE(html.find("<tr><th colspan=\"5\">Run settings</th></tr>"),
            std::string::npos);
  EXPECT_EQ(Count(html, "<tr><th>"), 28u);  // the header row, 27 rows
  // The changed value in bold, the mark and the file's value in words.
  EXPECT_NE(html.find("<td class=\"num\"><strong>0.08 0.1 0.12</strong></td>"
                      "<td>\u25cf changed; was 0.04 0.05 0.06</td></tr>"),
            std::string::npos);
  EXPECT_EQ(Count(html, "<strong>"), 1u);
  EXPECT_EQ(Count(html, "changed; was"), 1u);
  EXPECT_NE(
      html.find(
          "<tr><th>wellmw</th><td>Output of one production well, "
          "and of each make-up well.</td><td style=\"overflow-wrap: normal\">MW"
          "</td><td "
          "class=\"num\">4 6 8</td><td></td></tr>"),
      std::string::npos);

  // Without changes: no column for them, and a sentence that says so.
  page.inputs = InputsOf(ExampleInputs({}));
  html.clear();
  InputsSection(page, html);
  EXPECT_EQ(html.find("Command line"), std::string::npos);
  EXPECT_NE(html.find("The command line changed none of them."),
            std::string::npos);
  EXPECT_EQ(Count(html, "<tr><th colspan=\"4\">"), 6u);
  EXPECT_NE(
      html.find(
          "<tr><th>wellmw</th><td>Output of one production well, "
          "and of each make-up well.</td><td style=\"overflow-wrap: normal\">MW"
          "</td><td "
          "class=\"num\">4 6 8</td></tr>"),
      std::string::npos);

  // A run not from a file has no inputs and no section.
  page.inputs.reset();
  html.clear();
  InputsSection(page, html);
  EXPECT_EQ(html, "");
}

}  // namespace
}  // namespace kestrune
