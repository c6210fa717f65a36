// kestrune: Monte Carlo estimate of the economics of a geothermal power
// project. Takes no arguments; everything comes through the console dialogue
// and the project file.
#include <unistd.h>

#include <cfloat>

#include "dialogue/main_pass.h"
#include "run/engine.h"
#include "run/progress.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"

// Every formula of the model is formed with a 64-bit significand and rounded
// once to single precision; that needs the x87 extended format.
static_assert(LDBL_MANT_DIG == 64,
              "long double must have a 64-bit significand");

namespace {

int RunDialogue() {
  kestrune::FdSource console_in(STDIN_FILENO);
  kestrune::FdSink console_out(STDOUT_FILENO);
  kestrune::FdSink console_err(STDERR_FILENO);
  kestrune::Io io(console_in, console_out, console_err,
                  ::isatty(STDOUT_FILENO) == 1);
  kestrune::ProgressLine progress(console_err, ::isatty(STDERR_FILENO) == 1);
  try {
    kestrune::RunSettings settings;
    settings.threads = kestrune::DefaultThreads();
    kestrune::RunMainPass(io, settings, progress);
  } catch (const kestrune::ProgramEnd& end) {
    progress.Erase();
    return io.Finish(end);
  }
  // The main pass ends only by a stop or an error report.
  return io.Finish(kestrune::ProgramEnd::Stop(0));
}

}  // namespace

int main() { return RunDialogue(); }
