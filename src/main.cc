// kestrune: Monte Carlo estimate of the economics of a geothermal power
// project. Without arguments the program is the console dialogue: it asks
// for a seed, a project file and an output file. With arguments it is the
// command they name, or a scripted run of the project file they name (the
// command table: command_table.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/interruption.h"
#include "cli/output_target.h"
#include "command_table.h"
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
  // The main pass ends only by a stop or an error report, each thrown.
  try {
    kestrune::RunSettings settings;
    settings.threads = kestrune::DefaultThreads();
    kestrune::RunMainPass(io, settings, progress);
  } catch (const kestrune::ProgramEnd& end) {
    progress.Erase();
    return io.Finish(end);
  }
}

int RunCommand(int argc, char** argv) {
  kestrune::FdSource in(STDIN_FILENO);
  kestrune::FdSink out(STDOUT_FILENO);
  kestrune::FdSink err(STDERR_FILENO);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  // Every command may write files through temporary ones: an interrupt
  // removes them.
  kestrune::InstallInterruptionHandlers(terminal);
  kestrune::Console console{out, err, terminal, &in, {}, {}};
  // Standard input counts as the project file only when it is one.
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    console.in_file = kestrune::FileId{st.st_dev, st.st_ino};
  }
  console.out_file = kestrune::FileIdOf(STDOUT_FILENO);
  return kestrune::RunCommandLine(std::vector<std::string>(argv, argv + argc),
                                  console);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return RunDialogue();
  return RunCommand(argc, argv);
}
