/*
 * Figures one driver's tornado bars and orders drivers by swing or correlation. FigureTornado
 * selects the two edge order statistics on a copy of the values. It gathers the results lying at
 * or beyond each edge and takes each group's P50 through FigureQuantiles. BySwing and
 * StrongestQuantities stable-sort index lists, so ties keep their given order.
 */
#include "analysis/tornado.h"

#include <algorithm>
#include <cmath>

#include "analysis/precision.h"

namespace kestrune {
namespace {

// The P50 of a group's results, with its interval.
TornadoGroup FigureGroup(const std::vector<double>& results, float bound) {
  return {results.size(), bound, FigureQuantiles(results).p50};
}

}  // namespace

std::optional<TornadoBars> FigureTornado(std::span<const float> values,
                                         std::span<const double> results) {
  const std::size_t n = values.size();
  if (n == 0 || results.size() != n) return std::nullopt;
  // m is the ceiling of n / 10: 20 gives 2, 25 gives 3 and 1 gives 1.
  const std::size_t m = (n + 9) / 10;

  // The selection reorders its vector, so it works on a copy and leaves values in realisation
  // order for the grouping pass.
  std::vector<float> scratch(values.begin(), values.end());
  // The edges are 1-based ranks m and n - m + 1, read back at positions m - 1 and n - m. For n =
  // 20 these are positions 1 and 18.
  const std::size_t edges[] = {m, n - m + 1};
  SelectOrderStatistics(scratch, edges);
  const float low_edge = scratch[m - 1];
  const float high_edge = scratch[n - m];
  // Equal edges, including 0 against -0, which compare equal, leave no bars.
  if (!(low_edge < high_edge)) return std::nullopt;

  std::vector<double> low_results;
  std::vector<double> high_results;
  for (std::size_t k = 0; k < n; ++k) {
    // Once the edges differ, no value can pass both tests, so no realisation is counted twice.
    if (values[k] <= low_edge) low_results.push_back(results[k]);
    if (values[k] >= high_edge) high_results.push_back(results[k]);
  }
  return TornadoBars{FigureGroup(low_results, low_edge),
                     FigureGroup(high_results, high_edge)};
}

std::vector<std::size_t> BySwing(
    std::span<const std::optional<TornadoBars>> bars) {
  std::vector<std::size_t> order(bars.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The magnitude of a swing; a swing that is not a number (two infinite
  // medians of one sign) counts as none.
  auto size = [&](std::size_t i) {
    // The comparator calls this only when both sides hold bars. An infinite swing stays infinite
    // and sorts first.
    const double swing = std::fabs(bars[i]->swing());
    return std::isnan(swing) ? 0.0 : swing;
  };
  auto larger = [&](std::size_t a, std::size_t b) {
    // Any entry with bars sorts ahead of every entry without.
    if (bars[a].has_value() != bars[b].has_value()) return bars[a].has_value();
    if (!bars[a].has_value()) return false;
    return size(a) > size(b);
  };
  std::stable_sort(order.begin(), order.end(), larger);
  return order;
}

std::vector<std::size_t> StrongestQuantities(
    std::span<const RankCorrelation> correlations, std::size_t keep) {
  std::vector<std::size_t> order(correlations.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stronger first; no correlation after every defined one, including 0.
  auto stronger = [&](std::size_t a, std::size_t b) {
    const RankCorrelation& x = correlations[a];
    const RankCorrelation& y = correlations[b];
    if (x.defined != y.defined) return x.defined;
    return std::abs(x.value) > std::abs(y.value);
  };
  std::stable_sort(order.begin(), order.end(), stronger);
  // The list is cut only after the full sort, so the kept indices are the strongest ones.
  order.resize(std::min(keep, order.size()));
  return order;
}

}  // namespace kestrune
