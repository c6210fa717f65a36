// What the dialogue shows on the console while the realisations run: the
// solver's messages (a wrong argument, the pause after too many
// bisections, the warning for a project that is not feasible) and the
// progress line, which makes way for each of them.
#ifndef KESTRUNE_DIALOGUE_DIALOGUE_EVENTS_H_
#define KESTRUNE_DIALOGUE_DIALOGUE_EVENTS_H_

#include <cstdint>

#include "run/engine.h"
#include "run/progress.h"
#include "textio/io.h"

namespace kestrune {

// "wrong argument" on the console (line 570).
void WriteWrongArgument(Io& io);
// " WARNING : Project is not feasible !" on the console (line 596), a wait
// for one console line (line 596), then ProgramEnd::Stop(597). Ended input
// at the wait is the "End of file" run-time error at line 596.
[[noreturn]] void StopNotFeasible(Io& io);
// The pause "too many bisections" (no locus; ended input is "End of file").
void PauseForTooManyBisections(Io& io);

// The run's events on the dialogue's console. With a progress line, it is
// started and updated as the realisations go, and erased before every
// message and when they end.
class DialogueEvents : public RunEvents {
 public:
  explicit DialogueEvents(Io& io, ProgressLine* progress = nullptr)
      : io_(io), progress_(progress) {}

  void WrongArgument(int32_t ireal) override;
  void TooManyBisections(int32_t ireal) override;
  // Warns, waits for one line and stops the program.
  [[noreturn]] void NotFeasible(int32_t ireal) override;
  void Progress(int32_t done, int32_t total) override;
  void RealisationsBegin() override;
  void RealisationsEnd() override;

 private:
  void Erase();

  Io& io_;
  ProgressLine* progress_;
};

}  // namespace kestrune

#endif  // KESTRUNE_DIALOGUE_DIALOGUE_EVENTS_H_
