/*
 * Builds an exceedance curve from the sorted sample. Not-a-number values are dropped. Plus
 * infinity is counted above every point through `above_all`, and minus infinity only enlarges the
 * denominator. Points are every distinct finite value, or a thinned set at evenly spread ranks;
 * each point's shares come from binary searches on the sorted values.
 */
#include "analysis/exceedance.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

std::vector<ExceedanceStep> ExceedanceCurve(std::span<const double> values,
                                            std::size_t max_points) {
  std::vector<double> sorted;
  std::size_t counted = 0, above_all = 0;
  for (double v : values) {
    if (std::isnan(v)) continue;
    ++counted;
    if (std::isfinite(v)) {
      sorted.push_back(v);
    } else if (v > 0) {
      ++above_all;
    }
  }
  std::vector<ExceedanceStep> curve;
  if (sorted.empty()) return curve;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t m = sorted.size();
  // Points come from the distinct values; `sorted` keeps the duplicates for counting.
  std::vector<double> chosen = sorted;
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  if (chosen.size() > max_points) {
    chosen.clear();
    const std::size_t steps = max_points - 1;
    for (std::size_t j = 0; j <= steps; ++j) {
      // Rounded to nearest, a half up: j (m - 1) / steps in whole numbers.
      std::size_t i = (j * (m - 1) + steps / 2) / steps;
      // Consecutive ranks landing on one tied value give a single point.
      if (chosen.empty() || sorted[i] != chosen.back()) {
        chosen.push_back(sorted[i]);
      }
    }
  }
  const double n = static_cast<double>(counted);
  for (double v : chosen) {
    // The run of values equal to v is the step at v: those from `first` onward are at or above it,
    // those from `last` onward are above it.
    auto first = std::lower_bound(sorted.begin(), sorted.end(), v);
    auto last = std::upper_bound(first, sorted.end(), v);
    std::size_t at_or_above = static_cast<std::size_t>(sorted.end() - first);
    std::size_t above = static_cast<std::size_t>(sorted.end() - last);
    curve.push_back({v, static_cast<double>(at_or_above + above_all) / n,
                     static_cast<double>(above + above_all) / n});
  }
  return curve;
}

}  // namespace kestrune
