#include "dialogue/main_pass.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/dialogue_events.h"
#include "project/project.h"
#include "project/project_file.h"
#include "run/outcomes.h"
#include "run/progress.h"
#include "run/run_project.h"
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
    io.WriteFree(kConsoleOutUnit, 0,
                 {kVertical, FixedCopy(content, 37), kVertical});
  };
  io.WriteFree(kConsoleOutUnit, 0, {"\xDA", rule, "\xBF"});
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
  io.WriteFree(kConsoleOutUnit, 0, {"\xC0", rule, "\xD9"});
}

// Asks for the seed until a valid integer is typed and returns it.
int32_t AskSeed(Io& io) {
  int32_t seed = 0;
  for (;;) {
    io.WriteFree(kConsoleOutUnit, 63, {"Enter a random integer number"});
    switch (io.ReadOrFail(kConsoleInUnit, 64, {ReadItem::Integer(seed)})) {
      case ReadResult::Outcome::kOk:
        return seed;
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
        kConsoleOutUnit, 68,
        {" Enter input project file, e.g. Project01.dat(type exit to quit):"});
    io.Read(kConsoleInUnit, 69, {ReadItem::Text(fname)});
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
    io.WriteFree(kConsoleOutUnit, 109, {" Enter output file  :"});
    io.Read(kConsoleInUnit, 110, {ReadItem::Text(fname)});
  } while (IsBlank(fname));
  return fname;
}

}  // namespace

void RunMainPass(Io& io, const RunSettings& settings, ProgressLine& progress) {
  io.TitleAndClear(kTitle);
  WriteBanner(io);
  int32_t seed = AskSeed(io);
  io.WriteFree(kConsoleOutUnit, 66, {});

  std::string fname = AskProjectFile(io);
  Project project = ReadProjectFile(io, fname);
  Outcomes outcomes(project.nreal);

  fname = AskOutputFile(io);
  io.Open(kReportFileUnit, fname, OpenStatus::kUnknown, 111);

  // A realisation without a rate of return stops the program in its event.
  DialogueEvents events(io, &progress);
  RunProject(project, seed, std::move(outcomes), io, events, settings);

  io.Close(kReportFileUnit, 470);
  io.WriteFree(kConsoleOutUnit, 471, {});
  io.WriteFree(kConsoleOutUnit, 472, {"Calculation completed, press a key "});
  io.SkipRecord(kConsoleInUnit, 472);
  io.WriteFree(kConsoleOutUnit, 474, {});
  throw ProgramEnd::Stop(475);
}

}  // namespace kestrune
