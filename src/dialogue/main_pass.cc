#include "dialogue/main_pass.h"

namespace kestrune {

void RunMainPass(Io& io) {
  (void)io;
  throw ProgramEnd::Stop(475);
}

}  // namespace kestrune
