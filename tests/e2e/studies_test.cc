// Studies beyond one run, from the command line: runs over several well
// fields (--fields) and comparisons of alternatives (kestrune compare),
// checked against plain scripted runs of the same projects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "program_runner.h"
#include "project_files.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using e2e::CopyProject;
using e2e::CopyProjectWith;
using e2e::Fields;
using e2e::RunProgram;
using e2e::RunResult;
using e2e::SplitLines;

RunResult RunIn(const fs::path& work, const std::vector<std::string>& args) {
  WriteBytes(work / "empty", "");
  return RunProgram(work, work / "empty", RLIM_INFINITY, args);
}

// Every output of a run, as bytes.
struct Outputs {
  std::string out, err, json, csv, html;
  bool operator==(const Outputs&) const = default;
};

Outputs RunWithEveryOutput(const fs::path& work,
                           std::vector<std::string> args) {
  for (const char* name : {"o.json", "o.csv", "o.html"})
    fs::remove(work / name);
  args.insert(args.end() - 1,
              {"--json", "o.json", "--csv", "o.csv", "--html", "o.html"});
  RunResult run = RunIn(work, args);
  EXPECT_EQ(run.status, 0) << run.err;
  return {run.out, run.err, ReadBytes(work / "o.json"),
          ReadBytes(work / "o.csv"), ReadBytes(work / "o.html")};
}

// --fields 1 is the plain run, byte for byte in every output.
TEST(FieldsCommandLine, OneFieldIsThePlainRun) {
  const ScratchDir work;
  CopyProject(e2e::kExampleProject, work.path(), "p.dat", 300);
  const Outputs plain =
      RunWithEveryOutput(work.path(), {"--seed", "3", "p.dat"});
  const Outputs one = RunWithEveryOutput(
      work.path(), {"--seed", "3", "--fields", "1", "p.dat"});
  EXPECT_EQ(one, plain);
  // --realisations N is the project's own count set to N.
  CopyProject(e2e::kExampleProject, work.path(), "q.dat", 200);
  const Outputs own = RunWithEveryOutput(work.path(), {"--seed", "3", "q.dat"});
  Outputs set = RunWithEveryOutput(
      work.path(), {"--seed", "3", "--realisations", "200", "p.dat"});
  EXPECT_EQ(set.out, own.out);
  EXPECT_EQ(set.csv, own.csv);
}

