// Fuzz target: the whole dialogue on arbitrary standard input.
//
// The main pass runs over in-memory console channels in a scratch folder
// that holds one project file, Project01.dat (the bundled example with 20
// realisations), carrying the read-only attribute. Before each input the
// folder is brought back to just that file. Inputs in which a slash follows
// a quote are passed over: only a quoted name can hold a slash, and a path
// could reach files outside the folder.
//
// Invariants: the pass ends only by ProgramEnd, with exit status 0, 1, 2 or
// 3; status 3 only at the seed prompt and status 0 only at an exit word, at
// the end of a complete run or at the not-feasible stop; the project file
// is never changed; a report file is created only once the output prompt
// has been shown, at most one, and a complete run has created it; a file
// that an error report names for a unit exists under that very name; each
// seed prompt reads one record that holds a value.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/main_pass.h"
#include "fuzz/fuzz_support.h"
#include "run/engine.h"
#include "run/progress.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr char kProjectName[] = "Project01.dat";
const std::string kProject = kestrune::fuzz::ExampleProjectText(
    "Example project: 55 MW single-flash geothermal power plant", 20, 20);

bool Shows(const std::string& console, std::string_view text) {
  return console.find(text) != std::string::npos;
}

// The file names that the report's locus line gives for a unit: the files
// the program had open when it ended.
std::vector<std::string> UnitFileNames(const std::string& report) {
  std::vector<std::string> names;
  for (size_t at = report.find("(Unit "); at != std::string::npos;
       at = report.find("(Unit ", at + 1)) {
    size_t open = report.find(" \"", at);
    size_t close = report.find("\")\n", at);
    if (open != std::string::npos && close != std::string::npos &&
        open < close) {
      names.push_back(report.substr(open + 2, close - open - 2));
    }
  }
  return names;
}

size_t Count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size())) {
    ++n;
  }
  return n;
}

// The input's records (lines) that hold more than blanks, tabs and carriage
// returns. One seed answer is read from each: a read skips blank records to
// its value, and a value that fails, fails in its own record, whose rest is
// discarded.
size_t RecordsWithAValue(const std::string& input) {
  size_t records = 0;
  for (size_t begin = 0; begin < input.size();) {
    size_t end = std::min(input.find('\n', begin), input.size());
    if (input.find_first_not_of(" \t\r", begin) < end) ++records;
    begin = end + 1;
  }
  return records;
}

// The entries of the working folder other than the project file.
std::vector<fs::path> OtherEntries() {
  std::vector<fs::path> others;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (entry.path().filename() != kProjectName) others.push_back(entry.path());
  }
  return others;
}

}  // namespace
}  // namespace kestrune::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kestrune::fuzz;
  EnterScratchFolder(argc, argv);
  kestrune::WriteBytes(kProjectName, kProject);
  fs::permissions(kProjectName, fs::perms::owner_read | fs::perms::group_read |
                                    fs::perms::others_read);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrune;
  using namespace kestrune::fuzz;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t quote = input.find_first_of("'\"");
  if (quote != std::string::npos &&
      input.find('/', quote) != std::string::npos) {
    return -1;
  }
  for (const fs::path& other : OtherEntries()) fs::remove_all(other);

  StringSource in(input);
  StringSink out, err;
  Io io(in, out, err, false);
  int status = -1;
  try {
    RunSettings settings;
    settings.threads = 2;
    settings.batch = 3;
    ProgressLine progress(err, /*enabled=*/false);
    RunMainPass(io, settings, progress);
  } catch (const ProgramEnd& end) {
    status = io.Finish(end);
  }
  const std::string& console = out.data();
  const bool asked_project = Shows(console, "Enter input project file");
  const bool asked_output = Shows(console, " Enter output file  :");
  const bool complete = Shows(console, "Calculation completed, press a key");
  FUZZ_CHECK(status >= 0 && status <= 3);
  FUZZ_CHECK(status != 3 || !asked_project);
  // Each seed prompt takes the next record with a value; an input that ends
  // at the seed prompt has had one prompt for each such record and one more.
  const size_t seed_prompts =
      Count(console, " Enter a random integer number\r\n");
  const size_t answers = RecordsWithAValue(input);
  FUZZ_CHECK(seed_prompts >= 1);
  if (status == 3) FUZZ_CHECK(seed_prompts == answers + 1);
  if (asked_project) FUZZ_CHECK(seed_prompts <= answers);
  FUZZ_CHECK(status != 0 || !asked_output || complete ||
             Shows(console, " WARNING : Project is not feasible !"));
  FUZZ_CHECK(ReadBytes(kProjectName) == kProject);
  struct stat st;
  FUZZ_CHECK(::stat(kProjectName, &st) == 0 && (st.st_mode & 0777) == 0444);
  // A unit's file is one that the name typed found or created; a name that
  // the platform would cut at a NUL byte names none.
  for (const std::string& name : UnitFileNames(err.data())) {
    FUZZ_CHECK(name.find('\0') == std::string::npos && fs::exists(name));
  }
  std::vector<fs::path> created = OtherEntries();
  FUZZ_CHECK(created.size() <= 1);
  FUZZ_CHECK(created.empty() || asked_output);
  if (complete) {
    FUZZ_CHECK(created.size() == 1 && fs::is_regular_file(created[0]));
  }
  return 0;
}
