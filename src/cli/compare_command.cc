/*
 * Runs `kestrune compare` through the study layer. ComparisonCommand reads each alternative's
 * project with its own changes and checks the outputs. It then hands the alternatives to
 * RunComparison and writes the table and data files from the results. The command is also the
 * comparison's event receiver: StudyEvents comes before each alternative's study and StudyDone
 * after it. ReadAlternatives must come before PrepareOutputs, which checks every project file
 * against the outputs, and both before Run moves alternatives_ into the comparison.
 */
#include "cli/compare_command.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "cli/output_set.h"
#include "cli/study_console.h"
#include "cli/study_files.h"
#include "outputs/data/comparison_csv.h"
#include "outputs/data/json.h"
#include "outputs/page/comparison_page.h"
#include "outputs/text/comparison_text.h"
#include "outputs/text/impossible_draws.h"
#include "outputs/text/warnings.h"
#include "run/progress.h"
#include "study/comparison_study.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

class ComparisonCommand : public ComparisonEvents {
 public:
  ComparisonCommand(const CompareOptions& options, const Console& console)
      : options_(options),
        study_(options.study),
        console_(console),
        progress_(console.err, console.err_is_terminal) {}

  int Run();

  // What the alternatives' studies meet.
  FieldEvents& StudyEvents(std::size_t index, int64_t before,
                           int64_t total) override;
  void StudyDone(std::size_t index, const StudyResults& results) override;

 private:
  int Fail(const Refusal& refusal) {
    progress_.Erase();
    Say(console_.err, refusal.text);
    return refusal.status;
  }
  // "alternative high (p.dat)".
  std::string Named(std::size_t index) const {
    return "alternative " + given_[index].name + " (" + given_[index].path +
           ")";
  }
  bool lines_wanted() const { return LinesWanted(study_, *outputs_, data_); }

  Refusal ReadAlternatives(const StudyRequest& request);
  Refusal PrepareOutputs();
  Refusal WriteOutputs(const ComparisonResults& results);

  const CompareOptions& options_;
  const StudyOptions& study_;
  const Console& console_;
  ProgressLine progress_;
  std::vector<AlternativeName> given_;
  std::vector<Alternative> alternatives_;
  // ids_[i] belongs to alternatives_[i]: ReadAlternatives pushes both together, and PrepareOutputs
  // reads them by the same index.
  std::vector<std::optional<FileId>> ids_;
  std::optional<OutputSet> outputs_;
  DataOutputs data_;
  // The events of the alternative being studied.
  std::size_t current_ = 0;
  // Re-emplaced by each StudyEvents call, so the reference it returns holds only until the next
  // alternative begins.
  std::optional<ConsoleEvents> events_;
};

// There are two passes. The first splits every argument and refuses standard input and duplicate
// names, so that the second can check each NAME: change against the full list. The request's own
// changes come afresh from RequestChanges for each alternative before ChangesOf appends that
// alternative's.
Refusal ComparisonCommand::ReadAlternatives(const StudyRequest& request) {
  std::vector<std::string> names;
  for (const std::string& text : options_.alternatives) {
    AlternativeName given = NameAlternative(text);
    if (given.path == "-") {
      return {kExitUsage,
              "compare: an alternative is a project file, not standard "
              "input (see kestrune compare --help)"};
    }
    for (const std::string& name : names) {
      if (name == given.name) {
        return {kExitUsage, "compare: two alternatives are named " + name +
                                ": name them NAME=PROJECT (see kestrune "
                                "compare --help)"};
      }
    }
    names.push_back(given.name);
    given_.push_back(std::move(given));
  }
  for (std::size_t i = 0; i < given_.size(); ++i) {
    std::vector<std::string> changes = RequestChanges(request);
    if (Refusal r = ChangesOf(study_.set, given_[i].name, names, changes);
        r.refused()) {
      return r;
    }
    Alternative a{given_[i].name, given_[i].path, {}};
    std::optional<FileId> id;
    if (Refusal r =
            ReadInputs(a.project_path, console_, changes, false, a.inputs, id);
        r.refused()) {
      return {r.status, Named(i) + ": " + r.text};
    }
    ids_.push_back(id);
    alternatives_.push_back(std::move(a));
  }
  return {};
}

Refusal ComparisonCommand::PrepareOutputs() {
  // data_ is filled here, so lines_wanted and the keep_drivers choice in Run can only follow this
  // call.
  outputs_.emplace(console_.out, console_.out_file);
  if (Refusal r = AddDataOutputs(study_, *outputs_, data_); r.refused()) {
    return r;
  }
  for (std::size_t i = 0; i < alternatives_.size(); ++i) {
    if (!outputs_->CheckDistinct(alternatives_[i].project_path, ids_[i])) {
      return OutputRefusal(*outputs_);
    }
  }
  return {};
}

