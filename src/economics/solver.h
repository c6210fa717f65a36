// The rate-of-return solver: widens an interval of rates until the net
// present value of the cash-flow record changes sign across it, then bisects
// for the rate at which it does.
//
// The routines are pure: they read the record, write nothing and keep no
// state, so worker threads may call them side by side. Whatever they would
// have shown or waited for on the console comes back as events in a
// SolveResult; PerformSolveEvents plays them on the console in the order the
// solver met them.
#ifndef KESTRUNE_ECONOMICS_SOLVER_H_
#define KESTRUNE_ECONOMICS_SOLVER_H_

#include <cstdint>

#include "economics/cash_flow.h"

namespace kestrune {

class Io;

// A solve's rate of return and the console events it met, in this order.
struct SolveResult {
  // The rate of return (0 when not_feasible).
  float irr = 0.0f;
  // The ends were equal on entry: "wrong argument" is written first.
  bool wrong_argument = false;
  // No sign change: the warning, a wait for one line, the stop.
  bool not_feasible = false;
  // 40 halvings without a return: the pause, then irr is used.
  bool too_many_bisections = false;
};

// Counts of the bisection's sign decisions. With an audit object passed,
// every decision of the sign filter is also checked against npv itself.
struct SolverAudit {
  int64_t filtered = 0;    // midpoint signs decided by the filter
  int64_t fallbacks = 0;   // midpoints the filter left to npv
  int64_t mismatches = 0;  // filtered signs that npv contradicts
};

// npv at the two interval ends.
struct EndValues {
  float f1 = 0.0f;  // npv(block1, r1)
  float f2 = 0.0f;  // npv(block1, r2)
};

struct ZbracResult {
  bool found = false;           // a sign test saw the bracket
  bool wrong_argument = false;  // the ends were equal on entry
  EndValues ends;               // npv at the ends as returned
};

// Widens [r1, r2] in place until npv has strictly opposite signs at the
// two ends (a value of exactly 0 never counts): at most 50 times, each time
// moving the end whose value is smaller in magnitude (r2 on a tie, or when a
// value is not a number) away from the other by 1.6 times the width. `found`
// is true when a sign test saw the bracket, false when the 50 widenings ran
// out; the test is not repeated after the 50th, so a bracket made only by it
// still leaves `found` false. Equal ends on entry set `wrong_argument` (the
// console record "wrong argument") and the routine goes on; the ends then
// never move. `ends` holds npv at the returned ends, as last evaluated.
ZbracResult zbrac(const CashFlow& block1, float& r1, float& r2);

// How the bisection learns the sign of npv at a midpoint: from the sign
// filter (npv_sign.h) with npv where it cannot decide, or always from npv.
// Both give the same result; the exact one is the reference.
enum class SignTest { kFiltered, kExact };

// The rate of return within [r1, r2] to accuracy `acc`, by at most 40
// halvings of the step from the end with the negative value; `ends` must be
// npv at r1 and r2. Returns in `irr` a rate whose value is 0 or less (the
// starting end, or a midpoint); the sign change lies within one final step
// of it. Returns early once the step, after halving, is below `acc`, or a
// midpoint is worth exactly 0. Without strictly opposite signs at the ends
// (a value that is not a number does not count as a sign) sets
// `not_feasible` and nothing else. After 40 halvings sets
// `too_many_bisections` and returns the current estimate. With `audit`,
// counts the midpoint decisions (see SolverAudit).
SolveResult rtbis(const CashFlow& block1, float r1, float r2, EndValues ends,
                  float acc, SignTest test = SignTest::kFiltered,
                  SolverAudit* audit = nullptr);

// rtbis evaluating npv at the ends itself, r2 first.
SolveResult rtbis(const CashFlow& block1, float r1, float r2, float acc,
                  SignTest test = SignTest::kFiltered);

// zbrac then rtbis on the cash flow; r1, r2 widened in place exactly as
// zbrac does. rtbis takes the values at the ends from zbrac: npv depends on
// nothing but the record and the rate, and zbrac evaluates it again every
// time it moves an end, so its last values are npv at the ends it returns.
SolveResult SolveRateOfReturn(const CashFlow& block1, float& r1, float& r2,
                              float acc, SolverAudit* audit = nullptr);

// The reference sequence, every value from npv itself: zbrac, then rtbis
// evaluating the ends again. Gives the same result as SolveRateOfReturn.
SolveResult SolveRateOfReturnExact(const CashFlow& block1, float& r1, float& r2,
                                   float acc);

// The console side of each event: "wrong argument" (line 570); for a
// project that is not feasible " WARNING : Project is not feasible !" (line
// 596), a wait for one console line (line 596) and ProgramEnd::Stop(597);
// after too many bisections the pause "too many bisections".
void WriteWrongArgument(Io& io);
[[noreturn]] void StopNotFeasible(Io& io);
void PauseForTooManyBisections(Io& io);

// Plays the console events of `result` through `io` and returns its rate of
// return: "wrong argument" (line 570); for a project that is not feasible
// " WARNING : Project is not feasible !" (line 596), a wait for one console
// line (line 596) and ProgramEnd::Stop(597); after too many bisections the
// pause "too many bisections". Ended console input at the wait or at the
// pause throws the "End of file" run-time error; a failed write throws its
// ProgramEnd.
float PerformSolveEvents(const SolveResult& result, Io& io);

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_SOLVER_H_
