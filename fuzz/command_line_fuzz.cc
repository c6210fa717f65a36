// Fuzz target: the command line of a scripted run.
//
// Each byte of the input picks one argument from a pool of options, values
// and names (the byte modulo the pool's size; a byte of 128 or more joins
// an option to the next argument with '=', as in --json=o.json). The pool's
// order is part of the regression corpus: add new arguments at its end.
// The run goes through the whole command line (help, version, usage
// errors, the run) over in-memory console channels, in a scratch folder
// laid out afresh before each input: a small project p.dat (5
// realisations) with a symbolic link and a hard link to it, a copy in a
// folder whose name is not UTF-8, old output files (one read-only, one
// with a second hard link, one behind a link), a dangling link, folders.
// Standard input is the project file too, for the project "-".
//
// Invariants: the exit status is one of the documented ones (0 to 6); the
// run's project file (the one argument that is no option or value) never
// changes; no temporary file is left anywhere; a usage
// error (2), a missing project (3) and a refused output or machine (6, 1)
// change nothing at all; a run that ends as the dialogue's would (4, 5)
// changes at most what an argument names; a completed run changes only
// the files that its arguments name, or that their links lead to. Signal
// deaths and sanitizer reports are findings of their own.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/console.h"
#include "command_table.h"
#include "fuzz/fuzz_support.h"
#include "textio/channel.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::fuzz {
namespace {

namespace fs = std::filesystem;

const std::string kProject =
    ExampleProjectText("Small project for the command line", 5, 4);

const char kOtherFolder[] = "M\xfcller";

// The arguments an input picks from (see the head of the file).
const std::vector<std::string>& Pool() {
  static const std::vector<std::string> pool = {
      // Options.
      "--seed", "--report", "--csv", "--json", "--html", "--threads",
      "--precision", "--quiet", "-q", "--help", "--version", "--", "--bogus",
      "-x",
      // Values.
      "", "-", "0", "1", "2", "010", "08", "-5", "+7", "99999999999999999999",
      "0x10", "1025", "3", "0.5", "nan", "1e-9", "-1",
      // Names: the project, under other names too.
      "p.dat", "./p.dat", "link-p", "hard-p", "sub/../p.dat",
      std::string(kOtherFolder) + "/p.dat",
      // Names of outputs, old and new, through links, refused.
      "o.json", "./o.json", "sub/../o.json", "old.csv", "twin.csv", "link-old",
      "dangling", "ro.txt", "sub", "sub/", "sub/x.html", "nodir/x", "old.csv/x",
      std::string(255, 'n'), std::string(256, 'n'),
      std::string(kOtherFolder) + "/j.json", "-o.json", "r.txt"};
  return pool;
}

// Every entry under the working folder (one level of folders down), with
// what tells it apart.
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    struct stat st;
    const std::string name = entry.path().lexically_relative(".").string();
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    std::string what = std::to_string(st.st_mode) + " " +
                       std::to_string(st.st_ino) + " " +
                       std::to_string(st.st_nlink);
    if (S_ISREG(st.st_mode)) what += " " + ReadBytes(entry.path());
    if (S_ISLNK(st.st_mode))
      what += " " + fs::read_symlink(entry.path()).string();
    entries[name] = what;
  }
  return entries;
}

// The folder as each input starts.
void LayOut() {
  for (const auto& entry : fs::directory_iterator(".")) {
    fs::remove_all(entry.path());
  }
  WriteBytes("p.dat", kProject);
  fs::create_symlink("p.dat", "link-p");
  fs::create_hard_link("p.dat", "hard-p");
  fs::create_directory("sub");
  fs::create_directory(kOtherFolder);
  WriteBytes(std::string(kOtherFolder) + "/p.dat", kProject);
  WriteBytes("old.csv", "old rows\n");
  fs::create_hard_link("old.csv", "twin.csv");
  fs::create_symlink("old.csv", "link-old");
  fs::create_symlink("made.json", "dangling");
  WriteBytes("ro.txt", "read-only\n");
  fs::permissions("ro.txt", fs::perms::owner_read);
}

