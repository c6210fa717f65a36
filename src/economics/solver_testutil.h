// Helpers for tests of the rate-of-return solver: comparing two solves to
// the bit and showing a solve in a failure message.
#ifndef KESTRUNE_ECONOMICS_SOLVER_TESTUTIL_H_
#define KESTRUNE_ECONOMICS_SOLVER_TESTUTIL_H_

#include <gtest/gtest.h>

#include <ios>
#include <ostream>

#include "economics/cash_flow_testutil.h"
#include "economics/solver.h"

namespace kestrune {

inline std::ostream& operator<<(std::ostream& os, const SolveResult& r) {
  return os << "{irr " << r.irr << " (0x" << std::hex << Bits(r.irr) << std::dec
            << ")" << (r.wrong_argument ? " wrong argument" : "")
            << (r.not_feasible ? " not feasible" : "")
            << (r.too_many_bisections ? " too many bisections" : "") << "}";
}

// The same rate to the bit and the same events.
inline testing::AssertionResult SameSolve(const SolveResult& a,
                                          const SolveResult& b) {
  if (Bits(a.irr) == Bits(b.irr) && a.wrong_argument == b.wrong_argument &&
      a.not_feasible == b.not_feasible &&
      a.too_many_bisections == b.too_many_bisections) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << a << " differs from " << b;
}

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_SOLVER_TESTUTIL_H_
