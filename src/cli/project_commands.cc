#include "cli/project_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/options.h"
#include "cli/output_set.h"
#include "project/project_changes.h"
#include "project/project_check.h"
#include "project/project_describe.h"
#include "project/project_edit.h"
#include "project/project_file.h"
#include "project/project_template.h"
#include "textio/io.h"

namespace kestrune {
namespace {

constexpr const char* kCommands[] = {"describe", "check", "set", "new",
                                     "schema"};

void Write(ByteSink& sink, const std::string& text) {
  (void)sink.Write(text.data(), text.size());
}

// One line on standard error.
void Say(ByteSink& err, const std::string& text) {
  Write(err, "kestrune: " + text + "\n");
}

// Parses `args` (after the command's name) into `app`. Returns nothing
// when the command goes on, or the exit status of an answer (help) or a
// usage error, already written.
std::optional<int> Parse(CLI::App& app, const std::vector<std::string>& args,
                         ByteSink& out, ByteSink& err) {
  std::vector<std::string> reversed(args.rbegin(), args.rend() - 2);
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    Write(out, app.help());
    return kExitDone;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) {
      what.pop_back();
    }
    Say(err, what + " (see " + app.get_name() + " --help)");
    return kExitUsage;
  }
  return {};
}

// The whole file at `path`, or nothing with the system's text in `error`.
std::optional<std::string> ReadWhole(const std::string& path,
                                     std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return {};
  }
  FdSource source(fd);
  std::string bytes;
  char buffer[65536];
  long got;
  while ((got = source.Read(buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  if (got < 0) {
    *error = std::strerror(static_cast<int>(-got));
    return {};
  }
  return bytes;
}

std::optional<std::string> ReadProjectBytes(const std::string& path,
                                            ByteSink& err, int* status) {
  std::string error;
  std::optional<std::string> bytes = ReadWhole(path, &error);
  if (!bytes) {
    Say(err, "cannot read project file " + path + ": " + error);
    *status = kExitProjectMissing;
  }
  return bytes;
}

// Refuses to replace an existing file, or the project file itself, unless
// `force`; returns the exit status of a refusal.
std::optional<int> RefuseOverwrite(const std::string& output,
                                   const std::string& input, bool force,
                                   ByteSink& err) {
  struct stat out_stat;
  if (force || output == "-" || ::stat(output.c_str(), &out_stat) != 0) {
    return {};
  }
  struct stat in_stat;
  bool itself = !input.empty() && ::stat(input.c_str(), &in_stat) == 0 &&
                in_stat.st_dev == out_stat.st_dev &&
                in_stat.st_ino == out_stat.st_ino;
  Say(err, output + (itself ? " is the project file itself" : " exists") +
               "; give --force to replace it");
  return kExitOutputFailed;
}

int WriteOutput(const std::string& name, const std::string& content, bool force,
                ByteSink& out, ByteSink& err) {
  // Written as a scripted run writes its outputs: through a temporary file
  // renamed over the name, a link followed, a device written as it stands.
  OutputSet outputs(out, std::nullopt);
  const int output = outputs.Add(
      "-o", "", name,
      force ? OutputSet::Existing::kReplace : OutputSet::Existing::kRefuse);
  if (output < 0) {
    Say(err, outputs.error());
    return kExitOutputFailed;
  }
  outputs.SetContent(output, [&content](ByteSink& sink) {
    return sink.Write(content.data(), content.size());
  });
  if (!outputs.Commit()) {
    Say(err, outputs.error());
    return kExitOutputFailed;
  }
  return kExitDone;
}

int Describe(const std::vector<std::string>& args, ByteSink& out,
             ByteSink& err) {
  CLI::App app(
      "Print every quantity of a project file with its value(s), "
      "unit and record, grouped.",
      "kestrune describe");
  std::string path;
  bool json = false;
  app.add_option("PROJECT", path, "The project file")->required();
  app.add_flag("--json", json, "One JSON object keyed by quantity name");
  if (std::optional<int> answer = Parse(app, args, out, err)) return *answer;

  // The values as a run reads them, with a run's errors.
  StringSource no_input("");
  StringSink no_console;
  Io io(no_input, no_console, err, /*terminal=*/false);
  io.set_names_as_given(true);
  ProjectValues values;
  try {
    values = ReadProjectValues(io, path);
  } catch (const ProgramEnd& end) {
    if (end.locus().form == Locus::Form::kOpen) {
      Say(err, "cannot read project file " + path + ": " + end.message());
      return kExitProjectMissing;
    }
    std::string where = path;
    if (end.locus().record > 0) {
      where += ": record " + std::to_string(end.locus().record);
    }
    Say(err, where + ": " + end.message());
    return kExitProjectInvalid;
  }
  int status = kExitDone;
  std::optional<std::string> bytes = ReadProjectBytes(path, err, &status);
  if (!bytes) return status;
  std::string title = TitleOf(*bytes);
  Write(out, json ? DescribeJson(title, values) : DescribeText(title, values));
  return kExitDone;
}

int Check(const std::vector<std::string>& args, ByteSink& out, ByteSink& err) {
  CLI::App app(
      "Report every error and every plausibility notice of a "
      "project file, one line each. Exit status 0 with notices, 4 "
      "with errors.",
      "kestrune check");
  std::string path;
  app.add_option("PROJECT", path, "The project file")->required();
  if (std::optional<int> answer = Parse(app, args, out, err)) return *answer;

  int status = kExitDone;
  std::optional<std::string> bytes = ReadProjectBytes(path, err, &status);
  if (!bytes) return status;
  std::vector<Finding> findings = CheckProject(ProjectText(std::move(*bytes)));
  std::string report;
  for (const Finding& f : findings) {
    report += FindingLine(path, f) + "\n";
    if (f.severity == Finding::Severity::kError) status = kExitProjectInvalid;
  }
  Write(out, report + CheckSummary(path, findings) + "\n");
  return status;
}

int Set(const std::vector<std::string>& args, ByteSink& out, ByteSink& err) {
  CLI::App app(
      "Write a copy of a project file in which only the named "
      "values change: NAME=V for one value (on a triple: all "
      "three), NAME=LOW,MEAN,HIGH for a triple.",
      "kestrune set");
  std::string path, output;
  std::vector<std::string> texts;
  bool force = false;
  app.add_option("PROJECT", path, "The project file")->required();
  app.add_option("CHANGE", texts, "NAME=VALUE")->required();
  app.add_option("-o,--output", output,
                 "The new project file ('-': standard output)")
      ->required()
      ->type_name("OUT");
  app.add_flag("--force", force,
               "Replace OUT if it exists, even the project file itself");
  if (std::optional<int> answer = Parse(app, args, out, err)) return *answer;

  std::string error;
  std::optional<std::vector<QuantityChange>> changes =
      ParseChanges(texts, &error);
  if (!changes) {
    Say(err, error);
    return kExitUsage;
  }
  int status = kExitDone;
  std::optional<std::string> bytes = ReadProjectBytes(path, err, &status);
  if (!bytes) return status;
  std::optional<std::string> edited =
      EditProjectText(ProjectText(std::move(*bytes)), *changes, &error);
  if (!edited) {
    Say(err, "cannot change " + path + ": " + error);
    return kExitProjectInvalid;
  }
  if (std::optional<int> refused = RefuseOverwrite(output, path, force, err)) {
    return *refused;
  }
  return WriteOutput(output, *edited, force, out, err);
}

int New(const std::vector<std::string>& args, ByteSink& out, ByteSink& err) {
  CLI::App app(
      "Write a template project file: every label line says what "
      "the value after it is, its unit and its sign.",
      "kestrune new");
  std::string output;
  bool force = false;
  app.add_option("OUT", output, "The new project file ('-': standard output)")
      ->required();
  app.add_flag("--force", force, "Replace OUT if it exists");
  if (std::optional<int> answer = Parse(app, args, out, err)) return *answer;
  if (std::optional<int> refused = RefuseOverwrite(output, "", force, err)) {
    return *refused;
  }
  return WriteOutput(output, TemplateProjectText(), force, out, err);
}

int Schema(const std::vector<std::string>& args, ByteSink& out, ByteSink& err) {
  CLI::App app("Print the JSON Schema of what describe --json prints.",
               "kestrune schema");
  if (std::optional<int> answer = Parse(app, args, out, err)) return *answer;
  Write(out, ProjectSchema());
  return kExitDone;
}

}  // namespace

bool IsProjectCommand(std::string_view first_argument) {
  for (const char* command : kCommands) {
    if (first_argument == command) return true;
  }
  return false;
}

int RunProjectCommand(const std::vector<std::string>& args, ByteSink& out,
                      ByteSink& err) {
  const std::string& command = args.at(1);
  if (command == "describe") return Describe(args, out, err);
  if (command == "check") return Check(args, out, err);
  if (command == "set") return Set(args, out, err);
  if (command == "new") return New(args, out, err);
  return Schema(args, out, err);
}

}  // namespace kestrune
