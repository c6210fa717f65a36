/*
 * Provides the console side of a scripted run: saying lines on standard error, turning report
 * records into report-file bytes and console lines, reporting rate-of-return events per
 * realisation, and reading a project's inputs. ReadInputs reads a named file or standard input,
 * applies the set changes and optionally the deterministic ones, and records the file's identity.
 * The remaining helpers build warning texts, add data outputs to an OutputSet, and write lines
 * while returning an error code.
 */
#include "cli/run_console.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "cli/options.h"
#include "outputs/page/page_data.h"
#include "project/project_changes.h"
#include "project/project_describe.h"
#include "project/project_file.h"
#include "textio/format.h"
#include "textio/free_write.h"

namespace kestrune {
namespace {

constexpr char kWrongArgument[] =
    "wrong argument: the rate interval's two ends are equal; it cannot be "
    "widened";
constexpr char kTooManyBisections[] =
    "too many bisections: the rate of return did not converge in 40 "
    "halvings; its estimate is used";

// The first record of a file (its title), or nothing when it cannot be
// read; the file was read whole a moment ago.
std::string ReadFirstRecord(const std::string& path) {
  // Opened in binary mode so the bytes are not translated; a file that cannot be opened yields an
  // empty title.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

// The file at `path`, if there is one.
std::optional<FileId> FileIdOfPath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace

void Say(ByteSink& err, const std::string& text) {
  std::string line = "kestrune: " + text + "\n";
  (void)err.Write(line.data(), line.size());
}

// Only records for the report-file unit are kept; writes to any other unit are dropped.
void ScriptedRecords::WriteFree(int unit, int,
                                std::initializer_list<WriteItem> items) {
  if (unit == kReportFileUnit) Record(FreeRecord(items));
}

void ScriptedRecords::WriteFormatted(
    int unit, int, std::string_view format,
    std::initializer_list<FormatValue> values) {
  if (unit != kReportFileUnit) return;
  for (std::string& record : FormatRecords(format, values)) Record(record);
}

void ScriptedRecords::Record(std::string record) {
  // The report copy ends each record with CR LF and the console copy with a bare line feed; a
  // console write error is stored in console_error_ before kWrite is thrown, so the caller can
  // tell a refused standard output apart from a project error.
  if (report_ != nullptr) {
    *report_ += record;
    *report_ += "\r\n";
  }
  if (lines_ == nullptr) return;
  record += '\n';
  if (int err = lines_->Write(record.data(), record.size()); err != 0) {
    console_error_ = err;
    throw ProgramEnd::RunTimeError(Cause::kWrite, Locus::None(),
                                   std::strerror(err));
  }
}

void ScriptedEvents::WrongArgument(int32_t ireal) {
  // The progress line is erased first, so the warning starts on a clean line.
  progress_.Erase();
  Say(err_, where_ + ": realisation " + std::to_string(ireal) + ": " +
                kWrongArgument);
}

void ScriptedEvents::TooManyBisections(int32_t ireal) {
  progress_.Erase();
  Say(err_, where_ + ": realisation " + std::to_string(ireal) + ": " +
                kTooManyBisections);
}

// For example, where_ "p.dat", field 2 and realisation 7 give "p.dat: field 2: realisation 7: ",
// or the same without "field 2: " when name_fields_ is false.
std::string ScriptedFieldEvents::Where(int32_t field, int32_t ireal) const {
  std::string where = where_ + ": ";
  if (name_fields_) where += "field " + std::to_string(field) + ": ";
  return where + "realisation " + std::to_string(ireal) + ": ";
}

void ScriptedFieldEvents::WrongArgument(int32_t field, int32_t ireal) {
  progress_.Erase();
  Say(err_, Where(field, ireal) + kWrongArgument);
}

void ScriptedFieldEvents::TooManyBisections(int32_t field, int32_t ireal) {
  progress_.Erase();
  Say(err_, Where(field, ireal) + kTooManyBisections);
}

void ScriptedFieldEvents::Progress(int64_t done, int64_t total) {
  // With a positive total_, progress is cumulative across fields (before_ plus this field's done,
  // out of total_); otherwise the callback's own pair is shown.
  if (total_ > 0) {
    progress_.Update(before_ + done, total_);
  } else {
    progress_.Update(done, total);
  }
}

Refusal ProjectRefusal(const ProgramEnd& end, const std::string& path) {
  switch (end.cause()) {
    case Cause::kOpen:
      return {kExitProjectMissing,
              "cannot read project file " + path + ": " + end.message()};
    case Cause::kStorage:
      return {kExitFailure,
              path + ": storage for the realisations could not be had: " +
                  end.os_text()};
    default:
      break;
  }
  std::string where = path;
  if (end.locus().record > 0) {
    where += ": record " + std::to_string(end.locus().record);
  }
  return {kExitProjectInvalid, where + ": " + end.message()};
}

Refusal ReadInputs(Io& io, const std::string& path,
                   const ScriptedConsole& console,
                   std::span<const std::string> set, bool deterministic,
                   const std::string& set_option, ProjectInputs& inputs,
                   std::optional<FileId>& id) {
  // Standard input is drained into memory in 64 KiB blocks and served to the reader under the name
  // "-"; a negative Read result carries the negated error number.
  if (path == "-") {
    // Standard input, read whole: the reader reads it as a file.
    std::string bytes;
    char block[1 << 16];
    for (long n; console.in != nullptr &&
                 (n = console.in->Read(block, sizeof block)) != 0;) {
      if (n < 0) {
        return {kExitProjectMissing,
                "cannot read project file -: " +
                    std::string(std::strerror(static_cast<int>(-n)))};
      }
      bytes.append(block, static_cast<size_t>(n));
    }
    // When there is no line feed, find returns npos and the whole input becomes the title.
    inputs.title = TitleOf(bytes.substr(0, bytes.find('\n')));
    io.ServeFile(path, std::move(bytes));
    id = console.in_file;
  } else {
    // A FIFO or a device would hold the run until someone writes to it,
    // or for ever; only a regular file (or a folder, refused by the
    // reader) goes on.
    struct stat st;
    // If stat fails, this check is skipped and the reader reports the missing file itself, with
    // status 3 through ProjectRefusal.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
      return {kExitProjectMissing,
              "cannot read project file " + path + ": not a regular file"};
    }
  }
  try {
    inputs.values = ReadProjectValues(io, path);
  } catch (const ProgramEnd& end) {
    return ProjectRefusal(end, path);
  }
  if (path != "-") {
    inputs.title = TitleOf(ReadFirstRecord(path));
    id = FileIdOfPath(path);
  }
  std::string error;
  std::optional<std::vector<QuantityChange>> changes =
      ParseChanges(set, &error);
  // A malformed change is a usage error, status 2, prefixed with the option that carried it.
  if (!changes) return {kExitUsage, set_option + " " + error};
  inputs.changes = ApplyChanges(inputs.values, *changes);
  // Deterministic changes are computed from the values already changed by the set changes, and
  // their records follow after them.
  if (deterministic) {
    std::vector<ChangeRecord> flat =
        ApplyChanges(inputs.values, DeterministicChanges(inputs.values));
    inputs.changes.insert(inputs.changes.end(), flat.begin(), flat.end());
  }
  return {};
}

OutputSet::Content TextContent(const std::string& text) {
  // The content refers to `text` without copying it, so `text` must outlive the OutputSet's
  // Commit.
  return
      [&text](ByteSink& sink) { return sink.Write(text.data(), text.size()); };
}

std::vector<std::string> ImpossibleDrawWarnings(const RunAnalysis& analysis) {
  std::vector<std::string> warnings;
  for (const ImpossibleDraw& draw : ImpossibleDraws(analysis)) {
    warnings.push_back(draw.name + ": " + std::to_string(draw.realisations) +
                       " of " + std::to_string(analysis.realisations) +
                       " realisations drew a value outside its physical "
                       "range (" +
                       draw.range + "); the draws are not clipped");
  }
  return warnings;
}

std::string ThreadRefusalText(const std::system_error& refusal) {
  return "a thread for the realisations could not be started: " +
         refusal.code().message();
}

// Outputs are added in the order csv, json, html; an empty name leaves its index untouched, and
// the first failing Add returns false and leaves the later indices unset.
bool AddDataOutputs(const Options& options, OutputSet& outputs, int* csv,
                    int* json, int* html) {
  const struct {
    const std::string& name;
    const char* option;
    int* output;
  } wanted[] = {{options.csv, "--csv", csv},
                {options.json, "--json", json},
                {options.html, "--html", html}};
  for (const auto& w : wanted) {
    if (w.name.empty()) continue;
    *w.output = outputs.Add(w.option, "", w.name);
    if (*w.output < 0) return false;
  }
  return true;
}

int WriteLines(ByteSink& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string text = line + "\n";
    // Stops at the first failed write and returns its error code; returns 0 when every line was
    // written.
    if (int err = out.Write(text.data(), text.size()); err != 0) return err;
  }
  return 0;
}

}  // namespace kestrune
