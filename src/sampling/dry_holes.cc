/*
 * Checks a well's chance of being productive, turns it into a normal-deviate threshold, and
 * computes the negative binomial mean, variance and tail of the wells drilled.
 */
#include "sampling/dry_holes.h"

#include <boost/math/distributions/negative_binomial.hpp>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "sampling/input_family.h"

namespace kestrune {

WellSuccess::WellSuccess(double probability) : probability_(probability) {
  // Negated so that a NaN, failing both comparisons, is refused too.
  if (!(probability > 0 && probability <= 1)) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, probability).ptr;
    throw std::invalid_argument(
        "the chance that a well drilled is productive must be above 0 and at "
        "most 1, got " +
        std::string(text, end));
  }
  threshold_ = StandardNormalQuantile(probability);
}

double ExpectedWellsDrilled(int32_t productive, double p) {
  return productive / p;
}

double WellsDrilledVariance(int32_t productive, double p) {
  return productive * (1 - p) / (p * p);
}

double ChanceOfMoreWellsThan(int32_t productive, double p, int32_t limit) {
  // At least `productive` wells are always drilled, so any smaller limit is exceeded.
  if (limit < productive) return 1;
  if (p == 1 || productive == 0) return 0;
  // The dry holes before the last productive well: more than limit -
  // productive of them.
  boost::math::negative_binomial_distribution<double> dry(productive, p);
  // Two productive wells at p = 0.5 with limit 3: P(more than one dry hole) = 1/2.
  return boost::math::cdf(boost::math::complement(dry, limit - productive));
}

}  // namespace kestrune