// A study over three fields: the same outputs on 1, 2 and 3 threads; no
// report's records; the fields and the variance between them on standard
// output; field k's rows are the plain run of its seed.
TEST(FieldsCommandLine, ThreeFields) {
  const ScratchDir work;
  CopyProject(e2e::kExampleProject, work.path(), "p.dat");
  const std::vector<std::string> args = {
      "--seed", "11", "--fields", "3", "--realisations", "400", "p.dat"};
  std::vector<std::string> one = args, three = args;
  one.insert(one.begin(), {"--threads", "1"});
  three.insert(three.begin(), {"--threads", "3"});
  const Outputs study = RunWithEveryOutput(work.path(), one);
  EXPECT_EQ(RunWithEveryOutput(work.path(), three), study);
  std::vector<std::string> two = args;
  two.insert(two.begin(), {"--threads", "2"});
  EXPECT_EQ(RunWithEveryOutput(work.path(), two), study);

  const std::vector<std::string> lines = SplitLines(study.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Well fields: 3, each followed by 400 "
                           "realisations; ",
                           0),
            0u)
      << lines[0];
  EXPECT_NE(lines[1].find(" of the variance of the rate of return lies "
                          "between the fields"),
            std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("Rate of return, sample quantiles of 1,200 "
                           "realisations in 3 well fields with 95 % "
                           "intervals: ",
                           0),
            0u)
      << lines[2];
  EXPECT_NE(study.out.find("The intervals treat the 3 well fields as "
                           "independent clusters"),
            std::string::npos);
  EXPECT_EQ(study.out.find("IRR"), std::string::npos);  // no report records

  // Field 2 again alone, from its own seed (as the JSON lists it).
  const nlohmann::json j = nlohmann::json::parse(study.json);
  const int seed2 = j["fields"]["fields"][1]["seed"];
  RunResult alone =
      RunIn(work.path(), {"--seed", std::to_string(seed2), "-q",
                          "--realisations", "400", "--csv", "f2.csv", "p.dat"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::vector<std::string> rows = SplitLines(study.csv);
  const std::vector<std::string> own = SplitLines(ReadBytes(work / "f2.csv"));
  ASSERT_EQ(rows.size(), 1201u);
  ASSERT_EQ(own.size(), 401u);
  // The study's rows carry the field first; the rate of return follows
  // the realisation's number in both.
  for (size_t k = 1; k <= 400; ++k) {
    const std::vector<std::string> f = Fields(rows[400 + k]);
    const std::vector<std::string> g = Fields(own[k]);
    ASSERT_EQ(f[0], "2");
    EXPECT_EQ(f[1], g[0]);
    EXPECT_EQ(f[2], g[1]) << k;
  }
}

// The columns of the comparison's CSV rows, per realisation.
enum Column { kAlternative, kField, kRealisation, kRate, kNpv };
constexpr int kRateDifference = 8, kNpvDifference = 9;

// Two alternatives that differ only in price: paired; each realisation's
// figures are those of the two plain runs, their differences the
// differences of the plain runs' rows, and every realisation of the dearer
// price earns more.
TEST(CompareCommandLine, PriceOnlyAlternativesArePaired) {
  const ScratchDir work;
  CopyProject(e2e::kExampleProject, work.path(), "p.dat", 250);
  RunResult base =
      RunIn(work.path(), {"-q", "--seed", "8", "--csv", "a.csv", "p.dat"});
  RunResult high =
      RunIn(work.path(), {"-q", "--seed", "8", "--set", "price=0.06,0.08,0.1",
                          "--csv", "b.csv", "p.dat"});
  ASSERT_EQ(base.status, 0) << base.err;
  ASSERT_EQ(high.status, 0) << high.err;
  RunResult cmp =
      RunIn(work.path(), {"compare", "-q", "--seed", "8", "--csv", "d.csv",
                          "--per-realisation", "--json", "c.json", "base=p.dat",
                          "--set", "high:price=0.06,0.08,0.1", "high=p.dat"});
  ASSERT_EQ(cmp.status, 0) << cmp.err;
  const std::vector<std::string> a = SplitLines(ReadBytes(work / "a.csv"));
  const std::vector<std::string> b = SplitLines(ReadBytes(work / "b.csv"));
  const std::vector<std::string> d = SplitLines(ReadBytes(work / "d.csv"));
  ASSERT_EQ(d.size(), 501u);
  const std::vector<std::string> run_header = Fields(a[0]);
  const size_t rate = 1;
  const size_t npv = static_cast<size_t>(
      std::find(run_header.begin(), run_header.end(), "npv_musd") -
      run_header.begin());
  for (size_t k = 1; k <= 250; ++k) {
    const std::vector<std::string> fa = Fields(a[k]), fb = Fields(b[k]);
    const std::vector<std::string> da = Fields(d[k]), db = Fields(d[250 + k]);
    ASSERT_EQ(da[kAlternative], "base");
    ASSERT_EQ(db[kAlternative], "high");
    EXPECT_EQ(da[kRate], fa[rate]);
    EXPECT_EQ(db[kRate], fb[rate]);
    EXPECT_EQ(da[kNpv], fa[npv]);
    EXPECT_EQ(db[kNpv], fb[npv]);
    const double rate_difference =
        double{std::strtof(fb[rate].c_str(), nullptr)} -
        double{std::strtof(fa[rate].c_str(), nullptr)};
    const double npv_difference = std::strtod(fb[npv].c_str(), nullptr) -
                                  std::strtod(fa[npv].c_str(), nullptr);
    EXPECT_EQ(std::strtod(db[kRateDifference].c_str(), nullptr),
              rate_difference);
    EXPECT_EQ(std::strtod(db[kNpvDifference].c_str(), nullptr), npv_difference);
    EXPECT_GT(rate_difference, 0) << k;
  }
  const nlohmann::json j = nlohmann::json::parse(ReadBytes(work / "c.json"));
  const nlohmann::json& c = j["comparisons"][0];
  EXPECT_EQ(c["pairing"], "paired (common random numbers)");
  EXPECT_EQ(c["rate_of_return"]["better"]["count"], 250);
  EXPECT_EQ(c["rate_of_return"]["better"]["share"], 1.0);
  EXPECT_EQ(c["npv_musd"]["better"]["share"], 1.0);
  EXPECT_EQ(j["alternatives"][1]["differing_inputs"][0]["name"], "price");
}

// Stronger wells drill fewer: the well fields take other deviates, and the
// comparison says so in every output.
TEST(CompareCommandLine, AnotherWellCountIsNotPaired) {
  const ScratchDir work;
  CopyProject(e2e::kExampleProject, work.path(), "p.dat", 100);
  RunResult cmp = RunIn(work.path(),
                        {"compare", "--seed", "42", "--json", "c.json", "p.dat",
                         "--set", "strong:wellmw=7,9,11", "strong=p.dat"});
  ASSERT_EQ(cmp.status, 0) << cmp.err;
  const std::string reason =
      "not paired, because the well field takes 29 deviates in strong and "
      "40 in p (10 and 16 production wells, 9 and 8 reinjection wells)";
  EXPECT_NE(cmp.out.find("strong - p: " + reason +
                         "; compared as "
                         "independent samples"),
            std::string::npos)
      << cmp.out;
  const nlohmann::json j = nlohmann::json::parse(ReadBytes(work / "c.json"));
  EXPECT_EQ(j["comparisons"][0]["pairing"], reason);
  EXPECT_EQ(j["comparisons"][0]["paired"], false);
}

// An alternative against itself differs in nothing; the comparison is the
// same on 1, 2 and 3 threads.
TEST(CompareCommandLine, ItselfAndThreads) {
  const ScratchDir work;
  CopyProject(e2e::kExampleProject, work.path(), "p.dat", 150);
  auto compare = [&](const char* threads) {
    RunResult run =
        RunIn(work.path(), {"compare", "--threads", threads, "--fields", "2",
                            "--json", "c.json", "--csv", "c.csv", "a=p.dat",
                            "b=p.dat", "--set", "c:life=25", "c=p.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out + ReadBytes(work / "c.json") + ReadBytes(work / "c.csv");
  };
  const std::string one = compare("1");
  EXPECT_EQ(compare("2"), one);
  EXPECT_EQ(compare("3"), one);
  const nlohmann::json j = nlohmann::json::parse(ReadBytes(work / "c.json"));
  const nlohmann::json& itself = j["comparisons"][0];
  EXPECT_EQ(itself["paired"], true);
  for (const char* figure : {"rate_of_return", "npv_musd"}) {
    EXPECT_EQ(itself[figure]["mean"], 0.0);
    EXPECT_EQ(itself[figure]["p50"]["value"], 0.0);
    EXPECT_EQ(itself[figure]["better"]["count"], 0);
  }
  EXPECT_EQ(j["alternatives"][1]["differing_inputs"].size(), 0u);
}

// An alternative that fails is named, and nothing is written.
TEST(CompareCommandLine, AFailingAlternativeIsNamedAndNothingWritten) {
  const ScratchDir work;
  CopyProject(e2e::kExampleProject, work.path(), "p.dat", 50);
  CopyProjectWith(e2e::kExampleProject, work.path(), "bad.dat",
                  {{18, "2 x 4"}});
  RunResult bad = RunIn(work.path(), {"compare", "-q", "--json", "c.json",
                                      "p.dat", "worse=bad.dat"});
  EXPECT_EQ(bad.status, 4);
  EXPECT_EQ(bad.err,
            "kestrune: alternative worse (bad.dat): bad.dat: record 18: Bad "
            "real number in item 2 of list input\n");
  EXPECT_FALSE(fs::exists(work / "c.json"));
  RunResult twice = RunIn(work.path(), {"compare", "p.dat", "p.dat"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err,
            "kestrune: compare: two alternatives are named p: name them "
            "NAME=PROJECT (see kestrune compare --help)\n");
  RunResult unknown = RunIn(
      work.path(), {"compare", "a=p.dat", "b=p.dat", "--set", "c:life=25"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "kestrune: --set c:life=25: no alternative is named c\n");
}

}  // namespace
}  // namespace kestrune
