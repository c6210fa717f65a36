/*
 * Checks how compare names its alternatives from the command line and which --set changes reach
 * each one.
 */
#include "cli/compare_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

// The cases trace NameAlternative's rules: a '=' after a '/' is the path's, a leading '=' gives no
// name, a leading dot is no extension, and an empty file name falls back to the whole text.
TEST(CompareRunTest, NamesOfAlternatives) {
  struct Case {
    const char* text;
    const char* name;
    const char* path;
  } cases[] = {
      {"base=Project01.dat", "base", "Project01.dat"},
      {"Project01.dat", "Project01", "Project01.dat"},
      {"runs/high.price.dat", "high.price", "runs/high.price.dat"},
      {"./a=b.dat", "a=b", "./a=b.dat"},  // a '=' after a '/' is a path's
      {"x=runs/a=b.dat", "x", "runs/a=b.dat"},
      {"=p.dat", "=p", "=p.dat"},  // no name before the '='
      {".hidden", ".hidden", ".hidden"},
      {"folder/", "folder/", "folder/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const AlternativeName n = NameAlternative(c.text);
    EXPECT_EQ(n.name, c.name);
    EXPECT_EQ(n.path, c.path);
  }
}

TEST(CompareRunTest, ChangesOfOneAlternative) {
  const std::vector<std::string> names = {"base", "high", "large"};
  const std::vector<std::string> set = {"life=25", "high:price=0.1",
                                        "large:capacity=80", "high:omcost=2"};
  auto changes_of = [&](const std::string& name) {
    std::vector<std::string> changes;
    EXPECT_FALSE(ChangesOf(set, name, names, changes).refused());
    return changes;
  };
  // Changes for every alternative and targeted ones keep their order in the set; targeted ones
  // lose their NAME: prefix.
  EXPECT_EQ(changes_of("base"), std::vector<std::string>{"life=25"});
  EXPECT_EQ(changes_of("high"),
            (std::vector<std::string>{"life=25", "price=0.1", "omcost=2"}));
  EXPECT_EQ(changes_of("large"),
            (std::vector<std::string>{"life=25", "capacity=80"}));
  // A target missing from names is refused even though the alternative asked for is known.
  std::vector<std::string> changes;
  const Refusal refused =
      ChangesOf({"small:capacity=20"}, "base", names, changes);
  EXPECT_EQ(refused.status, kExitUsage);
  EXPECT_EQ(refused.text,
            "--set small:capacity=20: no alternative is named small");
}

}  // namespace
}  // namespace kestrune
