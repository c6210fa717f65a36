// Figures over the realisations of one well field or of several: with one
// field, the figures of a plain run (intervals from order statistics,
// exact binomial shares, Hall's interval of a mean); with K >= 2 fields,
// the same figures of the pooled sample, every realisation weighing the
// same, with intervals that treat the fields as independent clusters
// (clustered.h): the realisations of one field share its well field and
// are not independent of each other.
//
// `sizes` holds the realisations of each field in order; the values are
// those of field 1, then field 2, ... An empty `sizes` or one entry is a
// single field.
#ifndef KESTRUNE_ANALYSIS_POOLED_H_
#define KESTRUNE_ANALYSIS_POOLED_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/precision.h"
#include "analysis/proportion.h"
#include "analysis/yearly.h"
#include "results/statistics.h"

namespace kestrune {

inline bool SeveralFields(std::span<const std::size_t> sizes) {
  return sizes.size() >= 2;
}

// P90, P50, P10 of `values`. Over several fields each interval is
// Woodruff's over clusters, its ranks those of its ends among all values,
// its coverage the nominal 0.95 and `exact` false. Precondition: values is
// not empty, none not a number.
RateFigures QuantilesOverFields(std::span<const double> values,
                                std::span<const std::size_t> sizes);

// The share `counts` (realisations counted in each field) of all the
// realisations. Over several fields the interval is F -/+ t s, clipped to
// 0..1, with s the standard error between the fields (the linearisation of
// clustered.h: s^2 = K / (K - 1) * sum (c_k - F n_k)^2 / N^2) and t
// Student's 97.5 % factor for K - 1 degrees of freedom.
Proportion ShareOverFields(std::span<const int64_t> counts,
                           std::span<const std::size_t> sizes);

// How many of each field's values pass `counted`.
template <typename Value, typename Test>
std::vector<int64_t> CountPerField(std::span<const Value> values,
                                   std::span<const std::size_t> sizes,
                                   const Test& counted) {
  std::vector<int64_t> counts;
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    int64_t c = 0;
    for (std::size_t i = 0; i < n; ++i) c += counted(values[at + i]);
    counts.push_back(c);
    at += n;
  }
  return counts;
}

// The interval of a pooled mean over several fields of equal weight per
// realisation: the pooled mean -/+ t s, s the standard error of a ratio of
// field totals between the fields, as above. None for fewer than two
// fields or values that are not finite.
std::optional<MeanInterval> MeanOverFields(std::span<const double> values,
                                           std::span<const std::size_t> sizes);

// The yearly figures of the pooled realisations, years 1..years over the
// fields' cash flows `tables` (one per field, `sizes` realisations each):
// for one field FigureYearsExactly; over several, the same means, spreads
// and skewness of all the realisations, each mean's interval
// MeanOverFields of its year (scaled by the deduction where the mean is
// reduced).
std::vector<YearStatistics> YearsOverFields(
    std::span<const RealisationTable> tables,
    std::span<const std::size_t> sizes, int32_t years, double deduct);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_POOLED_H_
