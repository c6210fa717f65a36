// A share of realisations (those without a rate of return, those below a
// hurdle, ...) with its exact 95 % confidence interval.
//
// The interval is the Clopper-Pearson one: the lower end is the share p at
// which P(B >= k) = 2.5 % and the upper end the share at which
// P(B <= k) = 2.5 %, B being binomial with n trials and success probability
// p; 0 for k = 0 and 1 for k = n. Its coverage is at least 95 % for every
// true share. The binomial tails are regularized incomplete beta functions,
// P(B >= k) = I_p(k, n - k + 1), evaluated by their continued fraction and
// inverted by bisection in double precision (each end to about 1e-15
// absolute).
#ifndef KESTRUNE_ANALYSIS_PROPORTION_H_
#define KESTRUNE_ANALYSIS_PROPORTION_H_

#include <cstdint>

namespace kestrune {

struct Proportion {
  int64_t count = 0;  // realisations counted
  int64_t total = 0;  // realisations in all
  double share = 0;   // count / total (0 when total is 0)
  double lower = 0;   // the 95 % interval of the share
  double upper = 1;

  bool operator==(const Proportion&) const = default;
};

// Precondition: 0 <= count <= total. A total of 0 gives the interval 0 to
// 1 around a share of 0.
Proportion FigureProportion(int64_t count, int64_t total);

// The regularized incomplete beta function I_x(a, b) for a, b > 0 and x in
// [0, 1].
double RegularizedBeta(double x, double a, double b);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_PROPORTION_H_
