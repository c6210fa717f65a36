// The main pass: the whole life of the program, from the banner to the stop.
#ifndef KESTRUNE_DIALOGUE_MAIN_PASS_H_
#define KESTRUNE_DIALOGUE_MAIN_PASS_H_

#include "run/engine.h"
#include "run/progress.h"
#include "textio/io.h"

namespace kestrune {

// Runs the dialogue and the computation on `io`, the realisations as
// `settings` says (the results do not depend on them), showing `progress`
// while they run. Never returns normally: the program ends by throwing
// ProgramEnd (a stop or an error report).
[[noreturn]] void RunMainPass(Io& io, const RunSettings& settings,
                              ProgressLine& progress);

}  // namespace kestrune

#endif  // KESTRUNE_DIALOGUE_MAIN_PASS_H_
