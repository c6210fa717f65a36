// The exceedance curve of a figure over the realisations: for each value,
// the share of the realisations whose figure lies above it (the NPV curve
// of the page reads "the chance of doing better than this").
//
// The curve is taken from the sorted sample, not from a histogram: it then
// steps exactly where the realisations lie, and at 0 it gives the same
// share as the count of negative values (P(NPV < 0)), which a curve through
// class bounds would only approach. A large sample is thinned to a fixed
// number of its values, taken at ranks spread evenly over it: between two
// of them the true curve falls by at most 1 / (points - 1) of the
// realisations more than drawn, which on a chart a few hundred pixels high
// is less than a pixel for a few hundred points.
#ifndef KESTRUNE_ANALYSIS_EXCEEDANCE_H_
#define KESTRUNE_ANALYSIS_EXCEEDANCE_H_

#include <cstddef>
#include <span>
#include <vector>

namespace kestrune {

// At `value`, of the values counted: the share at or above it, and the
// share above it. The curve steps down from the first to the second at
// `value`.
struct ExceedanceStep {
  double value = 0;
  double at_or_above = 0;
  double above = 0;

  bool operator==(const ExceedanceStep&) const = default;
};

// The curve of `values` at their finite values, in ascending order: every
// distinct finite value when there are at most `max_points` of them;
// otherwise the values of ranks 1 + round(j (m - 1) / (max_points - 1)),
// j = 0 .. max_points - 1, of the m sorted finite values (the smallest and
// the largest among them), ties collapsed. Not-a-number values are not
// counted; infinite ones are counted in the shares (plus infinity above
// every value) but get no point. Empty when no value is finite.
// Precondition: max_points >= 2.
std::vector<ExceedanceStep> ExceedanceCurve(std::span<const double> values,
                                            std::size_t max_points);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_EXCEEDANCE_H_