// before and total place this study's realisations within the whole comparison's count, so one
// progress line runs across all alternatives; current_ lets Run name the alternative if its study
// ends the run.
FieldEvents& ComparisonCommand::StudyEvents(std::size_t index, int64_t before,
                                            int64_t total) {
  current_ = index;
  events_.emplace(console_.err, progress_, Named(index),
                  study_.request.fields > 1);
  events_->CountWithin(before, total);
  return *events_;
}

void ComparisonCommand::StudyDone(std::size_t index,
                                  const StudyResults& results) {
  // An infeasible study gets no warnings here; Run reports it from the results.
  if (!results.feasible()) return;
  const RunAnalysis& analysis = results.analysis();
  for (const std::string& warning : ImpossibleDrawWarnings(analysis)) {
    Say(console_.err, Named(index) + ": " + warning);
  }
  if (analysis.no_rate.count > 0) {
    Say(console_.err,
        Named(index) + ": " +
            NoRateWarning(analysis, WithoutRate::kCountedBelowAnyRate));
  }
}

Refusal ComparisonCommand::WriteOutputs(const ComparisonResults& results) {
  if (lines_wanted()) {
    if (Refusal r = WriteLines(console_.out, ComparisonLines(results));
        r.refused()) {
      return r;
    }
  }
  // json and html are declared at function scope so the text given to SetContent lives until
  // Commit below.
  std::string json, html;
  if (data_.json >= 0) {
    json = ComparisonJsonText(results, Version());
    outputs_->SetContent(data_.json, TextContent(json));
  }
  if (data_.html >= 0) {
    html = ComparisonPage(results, Version());
    outputs_->SetContent(data_.html, TextContent(html));
  }
  if (data_.csv >= 0) {
    const bool per_realisation = options_.csv_per_realisation;
    outputs_->SetContent(
        data_.csv, [&results, per_realisation](ByteSink& sink) {
          return WriteComparisonCsv(results, per_realisation, sink);
        });
  }
  if (!outputs_->Commit()) return OutputRefusal(*outputs_);
  return {};
}

int ComparisonCommand::Run() {
  StudyRequest request = study_.request;
  if (Refusal r = ReadAlternatives(request); r.refused()) return Fail(r);
  if (Refusal r = PrepareOutputs(); r.refused()) return Fail(r);
  // Drivers are kept only when the JSON or the page is asked for, which data_ tells only after
  // PrepareOutputs.
  request.keep_drivers = data_.json >= 0 || data_.html >= 0;
  std::optional<ComparisonResults> results;
  try {
    // alternatives_ is moved away here; given_ still holds the names and paths for any message
    // after it.
    results.emplace(RunComparison(request, std::move(alternatives_), *this));
  } catch (const ProgramEnd& end) {
    progress_.Erase();
    // current_ is the index last passed to StudyEvents, so the message names the alternative whose
    // study ended the run.
    return Fail(RunEndRefusal(end, given_[current_].path, Named(current_)));
  }
  if (!results->feasible()) {
    const std::size_t last = results->alternatives.size() - 1;
    return Fail({kExitNotFeasible,
                 Named(last) + ": " +
                     NotFeasibleText(results->alternatives[last].results)});
  }
  if (Refusal r = WriteOutputs(*results); r.refused()) return Fail(r);
  return kExitDone;
}

}  // namespace

// The text splits at its first '=' only when that '=' is not at position 0 and no '/' comes before
// it: "./a=b.dat" does not split, since its '/' at 1 precedes the '=' at 3. Otherwise the name is
// the text after the last '/' without its last extension (rfind's npos plus 1 wraps to 0). A dot
// at position 0 is kept, and an empty name, as for "folder/", falls back to the whole text.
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

// A change is targeted only when a ':' comes before its first '=': "high:price=0.1" gives high
// "price=0.1", while "life=25" goes to every alternative. A ':' with no '=' also counts as
// targeted, since npos exceeds any colon. An unknown target is refused whichever alternative is
// asked for.
Refusal ChangesOf(const std::vector<std::string>& set, const std::string& name,
                  const std::vector<std::string>& names,
                  std::vector<std::string>& changes) {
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
      return {kExitUsage,
              "--set " + change + ": no alternative is named " + target};
    }
    if (target == name) changes.push_back(change.substr(colon + 1));
  }
  return {};
}

int RunCompare(const CompareOptions& options, const Console& console) {
  // Storage that grows with the studies and cannot be had ends the
  // comparison, as a run.
  return RefuseStorage(console.err,
                       std::string("compare: storage for the studies could "
                                   "not be had: ") +
                           std::strerror(ENOMEM),
                       [&] {
                         ComparisonCommand command(options, console);
                         return command.Run();
                       });
}

}  // namespace kestrune