// Where a name given as an output may lead: itself, and the files its
// links or its hard-linked twin are.
std::set<std::string> Reaches(const std::string& name) {
  static const std::map<std::string, std::set<std::string>> links = {
      {"link-old", {"old.csv", "twin.csv"}},
      {"old.csv", {"twin.csv"}},
      {"twin.csv", {"old.csv"}},
      {"link-p", {"p.dat", "hard-p"}},
      {"p.dat", {"hard-p"}},
      {"hard-p", {"p.dat"}},
      {"dangling", {"made.json"}}};
  const std::string normal = fs::path(name).lexically_normal().string();
  std::set<std::string> reached = {normal};
  if (auto it = links.find(normal); it != links.end()) {
    reached.insert(it->second.begin(), it->second.end());
  }
  return reached;
}

// The project that `args` name: the first argument that is neither an
// option nor an option's value (as the parser finds it on every command
// line it takes).
std::string ProjectArgument(const std::vector<std::string>& args) {
  static const std::set<std::string> with_value = {
      "--seed", "--report",  "--csv",      "--json",
      "--html", "--threads", "--precision"};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return i + 1 < args.size() ? args[i + 1] : "";
    if (with_value.count(arg) != 0) {
      ++i;
    } else if (arg.size() < 2 || arg[0] != '-') {
      return arg;
    }
  }
  return "";
}

// The project file that `name` reaches ("-" is standard input, which is
// p.dat), or "" for none of the two.
std::string ProjectFileOf(const std::string& name) {
  static const std::map<std::string, std::string> projects = {
      {"p.dat", "p.dat"},
      {"./p.dat", "p.dat"},
      {"link-p", "p.dat"},
      {"hard-p", "p.dat"},
      {"sub/../p.dat", "p.dat"},
      {"-", "p.dat"},
      {std::string(kOtherFolder) + "/p.dat",
       std::string(kOtherFolder) + "/p.dat"}};
  auto it = projects.find(name);
  return it == projects.end() ? "" : it->second;
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  kestrune::fuzz::EnterScratchFolder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrune;
  using namespace kestrune::fuzz;
  if (size > 24) return -1;  // longer command lines say nothing new
  const std::vector<std::string>& pool = Pool();
  std::vector<std::string> args = {"kestrune"};
  std::set<std::string> named;
  for (size_t i = 0; i < size; ++i) {
    std::string arg = pool[data[i] % pool.size()];
    if (data[i] >= 128 && i + 1 < size) {
      arg += "=" + pool[data[++i] % pool.size()];
    }
    args.push_back(arg);
    for (const std::string& part : {arg, arg.substr(arg.find('=') + 1)}) {
      if (!part.empty()) named.merge(Reaches(part));
    }
  }
  if (args.size() < 2) return -1;  // no arguments: the dialogue
  LayOut();
  const auto before = Snapshot();

  // Standard input is the project file, as `kestrune - < p.dat` has it.
  StringSource in(kProject);
  StringSink out, err;
  struct stat in_file;
  FUZZ_CHECK(::stat("p.dat", &in_file) == 0);
  Console console{out, err, false, &in, FileId{in_file.st_dev, in_file.st_ino},
                  {}};
  const int status = RunCommandLine(args, console);

  FUZZ_CHECK(status >= 0 && status <= 6);
  const auto after = Snapshot();
  // The run's project (when it is one of the two) is as it was, whatever
  // the outputs named.
  const std::string project = ProjectFileOf(ProjectArgument(args));
  if (!project.empty()) {
    FUZZ_CHECK(ReadBytes(project) == kProject);
    FUZZ_CHECK(before.at(project) == after.at(project));
  }
  for (const auto& [name, what] : after) {
    FUZZ_CHECK(fs::path(name).filename().string().rfind(".kestrune-", 0) ==
               std::string::npos);
  }
  if (status == 1 || status == 2 || status == 3 || status == 6) {
    FUZZ_CHECK(after == before);
  }
  // Whatever changed, was made or went is what an argument named.
  for (const auto& [name, what] : after) {
    auto old = before.find(name);
    if (old == before.end() || old->second != what) {
      FUZZ_CHECK(named.count(name) == 1);
    }
  }
  for (const auto& [name, what] : before) {
    FUZZ_CHECK(after.count(name) == 1);
  }
  // Every error is one line on standard error.
  if (status != 0) FUZZ_CHECK(!err.data().empty());
  return 0;
}
