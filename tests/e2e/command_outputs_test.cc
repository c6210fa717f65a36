// Every output of every command, byte for byte: a table of command lines,
// each run in a fresh folder that holds the example project and the small
// projects of command_outputs/inputs/, its standard output, standard error,
// exit status and every file it writes compared with the files kept under
// command_outputs/NAME/ (stdout, stderr, exit-status, file-NAME).
//
// The table covers the scripted run of the example with and without
// several well fields (console lines, report, CSV, JSON, page), a
// comparison paired and not (table, JSON, both CSVs, page), the commands on
// project files, each command's help, and the refusals (usage, a missing
// project, a project that is not feasible or that the model cannot hold).
// Small realisation counts keep the files small.
//
// With KESTRUNE_E2E_UPDATE=1 the kept files are rewritten from the runs
// instead (check every change by hand: these files say what the program
// writes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program_runner.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::e2e {
namespace {

// Holds one kept folder per case, plus the "inputs" folder whose small projects are copied into
// every work folder; the table check below skips "inputs" for that reason.
const fs::path kOutputsDir =
    fs::path(KESTRUNE_CASES_DIR) / ".." / "command_outputs";
// Copied into each work folder as Project01.dat, which is why the case arguments name the example
// by that file name only.
const fs::path kExample =
    fs::path(KESTRUNE_CASES_DIR) / "../../../examples/Project01.dat";

// One row of the table. Its name is both the kept folder under kOutputsDir and, with '-' turned to
// '_', the gtest parameter name, so it must stay unique after that replacement and use only
// letters, digits and hyphens.
struct OutputCase {
  const char* name;
  // Passed to the program after its own name; the run's working folder is the fresh work folder,
  // so relative paths such as "r.txt" or "no/x.json" resolve there.
  std::vector<std::string> args;
  // A file of the folder that is standard input; empty: an empty input.
  const char* stdin_name = "";
};

// The comparison of the README: a base, a higher price (paired with it)
// and a larger plant (not paired).
std::vector<std::string> Compare(std::vector<std::string> options) {
  // The seed and realisation count come first, then the caller's options, then the three
  // alternatives, so every option precedes the projects. Compare({"--json", "c.json"}) gives:
  // compare --seed 42 --realisations 150 --json c.json base=Project01.dat --set
  // high:price=0.05,0.06,0.07 high=Project01.dat --set large:capacity=80 large=Project01.dat.
  std::vector<std::string> args = {"compare", "--seed", "42", "--realisations",
                                   "150"};
  args.insert(args.end(), options.begin(), options.end());
  // Each "--set NAME:..." is pushed just before the "NAME=Project01.dat" it applies to, keeping
  // the pairing of a change with its alternative in the argument order.
  for (const char* arg :
       {"base=Project01.dat", "--set", "high:price=0.05,0.06,0.07",
        "high=Project01.dat", "--set", "large:capacity=80",
        "large=Project01.dat"}) {
    args.push_back(arg);
  }
  return args;
}

// A function-local static is built on first call, so the test instantiation and the duplicate-name
// check below both read this one vector, whatever order namespace-scope objects are initialised
// in.
const std::vector<OutputCase>& Cases() {
  static const std::vector<OutputCase> cases = {
      // A run of the example.
      {"run-lines", {"--seed", "7", "--realisations", "200", "Project01.dat"}},
      {"run-every-file",
       {"--seed", "7", "--realisations", "100", "--report", "r.txt", "--csv",
        "r.csv", "--json", "r.json", "--html", "r.html", "Project01.dat"}},
      {"run-settings",
       {"--seed=-11", "--realisations", "120", "--threads", "1", "--discount",
        "0.08", "--hurdle", "0.12", "--precision", "0.01", "--set",
        "price=0.06", "--set", "life=25", "--json", "-", "Project01.dat"}},
      {"run-csv-to-stdout",
       {"--seed", "3", "--realisations", "40", "--csv", "-", "Project01.dat"}},
      {"run-quiet-report",
       {"--quiet", "--seed", "5", "--realisations", "60", "--report", "q.txt",
        "Project01.dat"}},
      {"run-from-stdin",
       {"--seed", "9", "--realisations", "50", "-"},
       "Project01.dat"},
      {"run-deterministic",
       {"--deterministic", "--seed", "5", "--realisations", "20", "--json",
        "d.json", "Project01.dat"}},
      {"run-one-realisation",
       {"--seed", "2", "--realisations", "1", "--csv", "one.csv", "--html",
        "one.html", "Project01.dat"}},
      {"run-keep-going",
       {"--keep-going", "--seed", "1", "--realisations", "100", "--csv",
        "k.csv", "--json", "k.json", "--html", "k.html", "wide-price.dat"}},
      {"run-impossible-draws",
       {"--seed", "3", "--realisations", "100", "capfac.dat"}},
      {"run-too-many-bisections",
       {"--seed", "8", "--report", "a.txt", "acc.dat"}},
      // A study over well fields.
      {"fields-every-file",
       {"--seed", "7", "--fields", "3", "--realisations", "40", "--csv",
        "f.csv", "--json", "f.json", "--html", "f.html", "Project01.dat"}},
      {"fields-one-is-the-run",
       {"--seed", "7", "--fields", "1", "--realisations", "200",
        "Project01.dat"}},
      {"fields-keep-going",
       {"--keep-going", "--seed", "1", "--fields", "2", "--realisations", "100",
        "wide-price.dat"}},
      // Runs that end before their outputs.
      {"run-not-feasible",
       {"--seed", "3", "--report", "nf.txt", "--json", "nf.json", "eq.dat"}},
      {"fields-not-feasible",
       {"--seed", "3", "--fields", "2", "--json", "nf.json", "eq.dat"}},
      {"run-wide-price-not-feasible",
       {"--seed", "1", "--realisations", "100", "-q", "--report", "w.txt",
        "wide-price.dat"}},
      {"run-too-many-wells",
       {"--seed", "3", "--report", "w.txt", "--json", "w.json", "tiny.dat"}},
      {"fields-too-many-wells", {"--seed", "3", "--fields", "2", "tiny.dat"}},
      {"run-missing-project", {"--seed", "3", "nothing.dat"}},
      {"run-folder-as-project", {"--seed", "3", "."}},
      {"run-invalid-project", {"--seed", "3", "bad.dat"}},
      {"run-bad-set", {"--set", "nosuch=3", "Project01.dat"}},
      {"run-bad-set-value", {"--set", "life=x", "Project01.dat"}},
      // Usage errors.
      {"usage-no-project", {"--seed", "3"}},
      {"usage-unknown-option", {"--colour", "Project01.dat"}},
      {"usage-bad-seed", {"--seed", "12x", "Project01.dat"}},
      {"usage-seed-too-large", {"--seed", "2147483648", "Project01.dat"}},
      {"usage-empty-value", {"--csv=", "Project01.dat"}},
      {"usage-value-like-option", {"--json", "--quiet", "Project01.dat"}},
      {"usage-threads", {"--threads", "0", "Project01.dat"}},
      {"usage-fields", {"--fields", "0", "Project01.dat"}},
      {"usage-precision", {"--precision", "0", "Project01.dat"}},
      {"usage-discount", {"--discount", "-1", "Project01.dat"}},
      {"usage-report-keep-going",
       {"--keep-going", "--report", "r.txt", "Project01.dat"}},
      {"usage-report-fields",
       {"--fields", "2", "--report", "r.txt", "Project01.dat"}},
      {"usage-report-stdout", {"--report", "-", "Project01.dat"}},
      {"usage-two-stdout", {"--csv", "-", "--json", "-", "Project01.dat"}},
      {"usage-realisations-twice",
       {"--realisations", "5", "--set", "nreal=6", "Project01.dat"}},
      {"usage-two-projects", {"Project01.dat", "Project01.dat"}},
      {"output-is-the-project",
       {"--seed", "3", "--json", "Project01.dat", "Project01.dat"}},
      {"output-twice",
       {"--seed", "3", "--json", "x.out", "--csv", "x.out", "Project01.dat"}},
      {"output-in-missing-folder",
       {"--seed", "3", "--json", "no/x.json", "Project01.dat"}},
      // A comparison.
      {"compare-table", Compare({})},
      {"compare-every-file",
       Compare({"--json", "c.json", "--csv", "c.csv", "--html", "c.html"})},
      {"compare-per-realisation",
       Compare({"--quiet", "--per-realisation", "--csv", "p.csv"})},
      {"compare-fields",
       {"compare", "--seed", "5", "--fields", "2", "--realisations", "60",
        "--json", "cf.json", "--csv", "cf.csv", "--html", "cf.html",
        "Project01.dat", "--set", "dear:omcost=3,3.5,4", "dear=Project01.dat"}},
      {"compare-fields-per-realisation",
       {"compare", "--seed", "5", "--fields", "2", "--realisations", "30",
        "--per-realisation", "--csv", "-", "Project01.dat", "--set",
        "dear:omcost=3,3.5,4", "dear=Project01.dat"}},
      {"compare-settings",
       {"compare", "--seed", "4", "--realisations", "50", "--discount", "0.07",
        "--hurdle", "0.09", "--precision", "0.01", "--threads", "1", "--set",
        "life=25", "Project01.dat", "capfac.dat"}},
      {"compare-keep-going",
       {"compare", "--keep-going", "--seed", "1", "--realisations", "100",
        "--csv", "-", "Project01.dat", "wide-price.dat"}},
      {"compare-keep-going-table",
       {"compare", "--keep-going", "--seed", "1", "--realisations", "100",
        "Project01.dat", "wide-price.dat"}},
      {"compare-not-feasible",
       {"compare", "--seed", "1", "--realisations", "100", "--json", "x.json",
        "Project01.dat", "wide-price.dat"}},
      {"compare-fields-not-feasible",
       {"compare", "--seed", "3", "--fields", "2", "Project01.dat", "eq.dat"}},
      {"compare-too-many-wells",
       {"compare", "--seed", "3", "Project01.dat", "tiny.dat"}},
      {"compare-too-many-bisections",
       {"compare", "--seed", "8", "Project01.dat", "acc.dat"}},
      {"compare-missing-alternative",
       {"compare", "Project01.dat", "nothing.dat"}},
      {"compare-invalid-alternative", {"compare", "Project01.dat", "bad.dat"}},
      {"compare-same-name", {"compare", "Project01.dat", "./Project01.dat"}},
      {"compare-stdin", {"compare", "Project01.dat", "-"}},
      {"compare-unknown-alternative",
       {"compare", "--set", "x:price=1", "a=Project01.dat", "b=Project01.dat"}},
      {"compare-one-alternative", {"compare", "Project01.dat"}},
      {"compare-usage", {"compare", "--fields", "x", "a.dat", "b.dat"}},
      {"compare-report", {"compare", "--report", "r.txt", "a.dat", "b.dat"}},
      {"compare-output-is-an-alternative",
       {"compare", "--json", "eq.dat", "Project01.dat", "eq.dat"}},
      // Commands on project files.
      {"describe-text", {"describe", "Project01.dat"}},
      {"describe-json", {"describe", "--json", "Project01.dat"}},
      {"describe-invalid", {"describe", "bad.dat"}},
      {"describe-missing", {"describe", "nothing.dat"}},
      {"describe-folder", {"describe", "."}},
      {"describe-usage", {"describe"}},
      {"check-clean", {"check", "Project01.dat"}},
      {"check-notices", {"check", "notices.dat"}},
      {"check-errors", {"check", "bad.dat"}},
      {"check-missing", {"check", "nothing.dat"}},
      {"check-folder", {"check", "."}},
      {"check-standard-input", {"check", "-"}, "Project01.dat"},
      {"set-writes",
       {"set", "Project01.dat", "price=0.06", "life=25", "-o", "new.dat"}},
      {"set-to-stdout", {"set", "Project01.dat", "wellmw=5", "-o", "-"}},
      {"set-refuses-existing",
       {"set", "Project01.dat", "life=25", "-o", "eq.dat"}},
      {"set-force",
       {"set", "Project01.dat", "life=25", "-o", "eq.dat", "--force"}},
      {"set-itself",
       {"set", "Project01.dat", "life=25", "-o", "Project01.dat"}},
      {"set-unknown-name", {"set", "Project01.dat", "nosuch=1", "-o", "n.dat"}},
      {"set-invalid-project", {"set", "bad.dat", "life=25", "-o", "n.dat"}},
      {"set-missing-project", {"set", "nothing.dat", "life=25", "-o", "n.dat"}},
      {"set-usage", {"set", "Project01.dat", "life=25"}},
      {"new-writes", {"new", "fresh.dat"}},
      {"new-to-stdout", {"new", "-"}},
      {"new-refuses-existing", {"new", "eq.dat"}},
      {"new-missing-folder", {"new", "no/fresh.dat"}},
      {"schema", {"schema"}},
      {"schema-usage", {"schema", "extra"}},
      {"command-named-file", {"--", "check"}},
      // Help and version.
      {"help", {"--help"}},
      {"version", {"--version"}},
      {"compare-help", {"compare", "--help"}},
      {"describe-help", {"describe", "--help"}},
      {"check-help", {"check", "--help"}},
      {"set-help", {"set", "--help"}},
      {"new-help", {"new", "--help"}},
      {"schema-help", {"schema", "--help"}},
  };
  return cases;
}

// The files of `dir`, each with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& dir) {
  // Keys are paths relative to `dir`, so a file in a subfolder keeps it in its key (for example
  // "no/x.json"). Only regular files count, so a folder the run creates but leaves empty is not
  // seen. The std::map keeps names sorted.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), dir).string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

// An empty fixture whose only job is to carry OutputCase as the test parameter.
class CommandOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(CommandOutputs, AreTheKeptBytes) {
  const OutputCase& c = GetParam();
  const ScratchDir scratch;
  // The work folder sits one level inside the scratch folder so that the empty standard-input
  // file, written beside it, is never counted among the files a run writes.
  const fs::path work = scratch / "work";
  fs::create_directory(work);
  // Copies the contents of "inputs" into work. The next copy_file throws if a file of that name
  // already exists, so "inputs" must not hold a Project01.dat of its own.
  fs::copy(kOutputsDir / "inputs", work);
  fs::copy_file(kExample, work / "Project01.dat");
  // A snapshot of names and bytes from before the run; comparing against it afterwards tells made
  // or changed files apart from the untouched inputs.
  const std::map<std::string, std::string> before = FilesOf(work);
  // An empty stdin_name means standard input is an empty file. Otherwise it names a file already
  // in work, as "run-from-stdin" does with Project01.dat.
  const fs::path in =
      *c.stdin_name != '\0' ? work / c.stdin_name : scratch / "empty-input";
  if (*c.stdin_name == '\0') WriteBytes(in, "");
  const RunResult run = RunProgram(work, in, RLIM_INFINITY, c.args);

