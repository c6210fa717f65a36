/*
 * Implements the project-file commands describe, check, set, new and schema on top of the project
 * readers and editors. A command that reads a project does so through ReadProjectSource and turns
 * a thrown ProgramEnd into a Refusal with ProjectRefusal. It then either prints to standard output
 * with WriteOut or writes one file through an OutputSet. Failures reach End, which says the
 * refusal's line once on standard error and returns its status. set and new run RefuseOverwrite
 * before WriteOutput, and without force both of these refuse a name that already exists.
 */
#include "cli/project_commands.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/output_set.h"
#include "cli/refusal.h"
#include "project/project_changes.h"
#include "project/project_check.h"
#include "project/project_describe.h"
#include "project/project_edit.h"
#include "project/project_scan.h"
#include "project/project_source.h"
#include "project/project_template.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// Says the refusal's text on standard error and hands back its status, so each command can end
// with a single return.
int End(const Console& console, const Refusal& refusal) {
  Say(console.err, refusal.text);
  return refusal.status;
}

// Refuses to replace an existing file, or the project file itself, unless
// `force`.
Refusal RefuseOverwrite(const std::string& output, const std::string& input,
                        bool force) {
  struct stat out_stat;
  // No refusal when forced, when the output is standard output ("-"), or when stat fails (for
  // instance, the name does not exist yet); out_stat is read below only after a successful stat.
  if (force || output == "-" || ::stat(output.c_str(), &out_stat) != 0) {
    return {};
  }
  struct stat in_stat;
  // The same device and inode means the output names the project file, even under another path or
  // through a link; an empty input, as new passes, never matches.
  bool itself = !input.empty() && ::stat(input.c_str(), &in_stat) == 0 &&
                in_stat.st_dev == out_stat.st_dev &&
                in_stat.st_ino == out_stat.st_ino;
  // Both cases give status kExitOutputFailed; for example, output p.dat with project ./p.dat gives
  // "p.dat is the project file itself; give --force to replace it".
  return {kExitOutputFailed,
          output + (itself ? " is the project file itself" : " exists") +
              "; give --force to replace it"};
}

// Writes `content` to `name` as a scripted run writes its outputs: through
// a temporary file renamed over the name, a link followed, a device written
// as it stands; without `force`, only ever under a name that nothing holds.
Refusal WriteOutput(const std::string& name, const std::string& content,
                    bool force, const Console& console) {
  OutputSet outputs(console.out, std::nullopt);
  const int output = outputs.Add(
      "-o", "", name,
      force ? OutputSet::Existing::kReplace : OutputSet::Existing::kRefuse);
  // Add returns the output's index, or a negative number after recording an error that
  // OutputRefusal reports with status 6.
  if (output < 0) return OutputRefusal(outputs);
  // The callback captures `content` by reference; it runs inside Commit below, while `content` is
  // still alive.
  outputs.SetContent(output, [&content](ByteSink& sink) {
    return sink.Write(content.data(), content.size());
  });
  if (!outputs.Commit()) return OutputRefusal(outputs);
  return {};
}

}  // namespace

int RunDescribe(const DescribeOptions& options, const Console& console) {
  std::string text;
  try {
    // The values as a run reads them, with a run's errors.
    const ProjectSource source = ReadProjectSource(options.project);
    const ProjectValues values = ReadSourceValues(source);
    // Both forms get the source's title and the values parsed as a run parses them; --json picks
    // the JSON one.
    text = options.json ? DescribeJson(source.title, values)
                        : DescribeText(source.title, values);
  } catch (const ProgramEnd& end) {
    return End(console, ProjectRefusal(end, options.project));
  }
  // The whole text is built before anything is written, so a project that is refused leaves
  // standard output empty.
  if (Refusal refusal = WriteOut(console.out, text); refusal.refused()) {
    return End(console, refusal);
  }
  return kExitDone;
}

int RunCheck(const CheckOptions& options, const Console& console) {
  std::string bytes;
  try {
    // Only the raw bytes are kept; CheckProject works on the text itself and returns a list of
    // findings.
    bytes = ReadProjectSource(options.project).bytes;
  } catch (const ProgramEnd& end) {
    return End(console, ProjectRefusal(end, options.project));
  }
  const std::vector<Finding> findings =
      CheckProject(ProjectText(std::move(bytes)));
  int status = kExitDone;
  std::string report;
  for (const Finding& f : findings) {
    report += FindingLine(options.project, f) + "\n";
    // Any error-severity finding makes the status 4, while notices alone leave it 0; for example,
    // two notices and one error print three lines and give status 4.
    if (f.severity == Finding::Severity::kError) status = kExitProjectInvalid;
  }
  // The summary line follows the findings even when there are none; a failed write to standard
  // output takes precedence over the findings' status.
  if (Refusal refusal = WriteOut(
          console.out, report + CheckSummary(options.project, findings) + "\n");
      refusal.refused()) {
    return End(console, refusal);
  }
  return status;
}

int RunSet(const SetOptions& options, const Console& console) {
  std::string error;
  std::optional<std::vector<QuantityChange>> changes =
      ParseChanges(options.changes, &error);
  // Changes are parsed before the project is read, so a malformed NAME=VALUE ends with status 2
  // even when the project is missing.
  if (!changes) return End(console, {kExitUsage, error});
  std::string bytes;
  try {
    bytes = ReadProjectSource(options.project).bytes;
  } catch (const ProgramEnd& end) {
    return End(console, ProjectRefusal(end, options.project));
  }
  const std::optional<std::string> edited =
      EditProjectText(ProjectText(std::move(bytes)), *changes, &error);
  if (!edited) {
    return End(console, {kExitProjectInvalid,
                         "cannot change " + options.project + ": " + error});
  }
  // The overwrite check comes only after the edit succeeded, so nothing is checked or written for
  // a project that cannot be changed.
  Refusal refusal =
      RefuseOverwrite(options.output, options.project, options.force);
  if (!refusal.refused()) {
    refusal = WriteOutput(options.output, *edited, options.force, console);
  }
  if (refusal.refused()) return End(console, refusal);
  return kExitDone;
}

int RunNew(const NewOptions& options, const Console& console) {
  // The empty input path means only the output's existence is checked, since there is no project
  // file to compare with.
  Refusal refusal = RefuseOverwrite(options.output, "", options.force);
  if (!refusal.refused()) {
    refusal = WriteOutput(options.output, TemplateProjectText(), options.force,
                          console);
  }
  if (refusal.refused()) return End(console, refusal);
  return kExitDone;
}

int RunSchema(const SchemaOptions&, const Console& console) {
  if (Refusal refusal = WriteOut(console.out, ProjectSchema());
      refusal.refused()) {
    return End(console, refusal);
  }
  return kExitDone;
}

}  // namespace kestrune
