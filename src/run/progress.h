// A self-updating progress line for long runs, on a terminal only.
//
// The line shows how many realisations are done of the total, the rate and
// the time left, rewritten in place with a carriage return. It appears only
// once a run has taken about a second, is rewritten a few times a second,
// and must be erased before anything else is written to the console (and
// at the end), so that it never mixes with the program's own records. When
// the channel is not a terminal nothing is ever written.
#ifndef KESTRUNE_RUN_PROGRESS_H_
#define KESTRUNE_RUN_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "textio/channel.h"

namespace kestrune {

class ProgressLine {
 public:
  // Seconds since some fixed moment.
  using Clock = std::function<double()>;

  // Writes to `terminal` when `enabled` (the channel is a terminal). The
  // run's clock starts now and again at each Start.
  ProgressLine(ByteSink& terminal, bool enabled, Clock clock = SteadyClock());
  // Erases the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // A run starts now.
  void Start();

  // `done` of `total` realisations are complete.
  void Update(int64_t done, int64_t total);

  // Removes the line if it is shown; the next Update may show it again.
  void Erase();

  // The line's text for `done` of `total` after `seconds`, without the
  // control bytes around it.
  static std::string Text(int64_t done, int64_t total, double seconds);

  static Clock SteadyClock();

 private:
  ByteSink& terminal_;
  bool enabled_;
  Clock clock_;
  double start_;
  double last_shown_ = -1.0;
  bool shown_ = false;
};

}  // namespace kestrune

#endif  // KESTRUNE_RUN_PROGRESS_H_
