// Rank (Spearman) correlation between an uncertain quantity's value in each
// realisation and the realisation's rate of return: how strongly, and in
// which direction, the quantity drives the result, whatever the shape of
// the relation as long as it is monotone.
//
// The figures here describe a finished run and are not part of the text
// report; they are formed in double (sums of ranks in long double) and
// depend only on the values, never on how the work is divided.
#ifndef KESTRUNE_ANALYSIS_RANK_CORRELATION_H_
#define KESTRUNE_ANALYSIS_RANK_CORRELATION_H_

#include <cstdint>
#include <span>
#include <vector>

namespace kestrune {

// A correlation in [-1, 1], or none: a sample whose values are all equal
// (a quantity drawn with no spread) or that holds fewer than two values
// has no defined correlation. It is then reported as 0 with `defined`
// false, never as a value that is not a number.
struct RankCorrelation {
  double value = 0;
  bool defined = false;

  bool operator==(const RankCorrelation&) const = default;
};

// The rank of each value, in the values' order: the smallest value has
// rank 1, the largest rank values.size(). Values that are equal (0 and -0
// included) share the mean of the ranks they occupy, so ranks are whole or
// half-whole numbers. A radix sort on RankKey orders them, in time
// proportional to the count. Preconditions: no value is not a number;
// fewer than 2^32 values.
std::vector<double> AverageRanks(std::span<const float> values);

// The same ranks by a comparison sort: the plain form that the radix sort
// is held to.
std::vector<double> AverageRanksBySorting(std::span<const float> values);

// The ranks of values held in double (a comparison sort). Precondition: no
// value is not a number.
std::vector<double> AverageRanks(std::span<const double> values);

// The key by which values are ranked: its unsigned order is the numeric
// order of the values, and 0 and -0 share one key. (A value that is not a
// number would get a key beyond the infinity of its sign.)
uint32_t RankKey(float value);

// Pearson correlation of two rank vectors of equal length, each as
// AverageRanks gives it. Ranks that are all equal on either side, fewer
// than two of them, or vectors of different lengths give no correlation.
// The sums are exact for up to about three million ranks (they are whole
// numbers kept with a 64-bit significand), so identical rankings give
// exactly 1 and reversed ones exactly -1.
RankCorrelation CorrelateRanks(std::span<const double> x_ranks,
                               std::span<const double> y_ranks);

// Spearman rank correlation of two samples of equal length: the Pearson
// correlation of their average ranks. When one sample (for instance the
// rates of return) is correlated with many others, rank it once with
// AverageRanks and use CorrelateRanks. Precondition: no value is not a
// number.
RankCorrelation SpearmanCorrelation(std::span<const float> x,
                                    std::span<const float> y);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_RANK_CORRELATION_H_
