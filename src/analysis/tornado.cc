#include "analysis/tornado.h"

#include <algorithm>
#include <cmath>

#include "analysis/precision.h"

namespace kestrune {
namespace {

// The P90 and P10 of a group's rates, which it may reorder.
TornadoBar FigureBar(std::vector<float>& rates, float bound) {
  const std::size_t n = rates.size();
  const std::size_t ranks[] = {QuantileRank(n, kP90Percent),
                               QuantileRank(n, kP10Percent)};
  SelectOrderStatistics(rates, ranks);
  return {n, bound, rates[ranks[0] - 1], rates[ranks[1] - 1]};
}

}  // namespace

std::optional<TornadoBars> FigureTornado(std::span<const float> values,
                                         std::span<const float> rates) {
  const std::size_t n = values.size();
  if (n == 0 || rates.size() != n) return std::nullopt;
  const std::size_t m = (n + 9) / 10;

  std::vector<float> scratch(values.begin(), values.end());
  const std::size_t edges[] = {m, n - m + 1};
  SelectOrderStatistics(scratch, edges);
  const float low_edge = scratch[m - 1];
  const float high_edge = scratch[n - m];
  if (!(low_edge < high_edge)) return std::nullopt;

  std::vector<float> low_rates;
  std::vector<float> high_rates;
  for (std::size_t k = 0; k < n; ++k) {
    if (values[k] <= low_edge) low_rates.push_back(rates[k]);
    if (values[k] >= high_edge) high_rates.push_back(rates[k]);
  }
  return TornadoBars{FigureBar(low_rates, low_edge),
                     FigureBar(high_rates, high_edge)};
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
  order.resize(std::min(keep, order.size()));
  return order;
}

}  // namespace kestrune
