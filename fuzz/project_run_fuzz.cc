// Fuzz target: the project file reader on an arbitrary file, followed by a
// short run (field sizing, a few realisations, the report).
//
// The input is the whole project file. The console has no input at all, so
// a pause or the not-feasible warning, which wait for a line, end the run
// with "End of file". Invariants: the run ends with exit status 0 (only
// once the report is complete), 1 or 2; the project file is never changed;
// a report file exists only if the project file was read, and a complete
// run leaves it ending in a whole record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "dialogue/dialogue_events.h"
#include "fuzz/fuzz_support.h"
#include "project/project.h"
#include "project/project_file.h"
#include "run/outcomes.h"
#include "run/run_project.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::fuzz {
namespace {

constexpr char kProjectName[] = "p.dat";
constexpr char kReportName[] = "r.txt";
// Enough realisations for the statistics to have a spread, few enough that
// one input takes milliseconds. Years need no cap: a booking past year 60
// ends the run.
constexpr int32_t kMaxRealisations = 12;
constexpr int32_t kSeed = -7;

// The run after the project file, on unit 2, as the dialogue makes it. Two
// threads with batches of three realisations, so that the engine hands
// realisations between threads even in short runs.
void RunShortProject(Project& project, Io& io) {
  project.nreal = std::min(project.nreal, kMaxRealisations);
  DialogueEvents events(io);
  RunSettings settings;
  settings.threads = 2;
  settings.batch = 3;
  RunProject(project, kSeed, Outcomes(project.nreal), io, events, settings);
}

bool EndsInWholeRecord(const std::string& text) {
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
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
  namespace fs = std::filesystem;
  const std::string file(reinterpret_cast<const char*>(data), size);
  fs::remove(kReportName);
  WriteBytes(kProjectName, file);

  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  bool read = false, complete = false;
  int status = -1;
  try {
    Project project = ReadProjectFile(io, kProjectName);
    read = true;
    io.Open(kReportFileUnit, kReportName, OpenStatus::kUnknown, 111);
    RunShortProject(project, io);
    io.Close(kReportFileUnit, 470);
    complete = true;
    throw ProgramEnd::Stop(475);
  } catch (const ProgramEnd& end) {
    status = io.Finish(end);
  }
  FUZZ_CHECK(status == 0 || status == 1 || status == 2);
  FUZZ_CHECK((status == 0) == complete);
  FUZZ_CHECK(ReadBytes(kProjectName) == file);
  FUZZ_CHECK(fs::exists(kReportName) == read);
  if (complete) {
    FUZZ_CHECK(EndsInWholeRecord(ReadBytes(kReportName)));
    FUZZ_CHECK(EndsInWholeRecord(out.data()));
    FUZZ_CHECK(err.data().empty());
  } else {
    FUZZ_CHECK(!err.data().empty());
  }
  return 0;
}
