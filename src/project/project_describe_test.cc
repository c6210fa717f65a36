/*
 * Checks the describe outputs and TitleOf against the fixture's clean project as read through
 * ScanProject. The tests cover text columns and group headings, and JSON values including
 * non-finite reals and a title that is not UTF-8. They also check that the schema covers every
 * quantity and that the title is cut at the right line end.
 */
#include "project/project_describe.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "project/project_fixture_testutil.h"
#include "project/project_scan.h"

namespace kestrune {
namespace {

// Values of the fixture's clean project, as the scanner reads them.
ProjectValues CleanValues() {
  return ScanProject(ProjectText(JoinLines(CleanProjectLines()))).values;
}

TEST(ProjectDescribeTest, TextLinesGroupedWithUnitAndRecord) {
  std::string text = DescribeText("Test project", CleanValues());
  const std::string head =
      "Test project\n"
      "\n"
      "Field\n"
      "  wellfac    0.8             factor                record 10\n"
      "  wellmw     4 6 8           MW                    record 12\n";
  // Only the head is compared exactly; later groups are found by search, so rows elsewhere can
  // change without breaking this check.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("\nRun settings\n"
                      "  nreal      1000            count                 "
                      "record 43\n"),
            std::string::npos);
  EXPECT_NE(text.find("  acc        0.0001          fraction per year     "
                      "record 49\n"),
            std::string::npos);
}

TEST(ProjectDescribeTest, JsonKeyedByNameInTheFilesUnits) {
  ProjectValues values = CleanValues();
  float inf = std::numeric_limits<float>::infinity();
  values[QuantityIndex(*FindQuantity("capacity"))].reals[0] = -inf;
  values[QuantityIndex(*FindQuantity("wellmw"))].reals[1] =
      std::numeric_limits<float>::quiet_NaN();
  // The lone byte 0xE9 is not valid UTF-8, so DescribeJson replaces it with U+FFFD, whose UTF-8
  // bytes the next check expects.
  nlohmann::json j = nlohmann::json::parse(
      DescribeJson("Caf\xe9 project", values));  // not UTF-8: replaced
  EXPECT_EQ(j["title"], "Caf\xef\xbf\xbd project");
  // One key for the title plus one per quantity.
  EXPECT_EQ(j.size(), 1u + kProjectQuantityCount);
  EXPECT_EQ(j["capacity"]["value"], "-inf");
  EXPECT_EQ(j["wellmw"]["value"], nlohmann::json::parse("[4, \"nan\", 8]"));
  EXPECT_EQ(j["prepdur"],
            nlohmann::json::parse(R"({"value": [18, 24, 30], "unit": "months",
                                      "record": 6, "group": "schedule"})"));
  EXPECT_EQ(j["nreal"]["value"], 1000);
  // The shortest decimal of the single, not of the double it widens to.
  EXPECT_NE(DescribeJson("t", values).find("\"value\": 0.3,"),
            std::string::npos);
}

TEST(ProjectDescribeTest, SchemaNamesEveryQuantity) {
  nlohmann::json schema = nlohmann::json::parse(ProjectSchema());
  // The title plus every quantity name are required.
  EXPECT_EQ(schema["required"].size(), 1u + kProjectQuantityCount);
  for (const ProjectQuantity& q : ProjectQuantities()) {
    const nlohmann::json& p = schema["properties"][q.name];
    EXPECT_EQ(p["properties"]["record"]["const"], q.record) << q.name;
    EXPECT_EQ(p["properties"]["unit"]["const"], q.unit) << q.name;
  }
  EXPECT_EQ(schema["properties"]["nclass"]["properties"]["value"],
            nlohmann::json::parse(
                R"({"type": "integer", "minimum": 1, "maximum": 50})"));
  EXPECT_EQ(schema["properties"]["plantcost"]["x-sign"],
            "negative: a cost, added to the cash flow as drawn");
}

TEST(ProjectDescribeTest, TitleIsTheFirstRecord) {
  EXPECT_EQ(TitleOf("My project\r\nx\n"), "My project");
  EXPECT_EQ(TitleOf("My project"), "My project");
  // With no line feed, the carriage return stays part of the title.
  EXPECT_EQ(TitleOf("ends in a return\r"), "ends in a return\r");
  EXPECT_EQ(TitleOf(""), "");
}

}  // namespace
}  // namespace kestrune
