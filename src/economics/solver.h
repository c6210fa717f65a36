// The rate-of-return solver: widens an interval of rates until the net
// present value of the cash-flow record changes sign across it, then bisects
// for the rate at which it does.
#ifndef KESTRUNE_ECONOMICS_SOLVER_H_
#define KESTRUNE_ECONOMICS_SOLVER_H_

#include "economics/cash_flow.h"
#include "textio/io.h"

namespace kestrune {

// Widens [r1, r2] in place, at most 50 times by 1.6 times its width, moving
// the end whose value is smaller in magnitude, until npv has strictly
// opposite signs at the two ends. `found` is false when the 50 widenings ran
// out. Equal ends on entry write "wrong argument" on the console (line 570)
// and the routine goes on.
void zbrac(const CashFlow& block1, float& r1, float& r2, bool& found, Io& io);

// The rate of return within [r1, r2] to accuracy `acc`, by at most 40
// halvings; the result is the end of the last step on the non-positive side.
// Without a sign change across the interval it writes the not-feasible
// warning (line 596), waits for one console line and stops (line 597), by
// throwing ProgramEnd. After 40 halvings without convergence it pauses with
// "too many bisections" and returns the current estimate.
float rtbis(const CashFlow& block1, float r1, float r2, float acc, Io& io);

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_SOLVER_H_
