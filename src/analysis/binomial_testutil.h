// Binomial probabilities for checking the confidence intervals of the
// quantiles, computed apart from the code under test: each probability on
// its own from log-gamma functions in long double, no recurrence between
// neighbours, no truncation of the tails chosen by the code under test.
#ifndef KESTRUNE_ANALYSIS_BINOMIAL_TESTUTIL_H_
#define KESTRUNE_ANALYSIS_BINOMIAL_TESTUTIL_H_

#include <cmath>
#include <cstddef>

namespace kestrune {

// P(B = k) for B binomial with n trials and success probability
// percent / 100.
inline long double BinomialProbability(std::size_t n, int percent,
                                       std::size_t k) {
  const long double p = percent / 100.0L;
  const long double nl = n;
  const long double kl = k;
  const long double log_p = std::lgamma(nl + 1) - std::lgamma(kl + 1) -
                            std::lgamma(nl - kl + 1) + kl * std::log(p) +
                            (nl - kl) * std::log1p(-p);
  return std::exp(log_p);
}

// P(first <= B <= last); 0 when last < first.
inline long double BinomialMass(std::size_t n, int percent, std::size_t first,
                                std::size_t last) {
  long double sum = 0;
  for (std::size_t k = first; k <= last && k <= n; ++k) {
    sum += BinomialProbability(n, percent, k);
  }
  return sum;
}

// The exact coverage of the ranks lower < upper: P(lower <= B <= upper - 1).
inline double ExactCoverage(std::size_t n, int percent, std::size_t lower,
                            std::size_t upper) {
  return static_cast<double>(BinomialMass(n, percent, lower, upper - 1));
}

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_BINOMIAL_TESTUTIL_H_
