// The yearly cash flow over all realisations, for the data outputs: each
// year's mean, spread and skewness formed in double precision with
// compensated sums, so that they agree with an exact computation from the
// realisations' single-precision flows to about 1e-12 relative (the text
// report keeps its own single-precision sums), and a 95 % interval of each
// mean that holds for skewed years.
//
// A year's figures take every realisation, those whose project has ended
// before the year counting with a flow of 0, as the report's do.
//
// The interval: Student's t interval is exact for normal flows and good
// for any flows once there are many realisations, but a year whose flows
// are strongly skewed (an early year that holds a large cost in a few
// realisations only) is covered far less often than 95 % with a few
// hundred: 83 % for year 1 of the example project at 200 realisations.
// Here the studentized mean T = (mean - mu) / (spread / sqrt(n)) is first
// freed of its skewness by the monotone transformation
//   g(T) = T + a T^2 + a^2 T^3 / 3 + b,  a = skew / (3 sqrt(n)),
//   b = skew / (6 sqrt(n)),
// (skew the sample skewness), whose result is close to a normal law; the
// interval is the set of mu with |g(T)| at most Student's 97.5 % factor,
// from g's inverse g^-1(y) = (cbrt(1 + 3 a (y - b)) - 1) / a. It holds
// 94-95 % for every year of the example project at 200 realisations and is
// Student's interval when the skewness is 0; it is not symmetric about the
// mean.
#ifndef KESTRUNE_ANALYSIS_YEARLY_H_
#define KESTRUNE_ANALYSIS_YEARLY_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/precision.h"
#include "results/statistics.h"

namespace kestrune {

struct YearStatistics {
  double mean = 0;           // over all realisations, million USD
  double reported_mean = 0;  // reduced by the deduction when above 0
  double spread = 0;         // sample standard deviation; not a number for one
  double skewness = 0;       // sample skewness, 0 when the spread is 0
  // The 95 % interval of reported_mean (the deduction scales it); none for
  // fewer than two realisations.
  std::optional<MeanInterval> interval;
};

// Sums that keep their digits: Neumaier's compensated summation in double.
class ExactSum {
 public:
  void Add(double x);
  double value() const { return sum_ + compensation_; }

 private:
  double sum_ = 0;
  double compensation_ = 0;
};

// The interval of a mean over `n` values with sample spread `spread` and
// sample skewness `skewness`, as described above. No interval for n < 2 or
// figures that are not finite; a spread of 0 gives a zero-width interval.
std::optional<MeanInterval> FigureSkewedMean(double mean, double spread,
                                             double skewness, std::size_t n);

// The figures of one year's flows, flows[k] being realisation k + 1's.
// Precondition: flows is not empty.
YearStatistics FigureYearExactly(std::span<const float> flows, double deduct);

// Years 1..years over the first nreal realisations of `table`, read in
// place (`years` at most 60). Precondition: nreal >= 1.
std::vector<YearStatistics> FigureYearsExactly(const RealisationTable& table,
                                               int32_t nreal, int32_t years,
                                               double deduct);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_YEARLY_H_
