// Fuzz target: the check of a project file and the changes written into
// it, against the program's own reader.
//
// The input is the whole project file. Invariants: the check finds an error
// exactly when the reader refuses the file; when it finds none, the values
// it read are the reader's, bit for bit; every finding stands on a record
// of the file, or on the one after its last (a file that ends early); and
// changes written into the file either are refused or give a file of as
// many records that the reader reads with exactly those values changed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "project/project_changes.h"
#include "project/project_check.h"
#include "project/project_edit.h"
#include "project/project_file.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune::fuzz {
namespace {

constexpr char kProjectName[] = "p.dat";
constexpr char kEditedName[] = "q.dat";

// The reader's values of the file `name`, or nothing when it refuses it.
std::optional<ProjectValues> ReaderValues(const char* name) {
  StringSource in("");
  StringSink out, err;
  Io io(in, out, err, false);
  try {
    return ReadProjectValues(io, name);
  } catch (const ProgramEnd&) {
    return {};
  }
}

bool SameValues(const ProjectValues& a, const ProjectValues& b) {
  for (const ProjectQuantity& q : ProjectQuantities()) {
    if (!SameValue(q, a[QuantityIndex(q)], b[QuantityIndex(q)])) return false;
  }
  return true;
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
  const std::string file(reinterpret_cast<const char*>(data), size);
  WriteBytes(kProjectName, file);
  std::optional<ProjectValues> read = ReaderValues(kProjectName);

  ProjectText text(file);
  std::vector<Finding> findings = CheckProject(text);
  bool errors = false;
  for (const Finding& f : findings) {
    errors = errors || f.severity == Finding::Severity::kError;
    FUZZ_CHECK(f.record >= 1 && f.record <= text.record_count() + 1);
  }
  FUZZ_CHECK(errors == !read.has_value());
  if (!read) return 0;
  FUZZ_CHECK(SameValues(ScanProject(text).values, *read));

  std::string error;
  std::vector<std::string> texts = {"capacity=60", "wellmw=1,2.5,3",
                                    "nclass=7"};
  std::vector<QuantityChange> changes = *ParseChanges(texts, &error);
  std::optional<std::string> edited = EditProjectText(text, changes, &error);
  if (!edited) return 0;
  FUZZ_CHECK(ProjectText(*edited).record_count() == text.record_count());
  WriteBytes(kEditedName, *edited);
  std::optional<ProjectValues> reread = ReaderValues(kEditedName);
  FUZZ_CHECK(reread.has_value());
  ProjectValues expected = *read;
  ApplyChanges(expected, changes);
  FUZZ_CHECK(SameValues(*reread, expected));
  return 0;
}
