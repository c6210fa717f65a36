#include "economics/decision_metrics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrune {
namespace {

// The years of a record: 0..60.
int Years(const CashFlow& block1) {
  return std::clamp(block1.nyear, 0, kCashFlowYears);
}

// The discount factors (1 + rate)^(i - 1) of years 1..years, each a product
// of the one before it, in extended precision.
std::array<long double, kCashFlowYears> Factors(double rate, int years) {
  std::array<long double, kCashFlowYears> factors{};
  long double f = 1;
  for (int i = 0; i < years; ++i) {
    factors[i] = f;
    f *= 1.0L + rate;
  }
  return factors;
}

}  // namespace

double NetPresentValue(const CashFlow& block1, double rate) {
  const int years = Years(block1);
  const auto factors = Factors(rate, years);
  long double sum = 0;
  for (int i = 0; i < years; ++i) sum += block1.cf[i] / factors[i];
  return static_cast<double>(sum);
}

double PaybackTime(std::span<const double> flows) {
  long double cumulative = 0;
  std::size_t last_negative = 0;  // years 1..n; 0: none
  long double at_last_negative = 0;
  for (std::size_t y = 1; y <= flows.size(); ++y) {
    cumulative += flows[y - 1];
    if (cumulative < 0) {
      last_negative = y;
      at_last_negative = cumulative;
    }
  }
  if (last_negative == 0) return 0;
  if (last_negative == flows.size()) return kNever;
  // The next year's flow lifts the cumulative flow from below 0 to 0 or
  // above, so it is positive.
  return static_cast<double>(last_negative +
                             -at_last_negative / flows[last_negative]);
}

RealisationMetrics FigureRealisation(const CashFlow& block1,
                                     std::span<const double> revenue,
                                     std::span<const double> energy_mwh,
                                     double rate) {
  RealisationMetrics m;
  const int years = Years(block1);
  const auto factors = Factors(rate, years);
  long double npv = 0, cost = 0, energy = 0, total_energy = 0;
  std::array<double, kCashFlowYears> plain{}, discounted{};
  for (int i = 0; i < years; ++i) {
    const long double flow = block1.cf[i];
    npv += flow / factors[i];
    // Whatever the year's flow holds besides its revenue is cost: the
    // construction, the wells, O&M and the penalty.
    cost += (revenue[i] - flow) / factors[i];
    energy += energy_mwh[i] / factors[i];
    total_energy += energy_mwh[i];
    plain[i] = static_cast<double>(flow);
    discounted[i] = static_cast<double>(flow / factors[i]);
  }
  m.npv = static_cast<double>(npv);
  // Million USD per MWh is 1000 USD per kWh.
  m.levelised_cost = energy > 0 ? static_cast<double>(cost * 1000 / energy)
                                : std::numeric_limits<double>::quiet_NaN();
  m.payback = PaybackTime(std::span<const double>(plain).first(years));
  m.discounted_payback =
      PaybackTime(std::span<const double>(discounted).first(years));
  m.energy_mwh = static_cast<double>(total_energy);
  return m;
}

}  // namespace kestrune
