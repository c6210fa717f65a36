// The main pass: the whole life of the program, from the banner to the stop.
#ifndef KESTRUNE_DIALOGUE_MAIN_PASS_H_
#define KESTRUNE_DIALOGUE_MAIN_PASS_H_

#include "textio/io.h"

namespace kestrune {

// Runs the dialogue and the computation on `io`. Never returns normally: the
// program ends by throwing ProgramEnd (a stop or an error report).
[[noreturn]] void RunMainPass(Io& io);

}  // namespace kestrune

#endif  // KESTRUNE_DIALOGUE_MAIN_PASS_H_
