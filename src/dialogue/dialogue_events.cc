/*
 * Turns the solver's run events into console dialogue. Each message handler first erases the
 * progress line, if one was given, and then writes, pauses or stops; the other handlers start and
 * update that line.
 */
#include "dialogue/dialogue_events.h"

namespace kestrune {

void WriteWrongArgument(Io& io) {
  io.WriteFree(kConsoleOutUnit, 570, {"wrong argument"});
}

void StopNotFeasible(Io& io) {
  io.WriteFree(kConsoleOutUnit, 596, {" WARNING : Project is not feasible !"});
  // The program stops only after one typed line is consumed.
  io.SkipRecord(kConsoleInUnit, 596);
  throw ProgramEnd::Stop(597);
}

void PauseForTooManyBisections(Io& io) { io.Pause("too many bisections"); }

void DialogueEvents::Erase() {
  if (progress_ != nullptr) progress_->Erase();
}

void DialogueEvents::WrongArgument(int32_t /*ireal*/) {
  Erase();
  WriteWrongArgument(io_);
}

void DialogueEvents::TooManyBisections(int32_t /*ireal*/) {
  Erase();
  PauseForTooManyBisections(io_);
}

void DialogueEvents::NotFeasible(int32_t /*ireal*/) {
  Erase();
  StopNotFeasible(io_);
}

void DialogueEvents::Progress(int32_t done, int32_t total) {
  if (progress_ != nullptr) progress_->Update(done, total);
}

void DialogueEvents::RealisationsBegin() {
  if (progress_ != nullptr) progress_->Start();
}

void DialogueEvents::RealisationsEnd() { Erase(); }

}  // namespace kestrune
