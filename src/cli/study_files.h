// The files of a study command: its project read into the study's inputs,
// and its data outputs (CSV, JSON, page) added to the output set that puts
// them in place together.
#ifndef KESTRUNE_CLI_STUDY_FILES_H_
#define KESTRUNE_CLI_STUDY_FILES_H_

#include <optional>
#include <span>
#include <string>

#include "cli/console.h"
#include "cli/options.h"
#include "cli/output_set.h"
#include "cli/output_target.h"
#include "cli/refusal.h"
#include "study/study_run.h"

namespace kestrune {

// Reads the project `path` ("-": standard input, read whole) as every
// command reads it (project/project_source.h), applies `changes`
// (NAME=VALUE, in order) and, with `deterministic`, sets every triple to
// its mean; fills `inputs` and, when the file is known, `id`.
Refusal ReadInputs(const std::string& path, const Console& console,
                   std::span<const std::string> changes, bool deterministic,
                   ProjectInputs& inputs, std::optional<FileId>& id);

// The data files a study command writes, by their numbers in an output
// set; -1 for a file not named.
struct DataOutputs {
  int csv = -1;
  int json = -1;
  int html = -1;
  bool any() const { return csv >= 0 || json >= 0 || html >= 0; }
};

// Whether the lines of a study command go to standard output: not with
// --quiet, nor when one of its files (`data`, and `report` when it is one)
// goes there.
bool LinesWanted(const StudyOptions& options, const OutputSet& outputs,
                 const DataOutputs& data, int report = -1);

// Adds to `outputs` the data files `options` names, in the order --csv,
// --json, --html, and fills `data`; the refusal of the first refused.
Refusal AddDataOutputs(const StudyOptions& options, OutputSet& outputs,
                       DataOutputs& data);

// Writes a text whole.
OutputSet::Content TextContent(const std::string& text);

}  // namespace kestrune

#endif  // KESTRUNE_CLI_STUDY_FILES_H_
