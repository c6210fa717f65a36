#include "dialogue/main_pass.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "economics/solver.h"
#include "model/field_sizing.h"
#include "project/outcomes.h"
#include "project/project.h"
#include "project/project_file.h"
#include "results/report.h"
#include "results/statistics.h"
#include "run/engine.h"
#include "run/progress.h"
#include "sampling/deviates.h"
#include "textio/fixed_text.h"

namespace kestrune {
namespace {

// The window title and the credit text of banner line 8: 28 characters each.
constexpr std::string_view kTitle = "kestrune: geothermal project";
constexpr std::string_view kCredit = "kestrune - project economics";
static_assert(kTitle.size() == 28 && kCredit.size() == 28);

constexpr int kNameLength = 20;

// Code page 437 box drawing and signs of the banner.
constexpr char kVertical[] = "\xB3";

void WriteBanner(Io& io) {
  const std::string rule(37, '\xC4');
  const std::string blank(37, ' ');
  auto line = [&io](std::string_view content) {
    io.WriteFree(Io::kConsoleOut, 0,
                 {kVertical, FixedCopy(content, 37), kVertical});
  };
  io.WriteFree(Io::kConsoleOut, 0, {"\xDA", rule, "\xBF"});
  line(" Montecarlo simulation for geothermal");
  line(" project in  Gaussian behavior");
  line(" Numerical methods: standard texts");
  line(" \xE6 \xF1  \xE5 are assumed");
  line(" Model and program: kestrune team");
  line(" Contact: see the README file");
  line("         " + std::string(kCredit));
  line(blank);
  line(blank);
  line(blank);
  io.WriteFree(Io::kConsoleOut, 0, {"\xC0", rule, "\xD9"});
}

// Asks for the seed until a valid integer is typed and returns the
// generator's state word, minus its magnitude (n and -n give the same run).
int32_t AskSeed(Io& io) {
  int32_t seed = 0;
  for (;;) {
    io.WriteFree(Io::kConsoleOut, 63, {"Enter a random integer number"});
    switch (io.ReadOrFail(Io::kConsoleIn, 64, {ReadItem::Integer(seed)})) {
      case ReadResult::Outcome::kOk:
        // -2147483648 cannot be read, so the magnitude always fits.
        return -std::abs(seed);
      case ReadResult::Outcome::kBadValue:
        continue;
      case ReadResult::Outcome::kEndOfInput:
        throw ProgramEnd::EndOfInput(64);
    }
  }
}

// Asks for the project file until an existing one is named; an exit word
// stops the program. Returns the name field.
std::string AskProjectFile(Io& io) {
  std::string fname(kNameLength, ' ');
  for (;;) {
    io.WriteFree(
        Io::kConsoleOut, 68,
        {" Enter input project file, e.g. Project01.dat(type exit to quit):"});
    io.Read(Io::kConsoleIn, 69, {ReadItem::Text(fname)});
    if (TextEquals(fname, "exit") || TextEquals(fname, "EXIT")) {
      throw ProgramEnd::Stop(70);
    }
    if (io.Exists(fname)) return fname;
  }
}

// Asks for the report file name. The field is cleared first and the prompt
// repeats while the answer leaves it blank (a null value, or a quoted empty
// name), so that such an answer never names the project file.
std::string AskOutputFile(Io& io) {
  std::string fname;
  do {
    fname.assign(kNameLength, ' ');
    io.WriteFree(Io::kConsoleOut, 109, {" Enter output file  :"});
    io.Read(Io::kConsoleIn, 110, {ReadItem::Text(fname)});
  } while (IsBlank(fname));
  return fname;
}

// The solver's console messages during the realisations, and the progress
// line, which makes way for every one of them.
class DialogueEvents : public RunEvents {
 public:
  DialogueEvents(Io& io, ProgressLine& progress)
      : io_(io), progress_(progress) {}

  void WrongArgument(int32_t /*ireal*/) override {
    progress_.Erase();
    WriteWrongArgument(io_);
  }
  void TooManyBisections(int32_t /*ireal*/) override {
    progress_.Erase();
    PauseForTooManyBisections(io_);
  }
  // Warns, waits for one line and stops the program.
  void NotFeasible(int32_t /*ireal*/) override {
    progress_.Erase();
    StopNotFeasible(io_);
  }
  void Progress(int32_t done, int32_t total) override {
    progress_.Update(done, total);
  }

 private:
  Io& io_;
  ProgressLine& progress_;
};

}  // namespace

void RunMainPass(Io& io, const RunSettings& settings, ProgressLine& progress) {
  io.TitleAndClear(kTitle);
  WriteBanner(io);
  DeviateStream deviates(AskSeed(io));
  io.WriteFree(Io::kConsoleOut, 66, {});

  std::string fname = AskProjectFile(io);
  Project project = ReadProjectFile(io, fname);
  Outcomes outcomes(project.nreal);

  fname = AskOutputFile(io);
  io.Open(2, fname, OpenStatus::kUnknown, 111);

  WriteReportHeading(io);
  WellField field = SizeWellField(project, deviates, io);
  DialogueEvents events(io, progress);
  progress.Start();
  RunEnd end =
      RunRealisations(project, field, deviates, outcomes, events, settings);
  progress.Erase();
  WriteResults(ComputeReportFigures(project, outcomes, end.nyear, end.last.tcom,
                                    end.last.nmakeup),
               io);

  io.Close(2, 470);
  io.WriteFree(Io::kConsoleOut, 471, {});
  io.WriteFree(Io::kConsoleOut, 472, {"Calculation completed, press a key "});
  io.SkipRecord(Io::kConsoleIn, 472);
  io.WriteFree(Io::kConsoleOut, 474, {});
  throw ProgramEnd::Stop(475);
}

}  // namespace kestrune
