// The rate-of-return solver: widens an interval of rates until the net
// present value of the cash-flow record changes sign across it, then bisects
// for the rate at which it does.
//
// The routines are pure: they read the record, write nothing and keep no
// state, so worker threads may call them side by side. What the dialogue
// shows or waits for on the console (a wrong argument, a pause, a project
// that is not feasible) comes back as events in a SolveResult, in the order
// the solver met them; whoever runs the solver plays them.
//
// The names are those of the numerical method: `zbrac` brackets a root by
// widening, `rtbis` finds it by bisection, between the interval ends `r1`
// and `r2`, to the accuracy `acc`.
#ifndef KESTRUNE_ECONOMICS_SOLVER_H_
#define KESTRUNE_ECONOMICS_SOLVER_H_

#include <cstdint>

#include "economics/cash_flow.h"

namespace kestrune {

// The rate interval [r1, r2] that the solver widens in place. A run starts
// from the project's interval, and each realisation starts from the interval
// the one before it left.
struct RateInterval {
  float r1 = 0.0f;
  float r2 = 0.0f;
};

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

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_SOLVER_H_
