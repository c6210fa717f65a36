/*
 * Checks ReadFormSchema against the program's own ProjectSchema and its table of quantities, so
 * the form and the table cannot drift apart unnoticed. It also checks that a property added to the
 * schema becomes a field in a new group. Text that is no project schema must be refused, with an
 * error that names the quantity at fault.
 */
#include "server/form_schema.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "project/project_describe.h"
#include "project/quantities.h"

namespace kestrune::server {
namespace {

// On failure it records the error and returns no groups, and the test goes on with that failure
// already reported.
std::vector<FormGroup> Schema(const std::string& text) {
  std::string error;
  std::optional<std::vector<FormGroup>> groups = ReadFormSchema(text, &error);
  EXPECT_TRUE(groups.has_value()) << error;
  return groups.value_or(std::vector<FormGroup>{});
}

// The first field of that name in any group, or null.
const FormField* Find(const std::vector<FormGroup>& groups,
                      const std::string& name) {
  for (const FormGroup& g : groups) {
    for (const FormField& f : g.fields) {
      if (f.name == name) return &f;
    }
  }
  return nullptr;
}

TEST(ReadFormSchema, TheProgramsSchemaGroupedAsDescribeGroups) {
  std::vector<FormGroup> groups = Schema(ProjectSchema());
  std::vector<std::string> names;
  size_t fields = 0;
  for (const FormGroup& g : groups) {
    names.push_back(g.name);
    fields += g.fields.size();
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"field", "drilling", "plant", "schedule",
                                      "economics", "run settings"}));
  // The count equals the table's, so the form has no fields beyond the table's.
  EXPECT_EQ(fields, static_cast<size_t>(kProjectQuantityCount));
  // Every quantity of the table, with what the table says of it.
  for (const ProjectQuantity& q : ProjectQuantities()) {
    const FormField* f = Find(groups, q.name);
    ASSERT_NE(f, nullptr) << q.name;
    EXPECT_EQ(f->unit, q.unit);
    EXPECT_EQ(f->group, GroupName(q.group));
    EXPECT_EQ(f->record, q.record);
    EXPECT_EQ(f->description, q.meaning);
    EXPECT_EQ(f->ValueCount(), ValueCount(q)) << q.name;
  }
  EXPECT_EQ(Find(groups, "nclass")->whole_numbers, "1 to 50");
  EXPECT_EQ(Find(groups, "unused")->whole_numbers, "");
  EXPECT_EQ(Find(groups, "capfac")->plausible, "0 to 1");
  EXPECT_NE(Find(groups, "wellcost")->sign.find("negative"), std::string::npos);
}

TEST(ReadFormSchema, AQuantityAddedToTheSchemaIsAField) {
  nlohmann::ordered_json schema =
      nlohmann::ordered_json::parse(ProjectSchema());
  // A copy of an existing quantity, so that record and value kind come from it and only the name,
  // text, unit and group change.
  nlohmann::ordered_json added = schema["properties"]["wellfac"];
  added["title"] = "storage";
  added["description"] = "Heat stored in the reservoir.";
  added["properties"]["unit"]["const"] = "PJ";
  added["properties"]["group"]["const"] = "reservoir";
  schema["properties"]["storage"] = added;
  std::vector<FormGroup> groups = Schema(schema.dump());
  // The program's six groups plus "reservoir", which comes last because its property was added
  // last.
  ASSERT_EQ(groups.size(), 7u);
  EXPECT_EQ(groups.back().name, "reservoir");
  ASSERT_EQ(groups.back().fields.size(), 1u);
  EXPECT_EQ(groups.back().fields[0].name, "storage");
  EXPECT_EQ(groups.back().fields[0].unit, "PJ");
}

TEST(ReadFormSchema, RefusesWhatIsNoProjectSchema) {
  std::string error;
  EXPECT_FALSE(ReadFormSchema("not json", &error).has_value());
  EXPECT_FALSE(ReadFormSchema("{\"type\": \"object\"}", &error).has_value());
  // A property whose "properties" is empty fails at its unit, and the error must name "x".
  EXPECT_FALSE(
      ReadFormSchema("{\"properties\": {\"x\": {\"properties\": {}}}}", &error)
          .has_value());
  EXPECT_NE(error.find("x"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrune::server
