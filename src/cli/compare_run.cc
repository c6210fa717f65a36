/*
 * Runs `kestrune compare` by driving each alternative's study here. ComparisonRun reads every
 * project with its changes into an Alternative and checks the output files. It then runs and
 * analyses the alternatives one after another and builds ComparisonResults that compare each with
 * the first. Each step returns kExitDone or a status that Fail has already reported, and Run stops
 * at the first other status.
 */
#include "cli/compare_run.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "analysis/run_analysis.h"
#include "outputs/comparison_results.h"
#include "outputs/data/comparison_csv.h"
#include "outputs/data/json.h"
#include "outputs/page/comparison_page.h"
#include "outputs/text/comparison_text.h"
#include "project/project_changes.h"
#include "study/comparison.h"
#include "study/field_analysis.h"
#include "study/field_study.h"

namespace kestrune {
namespace {

// One alternative, read and then run; held in place, since the results
// point into it.
struct Alternative {
  AlternativeName given;
  ProjectInputs inputs;
  std::optional<Project> project;
  std::optional<FieldStudy> study;
  std::optional<RunAnalysis> analysis;   // one field
  std::optional<FieldsAnalysis> fields;  // several
  // The pooled analysis when several fields ran, else the single run's; only to be called after
  // RunAlternative has filled one of the two.
  const RunAnalysis& figures() const {
    return fields ? fields->pooled : *analysis;
  }
};

class ComparisonRun {
 public:
  ComparisonRun(const Options& options, const ScriptedConsole& console)
      : options_(options),
        console_(console),
        progress_(console.err, console.err_is_terminal) {}

  int Run();

 private:
  int Fail(int status, const std::string& text) {
    progress_.Erase();
    Say(console_.err, text);
    return status;
  }
  // "alternative high (p.dat)".
  static std::string Named(const Alternative& a) {
    return "alternative " + a.given.name + " (" + a.given.path + ")";
  }
  // The table goes out unless --quiet is given or a data file asked for goes to standard output.
  bool lines_wanted() const {
    if (options_.quiet) return false;
    for (int output : {csv_, json_, html_}) {
      if (output >= 0 && outputs_->to_standard_output(output)) return false;
    }
    return true;
  }

  int ReadAlternatives();
  int PrepareOutputs();
  int RunAlternative(Alternative& a, int64_t before, int64_t total);
  int WriteOutputs();

