/*
 * Checks how a scripted run's and a comparison's command lines are parsed, through two helpers
 * that put the program's and the command's names in front and call ParseRunLine or
 * ParseCompareLine. Each case looks at either the parsed options or the Answer. Help and the
 * version go to standard output with kExitDone. A usage error is one line on standard error with
 * kExitUsage, ending with a pointer to that command's help. The cases cover the defaults, how
 * numbers are read and their ranges, which values led by a dash are refused, and the options that
 * cannot go together.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune {
namespace {

// The parser takes args[0] as the program's name and, for a run, reads options from args[1] on.
// The summary and the command list only feed the help text.
CommandLine<RunOptions> Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrune");
  return ParseRunLine(args, "kestrune: a run.", "  kestrune compare\n");
}

// A seed of -42 shows that a negative number after --seed is read as its value, not as an option.
// For --csv, "-" is kept as standard output, and a project name with a space arrives whole.
TEST(CommandLineTest, OptionsOfARun) {
  CommandLine<RunOptions> line =
      Parse({"--seed", "-42", "--report", "r.txt", "--csv", "-", "--json",
             "j.json", "--html", "p.html", "--threads", "3", "--quiet",
             "--precision", "0.0005", "my project.dat"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  const StudyOptions& o = line.options->study;
  EXPECT_EQ(line.options->project, "my project.dat");
  EXPECT_EQ(o.request.seed, -42);
  EXPECT_EQ(line.options->report, "r.txt");
  EXPECT_EQ(o.csv, "-");
  EXPECT_EQ(o.json, "j.json");
  EXPECT_EQ(o.html, "p.html");
  EXPECT_EQ(o.request.threads, 3);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.request.precision, 0.0005);
  EXPECT_EQ(line.answer.err, "");
}

// --keep-going is allowed with a data file but refused with --report, and the error gives the
// whole reason on one line.
TEST(CommandLineTest, KeepGoingIsNotForTheReportFile) {
  CommandLine<RunOptions> going =
      Parse({"--keep-going", "--json", "j.json", "p.dat"});
  ASSERT_TRUE(going.options.has_value()) << going.answer.err;
  EXPECT_TRUE(going.options->study.request.keep_going);
  CommandLine<RunOptions> refused =
      Parse({"--keep-going", "--report", "r.txt", "p.dat"});
  EXPECT_FALSE(refused.options.has_value());
  EXPECT_EQ(refused.answer.status, kExitUsage);
  EXPECT_EQ(refused.answer.err,
            "kestrune: --report cannot go with --keep-going: the report file "
            "is the dialogue's, which stops at a realisation without a rate "
            "of return (see kestrune --help)\n");
}

// Without --hurdle, hurdle_rate() falls back to the discount rate, 0.08 here. A negative, infinite
// or NaN rate is a usage error.
TEST(CommandLineTest, DiscountAndHurdle) {
  CommandLine<RunOptions> line = Parse({"--discount", "0.08", "p.dat"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->study.request.discount, 0.08);
  EXPECT_EQ(line.options->study.request.hurdle_rate(),
            0.08);  // the discount rate
  line = Parse({"--discount", "0.08", "--hurdle", "0.12", "p.dat"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->study.request.hurdle_rate(), 0.12);
  for (std::vector<std::string> bad :
       {std::vector<std::string>{"--discount", "-1", "p.dat"},
        {"--discount", "inf", "p.dat"},
        {"--hurdle", "nan", "p.dat"}}) {
    CommandLine<RunOptions> refused = Parse(bad);
    EXPECT_FALSE(refused.options.has_value()) << bad[1];
    EXPECT_EQ(refused.answer.status, kExitUsage);
  }
}

// threads stays 0 by default even though "--threads 0" is refused below, so this 0 cannot come
// from a count typed on the command line.
TEST(CommandLineTest, Defaults) {
  CommandLine<RunOptions> line = Parse({"p.dat"});
  ASSERT_TRUE(line.options.has_value());
  EXPECT_EQ(line.options->study.request.seed, 1);
  EXPECT_EQ(line.options->study.request.threads, 0);
  EXPECT_EQ(line.options->study.request.precision, 0.001);
  EXPECT_FALSE(line.options->study.quiet);
  EXPECT_FALSE(line.options->study.request.keep_going);
  EXPECT_EQ(line.options->study.request.discount, 0.1);
  EXPECT_EQ(line.options->study.request.hurdle_rate(), 0.1);
  EXPECT_EQ(line.options->report, "");
}

TEST(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  CommandLine<RunOptions> help = Parse({"--help"});
  EXPECT_FALSE(help.options.has_value());
  EXPECT_EQ(help.answer.status, kExitDone);
  EXPECT_NE(help.answer.out.find("Usage: kestrune [OPTIONS] PROJECT"),
            std::string::npos);
  // Every exit status is documented.
  for (const char* status : {"  0  done", "  1  ", "  2  usage", "  3  the",
                             "  4  the", "  5  the", "  6  an"}) {
    EXPECT_NE(help.answer.out.find(status), std::string::npos) << status;
  }
  // The version answer is exactly "kestrune ", the version and a newline.
  CommandLine<RunOptions> version = Parse({"--version"});
  EXPECT_EQ(version.answer.out, std::string("kestrune ") + Version() + "\n");
  EXPECT_EQ(version.answer.status, kExitDone);
}

// Each case fails with kExitUsage and nothing on standard output. The cases cover an unknown
// option, no project, malformed or out-of-range numbers, empty values, values that read as
// options, two data files on standard output, a report on standard output, two projects, and
// --fields or --realisations clashing with other options.
TEST(CommandLineTest, UsageErrorsAreOneLinePointingToHelp) {
  const std::vector<std::string> cases[] = {
      {"--bogus", "p.dat"},
      {},
      {"--seed", "12x", "p.dat"},
      {"--seed", "2147483648", "p.dat"},
      {"--seed", "-2147483648", "p.dat"},
      {"--threads", "0", "p.dat"},
      {"--threads", "1025", "p.dat"},
      {"--threads", "2147483648", "p.dat"},
      {"--seed", "", "p.dat"},
      {"--seed=", "p.dat"},
      {"--seed", "0x10", "p.dat"},
      {"--seed", " 5", "p.dat"},
      {"--csv", "", "p.dat"},
      {"--json=", "a.dat", "p.dat"},
      {"--html", "--quiet", "p.dat"},
      {"--report", "-r.txt", "p.dat"},
      {"--threads", "-q", "p.dat"},
      {"--precision", "0", "p.dat"},
      {"--precision", "nan", "p.dat"},
      {"--csv", "-", "--json", "-", "p.dat"},
      {"--report", "-", "p.dat"},
      {"a.dat", "b.dat"},
      {"--fields", "0", "p.dat"},
      {"--fields", "2", "--report", "r.txt", "p.dat"},
      {"--realisations", "0", "p.dat"},
      {"--realisations", "5", "--set", "nreal=7", "p.dat"},
  };
  for (const auto& args : cases) {
    CommandLine<RunOptions> line = Parse(args);
    SCOPED_TRACE(line.answer.err);
    EXPECT_FALSE(line.options.has_value());
    EXPECT_EQ(line.answer.status, kExitUsage);
    EXPECT_EQ(line.answer.out, "");
    // Checked first so that taking the last 23 characters below cannot start before the string.
    // The prefix and the suffix alone already take 33.
    ASSERT_GE(line.answer.err.size(), 30u);
    EXPECT_EQ(line.answer.err.rfind("kestrune: ", 0), 0u);
    EXPECT_EQ(line.answer.err.substr(line.answer.err.size() - 23),
              " (see kestrune --help)\n");
    // The only newline is the last character, so the error is a single line.
    EXPECT_EQ(line.answer.err.find('\n'), line.answer.err.size() - 1);
  }
}

// Numbers are read as decimal. "010" gives 10 rather than octal 8, and "08" gives 8 rather than an
// error. A plus sign is accepted, and zeros may pad a value to any length.
TEST(CommandLineTest, NumbersAreDecimal) {
  struct Case {
    std::vector<std::string> args;
    int32_t seed;
    int threads;
  } cases[] = {
      {{"--seed", "010", "p"}, 10, 0},
      {{"--seed", "08", "p"}, 8, 0},
      {{"--seed=-0042", "p"}, -42, 0},
      {{"--seed", "+7", "--threads", "010", "p"}, 7, 10},
      {{"--seed", "00000000000000000000002147483647", "p"}, 2147483647, 0},
      {{"--threads", "1024", "p"}, 1, 1024},
  };
  for (const Case& c : cases) {
    CommandLine<RunOptions> line = Parse(c.args);
    ASSERT_TRUE(line.options.has_value()) << line.answer.err;
    EXPECT_EQ(line.options->study.request.seed, c.seed);
    EXPECT_EQ(line.options->study.request.threads, c.threads);
  }
}

// The error quotes the value as typed, leading zeros included, with the option's range. The seed's
// range runs from -2147483647 to 2147483647, which is why -2147483648 is a usage error above.
TEST(CommandLineTest, AValueOutOfRangeIsQuotedAsTyped) {
  EXPECT_EQ(Parse({"--seed", "99999999999999999999", "p"}).answer.err,
            "kestrune: --seed: 99999999999999999999 is outside -2147483647 "
            "to 2147483647 (see kestrune --help)\n");
  EXPECT_EQ(Parse({"--threads", "0001025", "p"}).answer.err,
            "kestrune: --threads: 0001025 is outside 1 to 1024 (see "
            "kestrune --help)\n");
}

// "-" is standard output for a data file and standard input for the
// project; after "--" a project's name may begin with '-'.
TEST(CommandLineTest, DashesAreStandardChannelsOrNames) {
  CommandLine<RunOptions> line = Parse({"--json", "-", "-"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->study.json, "-");
  EXPECT_EQ(line.options->project, "-");
  // After "--" the next argument is the project even though it begins with '-'. A data file whose
  // name begins with '-' is reached through "./", since a value starting with '-' is refused.
  line = Parse({"--csv", "./-c.csv", "--", "-p.dat"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->study.csv, "./-c.csv");
  EXPECT_EQ(line.options->project, "-p.dat");
}

// The two ends of the seed's range, and zero, are all accepted as given.
TEST(CommandLineTest, SeedLimitsAreTheDialogues) {
  EXPECT_EQ(Parse({"--seed", "2147483647", "p"}).options->study.request.seed,
            2147483647);
  EXPECT_EQ(Parse({"--seed", "-2147483647", "p"}).options->study.request.seed,
            -2147483647);
  EXPECT_EQ(Parse({"--seed", "0", "p"}).options->study.request.seed, 0);
}

// A change given before the project file takes one value: the project
// stays the project.
TEST(CommandLineTest, SetTakesOneValueEachTime) {
  CommandLine<RunOptions> line = Parse(
      {"--set", "price=0.1", "p.dat", "--json", "j.json", "--set=life=20"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->project, "p.dat");
  // --set gathers its values in order, whether given separately or as --set=VALUE, and an option
  // after the project still counts.
  EXPECT_EQ(line.options->study.set,
            (std::vector<std::string>{"price=0.1", "life=20"}));
}

TEST(CommandLineTest, FieldsAndRealisations) {
  CommandLine<RunOptions> line =
      Parse({"--fields", "20", "--realisations", "2000", "p.dat"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->study.request.fields, 20);
  EXPECT_EQ(line.options->study.request.realisations, 2000);
  // With neither option: one well field, and realisations left unset rather than given a number.
  line = Parse({"p.dat"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  EXPECT_EQ(line.options->study.request.fields, 1);
  EXPECT_FALSE(line.options->study.request.realisations.has_value());
  EXPECT_EQ(Parse({"--fields", "2", "--report", "r.txt", "p.dat"}).answer.err,
            "kestrune: --report cannot go with --fields above 1: the report "
            "file is the dialogue's, of one well field (see kestrune "
            "--help)\n");
}

// Both the program's and the command's names go in front, since the comparison's options start at
// args[2].
CommandLine<CompareOptions> Compare(std::vector<std::string> args) {
  args.insert(args.begin(), {"kestrune", "compare"});
  return ParseCompareLine(args, "kestrune compare: a comparison.");
}

TEST(CommandLineTest, Comparison) {
  // Options and alternatives may be interleaved. One file may serve under two names, and a change
  // prefixed "high:" is kept exactly as written.
  CommandLine<CompareOptions> line = Compare(
      {"--seed", "7", "base=a.dat", "--set", "high:price=0.1", "high=a.dat",
       "--fields", "3", "--csv", "c.csv", "--per-realisation"});
  ASSERT_TRUE(line.options.has_value()) << line.answer.err;
  const CompareOptions& o = *line.options;
  EXPECT_EQ(o.alternatives,
            (std::vector<std::string>{"base=a.dat", "high=a.dat"}));
  EXPECT_EQ(o.study.set, std::vector<std::string>{"high:price=0.1"});
  EXPECT_EQ(o.study.request.seed, 7);
  EXPECT_EQ(o.study.request.fields, 3);
  EXPECT_TRUE(o.csv_per_realisation);

  // One alternative is no comparison; a report belongs to a run.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"a.dat"},
        {"--report", "r.txt", "a.dat", "b.dat"},
        {"--fields", "0", "a.dat", "b.dat"}}) {
    CommandLine<CompareOptions> refused = Compare(bad);
    SCOPED_TRACE(refused.answer.err);
    EXPECT_FALSE(refused.options.has_value());
    EXPECT_EQ(refused.answer.status, kExitUsage);
    // The help pointer here names the compare command, hence the 31-character suffix.
    EXPECT_EQ(refused.answer.err.substr(refused.answer.err.size() - 31),
              " (see kestrune compare --help)\n");
  }
  CommandLine<CompareOptions> help = Compare({"--help"});
  EXPECT_EQ(help.answer.status, kExitDone);
  EXPECT_NE(help.answer.out.find("NAME:QUANTITY=VALUE"), std::string::npos);
}

}  // namespace
}  // namespace kestrune
