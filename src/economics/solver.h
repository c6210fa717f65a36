// The rate-of-return solver: widens an interval of rates until the net
// present value of the cash-flow record changes sign across it, then bisects
// for the rate at which it does.
#ifndef KESTRUNE_ECONOMICS_SOLVER_H_
#define KESTRUNE_ECONOMICS_SOLVER_H_

#include "economics/cash_flow.h"
#include "textio/io.h"

namespace kestrune {

// Widens [r1, r2] in place until npv has strictly opposite signs at the
// two ends (a value of exactly 0 never counts): at most 50 times, each time
// moving the end whose value is smaller in magnitude (r2 on a tie, or when a
// value is not a number) away from the other by 1.6 times the width. Sets
// `found` true when a sign test saw the bracket, false when the 50
// widenings ran out; the test is not repeated after the 50th, so a bracket
// made only by it still leaves `found` false. Equal ends on entry write the
// console record "wrong argument" (line 570) and the routine goes on; the
// ends then never move. Throws ProgramEnd only if that write fails.
void zbrac(const CashFlow& block1, float& r1, float& r2, bool& found, Io& io);

// The rate of return within [r1, r2] to accuracy `acc`, by at most 40
// halvings of the step from the end with the negative value. Returns a rate
// whose value is 0 or less (the starting end, or a midpoint); the sign
// change lies within one final step of it. Returns early once the step,
// after halving, is below `acc`, or a midpoint is worth exactly 0.
// Without strictly opposite signs at the ends (a value that is not a number
// does not count as a sign) it writes " WARNING : Project is not feasible !"
// on the console (line 596), reads one console line (line 596) and throws
// ProgramEnd::Stop(597). After 40 halvings it pauses with "too many
// bisections" and returns the current estimate. Ended console input at the
// wait or at the pause throws the "End of file" run-time error.
float rtbis(const CashFlow& block1, float r1, float r2, float acc, Io& io);

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_SOLVER_H_