  // Written: every file made or changed.
  std::map<std::string, std::string> written;
  // A file counts as written if it is new or if its bytes differ from the snapshot. For example,
  // "set-force" rewrites eq.dat, so eq.dat is recorded, while a refused "set-itself" leaves
  // Project01.dat as it was and records nothing.
  for (const auto& [name, bytes] : FilesOf(work)) {
    auto old = before.find(name);
    if (old == before.end() || old->second != bytes) written[name] = bytes;
  }
  const fs::path kept = kOutputsDir / c.name;
  // Only the variable's presence is checked, so any value, even "0" or empty, switches to update
  // mode. The kept folder is removed first so no stale file- entry outlives a run that stopped
  // writing it, and the case then returns without comparing anything.
  if (std::getenv("KESTRUNE_E2E_UPDATE") != nullptr) {
    fs::remove_all(kept);
    fs::create_directories(kept);
    WriteBytes(kept / "stdout", run.out);
    WriteBytes(kept / "stderr", run.err);
    WriteBytes(kept / "exit-status", std::to_string(run.status) + "\n");
    for (const auto& [name, bytes] : written) {
      WriteBytes(kept / ("file-" + name), bytes);
    }
    return;
  }
  // The kept status ends in a newline, which stoi ignores; for example "2\n" reads as 2.
  EXPECT_EQ(run.status, std::stoi(ReadBytes(kept / "exit-status")));
  EXPECT_EQ(run.out, ReadBytes(kept / "stdout"));
  EXPECT_EQ(run.err, ReadBytes(kept / "stderr"));
  std::map<std::string, std::string> wanted;
  // Only the top level of the kept folder is listed, and only entries starting with "file-" count;
  // substr(5) strips those five characters to recover the written file's name.
  for (const auto& entry : fs::directory_iterator(kept)) {
    const std::string name = entry.path().filename();
    if (name.rfind("file-", 0) == 0) {
      wanted[name.substr(5)] = ReadBytes(entry.path());
    }
  }
  // The names are compared as sets first, so a file missing from the run or written extra shows as
  // one mismatch. The bytes are then compared only for names present on both sides, which avoids a
  // second failure for the same missing file.
  std::set<std::string> written_names, wanted_names;
  for (const auto& [name, bytes] : written) written_names.insert(name);
  for (const auto& [name, bytes] : wanted) wanted_names.insert(name);
  EXPECT_EQ(written_names, wanted_names);
  for (const auto& [name, bytes] : wanted) {
    auto got = written.find(name);
    if (got != written.end()) {
      EXPECT_EQ(got->second, bytes) << "file " << name;
    }
  }
}

// gtest parameter names may hold only letters, digits and underscores, so hyphens become
// underscores; "run-csv-to-stdout" is reported as "run_csv_to_stdout".
std::string CaseName(const ::testing::TestParamInfo<OutputCase>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// Each row becomes its own test, Table/CommandOutputs.AreTheKeptBytes/NAME, so a single case can
// be filtered and rerun, including in update mode.
INSTANTIATE_TEST_SUITE_P(Table, CommandOutputs, ::testing::ValuesIn(Cases()),
                         CaseName);

// Every kept folder belongs to a case of the table (a case renamed or
// dropped leaves none behind).
TEST(CommandOutputsTable, EveryKeptFolderIsACase) {
  // insert returns false in .second when a name is already present, which flags two rows that
  // would share one kept folder.
  std::set<std::string> names;
  for (const OutputCase& c : Cases()) {
    EXPECT_TRUE(names.insert(c.name).second) << "two cases named " << c.name;
  }
  // Every entry of kOutputsDir is checked, plain files as well as folders, so anything left there
  // other than "inputs" must match a case name.
  for (const auto& entry : fs::directory_iterator(kOutputsDir)) {
    const std::string name = entry.path().filename();
    if (name != "inputs") {
      EXPECT_TRUE(names.count(name)) << name;
    }
  }
}

}  // namespace
}  // namespace kestrune::e2e
