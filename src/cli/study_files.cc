/*
 * Reads a study's project, from a file or from standard input, and applies its changes, turning
 * any failure into a Refusal. Adds the named data files to an output set and decides whether lines
 * go to standard output. TextContent wraps a string as an output's content, which is written when
 * the set commits.
 */
#include "cli/study_files.h"

#include <vector>

#include "project/project_source.h"
#include "textio/program_end.h"

namespace kestrune {

Refusal ReadInputs(const std::string& path, const Console& console,
                   std::span<const std::string> changes, bool deterministic,
                   ProjectInputs& inputs, std::optional<FileId>& id) {
  std::optional<ProjectInputs> read;
  std::string error;
  try {
    StringSource nothing("");
    // For "-" without a console input, an empty source is read instead.
    const ProjectSource source =
        path == "-"
            ? ReadProjectSource(console.in != nullptr ? *console.in : nothing)
            : ReadProjectSource(path);
    // A file is identified by its device and inode. Standard input takes the id of the file behind
    // it, which may be empty.
    id = source.from_file
             ? std::optional<FileId>(FileId{source.device, source.inode})
             : console.in_file;
    read = StudyInputs(source, changes, deterministic, &error);
  } catch (const ProgramEnd& end) {
    // A ProgramEnd from reading the project or applying the changes becomes a refusal naming the
    // path.
    return ProjectRefusal(end, path);
  }
  // StudyInputs gives no inputs for a change it rejects, with its text in error, and this is
  // reported as a usage error of --set.
  if (!read) return {kExitUsage, "--set " + error};
  inputs = std::move(*read);
  return {};
}

Refusal AddDataOutputs(const StudyOptions& options, OutputSet& outputs,
                       DataOutputs& data) {
  // The table fixes the order csv, json, html; a file not named leaves its number at -1.
  const struct {
    const std::string& name;
    const char* option;
    int* output;
  } wanted[] = {{options.csv, "--csv", &data.csv},
                {options.json, "--json", &data.json},
                {options.html, "--html", &data.html}};
  for (const auto& w : wanted) {
    if (w.name.empty()) continue;
    *w.output = outputs.Add(w.option, "", w.name);
    // Files added before the refused one stay in the set.
    if (*w.output < 0) return OutputRefusal(outputs);
  }
  return {};
}

bool LinesWanted(const StudyOptions& options, const OutputSet& outputs,
                 const DataOutputs& data, int report) {
  if (options.quiet) return false;
  for (int output : {report, data.csv, data.json, data.html}) {
    if (output >= 0 && outputs.to_standard_output(output)) return false;
  }
  return true;
}

OutputSet::Content TextContent(const std::string& text) {
  // The lambda holds a reference to text, so text must outlive the content until the set commits
  // it.
  return
      [&text](ByteSink& sink) { return sink.Write(text.data(), text.size()); };
}

}  // namespace kestrune
