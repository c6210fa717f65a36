#include "command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kestrune {
namespace {

struct Ran {
  int status = -1;
  std::string out, err;
};

// The command line `args` (after the program's name), on a console in
// memory.
Ran RunLine(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrune");
  StringSink out, err;
  StringSource in("");
  const Console console{out, err, false, &in, {}, {}};
  Ran ran;
  ran.status = RunCommandLine(args, console);
  ran.out = out.data();
  ran.err = err.data();
  return ran;
}

// One entry a command, one without a name (the scripted run); the run's
// help lists every other command, and each command's help begins with its
// summary.
TEST(CommandsTest, TheTableIsWhatTheHelpSays) {
  std::set<std::string> names;
  int unnamed = 0;
  const Ran run_help = RunLine({"--help"});
  EXPECT_EQ(run_help.status, 0);
  for (const Command& command : Commands()) {
    if (command.name == nullptr) {
      ++unnamed;
      EXPECT_EQ(run_help.out.rfind(command.summary, 0), 0u);
      continue;
    }
    SCOPED_TRACE(command.name);
    EXPECT_TRUE(names.insert(command.name).second);
    EXPECT_NE(run_help.out.find(std::string("\n  ") + command.synopsis + "\n"),
              std::string::npos);
    const Ran help = RunLine({command.name, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(command.summary, 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  EXPECT_EQ(unnamed, 1);
}

// Empty values, and values that read as options, are refused for every
// option that takes a value, as its command declares it: a file's name
// may not begin with '-', a number may.
TEST(CommandsTest, ValuesAreCheckedByWhatEachOptionDeclares) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--report=", "p.dat"}, "--report: empty value (see kestrune --help)"},
      {{"compare", "--json=", "a.dat", "b.dat"},
       "--json: empty value (see kestrune compare --help)"},
      {{"compare", "--fields", "--quiet", "a.dat", "b.dat"},
       "--fields: --quiet looks like an option, not a value (see kestrune "
       "compare --help)"},
      {{"set", "p.dat", "life=25", "-o="},
       "-o: empty value (see kestrune set --help)"},
      {{"set", "p.dat", "life=25", "--output", "--force"},
       "--output: --force looks like an option, not a file name (write "
       "./--force for a file of that name) (see kestrune set --help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const Ran ran = RunLine(c.args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "kestrune: " + c.err + "\n");
  }
  // A value that is a negative number is a value.
  EXPECT_EQ(RunLine({"--discount", "-0.5", "--json", "j.json"}).err,
            "kestrune: PROJECT is required (see kestrune --help)\n");
}

// Only the first argument names a command, and only whole: any other
// command line is a run of the project it names.
TEST(CommandsTest, TheFirstArgumentNamesTheCommand) {
  const Ran named_like = RunLine({"compare.dat"});
  EXPECT_EQ(named_like.status, 3);
  EXPECT_EQ(named_like.err,
            "kestrune: cannot read project file compare.dat: No such file or "
            "directory\n");
  const Ran after_option = RunLine({"--seed", "1", "check"});
  EXPECT_EQ(after_option.err,
            "kestrune: cannot read project file check: No such file or "
            "directory\n");
  EXPECT_EQ(RunLine({"schema"}).status, 0);
}

}  // namespace
}  // namespace kestrune