  const Options& options_;
  const ScriptedConsole& console_;
  ProgressLine progress_;
  std::vector<std::unique_ptr<Alternative>> alternatives_;
  std::vector<std::optional<FileId>> ids_;
  std::optional<OutputSet> outputs_;
  // Indices of the data files in outputs_, set by AddDataOutputs; -1 means that file was not asked
  // for.
  int csv_ = -1, json_ = -1, html_ = -1;
};

// There are two passes, since the names must all be known before ChangesOf can check each NAME:
// target; a duplicate name or "-" stops the first pass.
int ComparisonRun::ReadAlternatives() {
  std::vector<std::string> names;
  for (const std::string& text : options_.alternatives) {
    auto a = std::make_unique<Alternative>();
    a->given = NameAlternative(text);
    if (a->given.path == "-") {
      return Fail(kExitUsage,
                  "compare: an alternative is a project file, not standard "
                  "input (see kestrune compare --help)");
    }
    for (const std::string& name : names) {
      if (name == a->given.name) {
        return Fail(kExitUsage, "compare: two alternatives are named " + name +
                                    ": name them NAME=PROJECT (see kestrune "
                                    "compare --help)");
      }
    }
    names.push_back(a->given.name);
    alternatives_.push_back(std::move(a));
  }
  for (auto& a : alternatives_) {
    std::string error;
    std::optional<std::vector<std::string>> set =
        ChangesOf(options_.set, a->given.name, names, &error);
    if (!set) return Fail(kExitUsage, "--set " + error);
    if (options_.realisations) {
      // A --realisations count becomes an nreal= change placed ahead of the --set ones.
      set->insert(set->begin(),
                  "nreal=" + std::to_string(*options_.realisations));
    }
    // The reading's Io takes an empty input and a sink that discards, with console_.err beside
    // them and no terminal.
    StringSource no_input("");
    NullSink no_console;
    Io io(no_input, no_console, console_.err, /*terminal=*/false);
    io.set_names_as_given(true);
    std::optional<FileId> id;
    const Refusal refusal = ReadInputs(io, a->given.path, console_, *set, false,
                                       "--set", a->inputs, id);
    if (refusal.refused()) {
      return Fail(refusal.status, Named(*a) + ": " + refusal.text);
    }
    ids_.push_back(id);
    // The project is formed right away, since Run needs every nreal to size the progress before
    // any study runs.
    a->project = ProjectOf(a->inputs.values);
  }
  return kExitDone;
}

// Each project file and its id from ReadInputs are checked against the outputs; ids_ and
// alternatives_ grow together, so one index serves both.
int ComparisonRun::PrepareOutputs() {
  outputs_.emplace(console_.out, console_.out_file);
  if (!AddDataOutputs(options_, *outputs_, &csv_, &json_, &html_)) {
    return Fail(kExitOutputFailed, outputs_->error());
  }
  for (std::size_t i = 0; i < alternatives_.size(); ++i) {
    if (!outputs_->CheckDistinct(alternatives_[i]->given.path, ids_[i])) {
      return Fail(kExitOutputFailed, outputs_->error());
    }
  }
  return kExitDone;
}

// With two alternatives of 500 realisations and 2 fields, total is 2000 and the second
// alternative's count starts at before = 1000.
int ComparisonRun::RunAlternative(Alternative& a, int64_t before,
                                  int64_t total) {
  RunSettings settings;
  settings.threads = options_.threads > 0 ? options_.threads : DefaultThreads();
  settings.keep_going = options_.keep_going;
  Keep keep;
  keep.schedule = true;
  keep.drivers = json_ >= 0 || html_ >= 0;
  keep.impossible = true;
  keep.metrics_at = options_.discount;
  keep.deviates = true;
  ScriptedFieldEvents events(console_.err, progress_, Named(a),
                             options_.fields > 1);
  events.CountWithin(before, total);
  try {
    a.study.emplace(RunFields(*a.project, options_.seed, options_.fields,
                              events, settings, keep));
  } catch (const ProgramEnd& failure) {
    progress_.Erase();
    // A storage failure keeps its own status through ProjectRefusal; any other end of the run is
    // reported as an invalid project.
    if (failure.cause() == Cause::kStorage) {
      const Refusal refusal = ProjectRefusal(failure, a.given.path);
      return Fail(refusal.status, Named(a) + ": " + refusal.text);
    }
    return Fail(kExitProjectInvalid, Named(a) + ": " + failure.message());
  } catch (const std::system_error& refusal) {
    return Fail(kExitFailure, Named(a) + ": " + ThreadRefusalText(refusal));
  }
  if (!a.study->feasible()) {
    // The message names the last field run and the realisation where it stopped; the field number
    // appears only when several fields ran.
    const FieldRun& last = a.study->fields.back();
    std::string where =
        options_.fields > 1 ? "field " + std::to_string(last.field) + ": " : "";
    return Fail(kExitNotFeasible,
                Named(a) + ": " + where + "realisation " +
                    std::to_string(last.run.end.stopped_at) +
                    " has no rate of return in the interval: the project is "
                    "not feasible");
  }
  AnalysisSettings analysis;
  analysis.wanted_half_width = options_.precision;
  analysis.hurdle = options_.hurdle_rate();
  if (options_.fields > 1) {
    a.fields.emplace(AnalyseFields(*a.project, *a.study, analysis));
  } else {
    a.analysis.emplace(
        AnalyseRun(*a.project, a.study->fields.front().run, analysis));
  }
  for (const std::string& warning : ImpossibleDrawWarnings(a.figures())) {
    Say(console_.err, Named(a) + ": " + warning);
  }
  // Realisations without a rate reach here only in a feasible study, so they are a warning with
  // their share, not a refusal.
  if (a.figures().no_rate.count > 0) {
    Say(console_.err, Named(a) + ": " +
                          std::to_string(a.figures().no_rate.count) + " of " +
                          std::to_string(a.figures().realisations) +
                          " realisations have no rate of return in the "
                          "interval: counted as below any rate");
  }
  return kExitDone;
}

int ComparisonRun::WriteOutputs() {
  ComparisonResults results;
  results.seed = options_.seed;
  results.field_count = options_.fields;
  results.discount_rate = options_.discount;
  results.hurdle = options_.hurdle_rate();
  results.keep_going = options_.keep_going;
  const Alternative& first = *alternatives_.front();
  for (const auto& a : alternatives_) {
    // RunResults points into *a (its inputs, fields and field runs), which stays in place behind
    // its unique_ptr.
    RunResults run{a->given.path,
                   options_.seed,
                   *a->project,
                   a->study->fields.front().run,
                   a->figures(),
                   options_.keep_going,
                   &a->inputs,
                   {},
                   a->fields ? &*a->fields : nullptr};
    // Per-field runs are listed only with several fields; the single field is already the first
    // run.
    if (options_.fields > 1) {
      for (const FieldRun& f : a->study->fields) {
        run.field_runs.push_back(&f.run);
      }
    }
    std::vector<ChangeRecord> differing;
    // The first alternative gets no differing quantities and no comparison; each other one gets
    // the quantities that differ from the first's inputs and its comparison with the first study.
    if (a.get() != &first) {
      differing = DifferingQuantities(first.inputs.values, a->inputs.values);
      results.comparisons.push_back(CompareStudies(
          *first.study, *a->study, first.given.name, a->given.name));
    }
    results.alternatives.push_back({a->given.name, run, differing});
  }
  if (lines_wanted()) {
    if (int err = WriteLines(console_.out, ComparisonLines(results));
        err != 0) {
      return Fail(kExitFailure, "cannot write to standard output: " +
                                    std::string(std::strerror(err)));
    }
  }
  std::string json, html;
  if (json_ >= 0) {
    json = ComparisonJsonText(results, Version());
    outputs_->SetContent(json_, TextContent(json));
  }
  if (html_ >= 0) {
    html = ComparisonPage(results, Version());
    outputs_->SetContent(html_, TextContent(html));
  }
  if (csv_ >= 0) {
    const bool per_realisation = options_.csv_per_realisation;
    // The CSV writer holds a reference to the local results, so it can only run within this call.
    outputs_->SetContent(csv_, [&results, per_realisation](ByteSink& sink) {
      return WriteComparisonCsv(results, per_realisation, sink);
    });
  }
  if (!outputs_->Commit()) return Fail(kExitOutputFailed, outputs_->error());
  return kExitDone;
}

int ComparisonRun::Run() {
  if (int status = ReadAlternatives(); status != kExitDone) return status;
  if (int status = PrepareOutputs(); status != kExitDone) return status;
  // All realisations over alternatives and fields are summed before any study runs, so the
  // progress spans the whole comparison; int64_t keeps nreal times fields from overflowing int.
  int64_t total = 0;
  for (const auto& a : alternatives_) {
    total += int64_t{a->project->nreal} * options_.fields;
  }
  int64_t before = 0;
  for (auto& a : alternatives_) {
    if (int status = RunAlternative(*a, before, total); status != kExitDone) {
      return status;
    }
    before += int64_t{a->project->nreal} * options_.fields;
  }
  return WriteOutputs();
}

}  // namespace

// Splits [NAME=]PROJECT by the same rules as compare_command.cc: "x=runs/a=b.dat" gives x and
// runs/a=b.dat.
AlternativeName NameAlternative(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals != std::string::npos && equals > 0 && text.find('/') > equals) {
    return {text.substr(0, equals), text.substr(equals + 1)};
  }
  std::string name = text.substr(text.rfind('/') + 1);
  if (const std::size_t dot = name.rfind('.');
      dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  if (name.empty()) name = text;
  return {name, text};
}

// The refusal is an empty optional with the text in *error, which ReadAlternatives prefixes with
// "--set "; a change is targeted only when its ':' precedes its first '='.
std::optional<std::vector<std::string>> ChangesOf(
    const std::vector<std::string>& set, const std::string& name,
    const std::vector<std::string>& names, std::string* error) {
  std::vector<std::string> changes;
  for (const std::string& change : set) {
    const std::size_t colon = change.find(':');
    if (colon == std::string::npos || colon > change.find('=')) {
      changes.push_back(change);  // every alternative's
      continue;
    }
    const std::string target = change.substr(0, colon);
    bool known = false;
    for (const std::string& n : names) known = known || n == target;
    if (!known) {
      *error = change + ": no alternative is named " + target;
      return std::nullopt;
    }
    if (target == name) changes.push_back(change.substr(colon + 1));
  }
  return changes;
}

// A std::bad_alloc or std::length_error from any step ends the comparison with kExitFailure and
// the ENOMEM text, said after the run object is gone.
int RunComparison(const Options& options, const ScriptedConsole& console) {
  // Storage that grows with the studies and cannot be had ends the
  // comparison, as a run.
  try {
    ComparisonRun run(options, console);
    return run.Run();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  Say(console.err, "compare: storage for the studies could not be had: " +
                       std::string(std::strerror(ENOMEM)));
  return kExitFailure;
}

}  // namespace kestrune
