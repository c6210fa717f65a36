// One run of a project's realisations, for the dialogue and the scripted run
// alike: each realisation's deviates, cash flow and rate of return, kept for
// the statistics, on one thread or several with the very same results.
//
// The stream of normal deviates is one sequence fixed by the seed; how many
// deviates a realisation takes follows from the project and the drawn
// outputs of its make-up wells (DrawRealisationDeviates), so the deviates of
// every realisation can be drawn ahead, in order, on one thread. Given its
// deviates, a realisation's cash flow depends on nothing else, so cash flows
// are built on any thread. The solve depends on the rate interval that the
// realisations before it left (widened in place, rarely): each is solved
// with the interval known when its batch was handed out, and the commit, in
// realisation order, solves it again when the interval has moved since.
// Console events (wrong argument, the pause, not feasible) and errors reach
// the caller in realisation order, exactly as a one-thread run meets them,
// and nothing of a later realisation ever does.
#ifndef KESTRUNE_RUN_ENGINE_H_
#define KESTRUNE_RUN_ENGINE_H_

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "economics/decision_metrics.h"
#include "economics/solver.h"
#include "model/drawn_quantities.h"
#include "model/field_sizing.h"
#include "model/realisation.h"
#include "project/project.h"
#include "run/outcomes.h"
#include "sampling/deviates.h"

namespace kestrune {

struct RunSettings {
  // Threads that draw, build and solve realisations, the calling thread
  // included (1: everything on the calling thread). The results do not
  // depend on it.
  int threads = 1;
  // Realisations handed out to a thread at a time.
  int32_t batch = 64;
  // When set, every sign the solver's filter decides is checked against
  // the exact value and counted here (slow; for checking the filter).
  SolverAudit* audit = nullptr;
  // A realisation without a rate of return in the interval is kept, with
  // the rate kNoRate, instead of ending the run; the solver's interval
  // stays as the realisation before it left it (the widening that found no
  // sign change would only leave an interval too wide to bisect). Its
  // NotFeasible event is not played.
  bool keep_going = false;
};

// The rate of return kept for a realisation that has none: below any rate,
// so that every share of rates above a value counts it as falling short.
inline constexpr float kNoRate = -std::numeric_limits<float>::infinity();

// What the run meets, reported on the calling thread in realisation order.
class RunEvents {
 public:
  virtual ~RunEvents() = default;
  // Realisation `ireal`'s solve found the interval ends equal on entry.
  virtual void WrongArgument(int32_t ireal) = 0;
  // Realisation `ireal`'s bisection ran out of halvings; its estimate is
  // used as its rate of return once this returns.
  virtual void TooManyBisections(int32_t ireal) = 0;
  // Realisation `ireal` has no rate of return in the interval: the run
  // ends there. May end the program by throwing; if it returns, the run
  // returns at once.
  virtual void NotFeasible(int32_t ireal) = 0;
  // Realisations 1..done of `total` are complete.
  virtual void Progress(int32_t done, int32_t total) {
    (void)done;
    (void)total;
  }
  // A run's realisations are about to start, and they have ended (every
  // one kept, or the run stopped at one without a rate of return); nothing
  // of the run is written between the two but what the events write.
  virtual void RealisationsBegin() {}
  virtual void RealisationsEnd() {}
};

// Plays the events of realisation `ireal`'s solve in the order the solver
// met them: a wrong argument first, then either the end of a realisation
// without a rate of return (nothing after it) or too many bisections.
// Returns false when the realisation has no rate of return.
bool PlaySolveEvents(const SolveResult& solve, int32_t ireal,
                     RunEvents& events);

// Events nobody is shown: a run for checking or measuring. A realisation
// that is not feasible still ends the run.
class IgnoredEvents : public RunEvents {
 public:
  void WrongArgument(int32_t) override {}
  void TooManyBisections(int32_t) override {}
  void NotFeasible(int32_t) override {}
};

// Per-realisation figures that only some outputs need, kept only when
// asked for: memory grows with the realisations (9 bytes each for the
// schedule, 4 per quantity or driver).
struct RealisationLog {
  bool keep_schedule = false;
  bool keep_quantities = false;
  bool keep_drivers = false;
  // Count the realisations that drew impossible values (no memory per
  // realisation).
  bool count_impossible = false;
  std::vector<float> tcom;       // commissioning time of each realisation
  std::vector<int32_t> nmakeup;  // wells of its last make-up batch
  std::vector<uint8_t> nyear;    // its year count (1..60)
  // quantities[q][k - 1]: realisation k's value of quantity q.
  std::array<std::vector<float>, kQuantityCount> quantities;
  // drivers[d][k - 1]: realisation k's mean deviate of driver d.
  std::array<std::vector<float>, kDriverCount> drivers;
  // impossible[q]: realisations that drew a value of quantity q outside its
  // physical range.
  std::array<int64_t, kQuantityCount> impossible{};
  // The normal deviates each realisation took from the stream (4 bytes
  // each): two runs from one seed whose field took as many deviates and
  // whose realisations took as many each drew the very same deviates for
  // every realisation.
  bool keep_deviates = false;
  std::vector<uint32_t> deviates;
  // The decision figures of each realisation at `discount_rate` (40 bytes
  // each; see economics/decision_metrics.h).
  bool keep_metrics = false;
  double discount_rate = 0.1;
  std::vector<double> npv;
  std::vector<double> levelised_cost;
  std::vector<double> payback;
  std::vector<double> discounted_payback;
  std::vector<double> energy_mwh;

  bool tallied() const {
    return keep_quantities || keep_drivers || count_impossible;
  }
  bool any() const {
    return keep_schedule || keep_metrics || keep_deviates || tallied();
  }
};

struct RunEnd {
  bool feasible = true;    // false: realisation `stopped_at` had no rate
  int32_t stopped_at = 0;  // realisation at which an infeasible run ended
  int32_t completed = 0;   // realisations kept in `outcomes`
  // Realisations kept without a rate of return (RunSettings::keep_going).
  int32_t no_rate = 0;
  LastRealisation last;   // of the last realisation kept
  int32_t nyear = 0;      // year count of the last realisation kept
  RateInterval interval;  // the rate interval as the solver last left it
};

// Runs project.nreal realisations (none when it is 0 or less), drawing
// from `stream` after the field sizing. Realisation k fills outcomes.irr(k)
// and column k of outcomes.cfs and moves irrmin and irrmax (set to +10000
// and -10000 first; a realisation without a rate does not move them). The
// solver starts from the project's interval (project.r1, project.r2) and
// carries it from realisation to realisation; the run's end holds it as last
// widened. Returns how the run ended. Ends the run by throwing ProgramEnd where
// the model does (a year outside the record, a make-up batch beyond 10000
// wells), after the events of every earlier realisation. `log`, when given, is
// filled for every realisation kept. A thread the system refuses to start ends
// the run with its std::system_error, and storage that cannot be had with
// std::bad_alloc, once every thread started has left.
//
// Preconditions: the field is sized by field_sizing.h; outcomes holds at
// least project.nreal realisations; settings.threads >= 1, batch >= 1.
RunEnd RunRealisations(const Project& project, const WellField& field,
                       NormalSource& stream, Outcomes& outcomes,
                       RunEvents& events, const RunSettings& settings,
                       RealisationLog* log = nullptr);

// The threads a run uses by default: the processors this process may run
// on (its affinity), at least 1.
int DefaultThreads();

}  // namespace kestrune

#endif  // KESTRUNE_RUN_ENGINE_H_
