/*
 * Converts yearly flows between money of the day and money of year 1, and forms present values and
 * levelised costs from them. Discounted is the shared kernel: it sums each year over a running
 * product of the yearly factor in extended precision, and callers round the result once to double.
 * LevelisedCostsOf uses it for the nominal figures and the real energy, and adds its own loop that
 * deflates and discounts the costs. RealisationLevelisedCosts turns a cash flow and its revenue
 * into yearly costs and hands them to LevelisedCostsOf.
 */
#include "economics/real_money.h"

#include <algorithm>
#include <limits>

namespace kestrune {
namespace {

// The sum of amounts[y - 1] / base^(y - 1), the power a running product.
long double Discounted(std::span<const double> amounts, long double base) {
  // The factor starts at 1, so year 1 is neither discounted nor deflated. For example, base 1.1
  // and amounts {10, 11} give 10 + 11 / 1.1 = 20.
  long double sum = 0, factor = 1;
  for (double amount : amounts) {
    sum += amount / factor;
    factor *= base;
  }
  return sum;
}

}  // namespace

double RealRate(double nominal, double inflation) {
  // For example, nominal 0.21 and inflation 0.10 give 0.11 / 1.1 = 0.1.
  return (nominal - inflation) / (1 + inflation);
}

double NominalRate(double real, double inflation) {
  return real + inflation + real * inflation;
}

std::vector<double> Deflated(std::span<const double> amounts,
                             double inflation) {
  std::vector<double> real(amounts.size());
  long double factor = 1;
  for (size_t y = 0; y < amounts.size(); ++y) {
    real[y] = static_cast<double>(amounts[y] / factor);
    factor *= 1.0L + inflation;
  }
  return real;
}

double PresentValue(std::span<const double> amounts, double rate) {
  return static_cast<double>(Discounted(amounts, 1.0L + rate));
}

LevelisedCosts LevelisedCostsOf(std::span<const double> costs_musd,
                                std::span<const double> energy_mwh, double rate,
                                double inflation) {
  const double real_rate = RealRate(rate, inflation);
  const long double nominal_energy = Discounted(energy_mwh, 1.0L + rate);
  const long double real_energy = Discounted(energy_mwh, 1.0L + real_rate);
  const long double nominal_cost = Discounted(costs_musd, 1.0L + rate);
  // The costs in money of year 1, discounted at the real rate.
  long double real_cost = 0, deflator = 1, discount = 1;
  for (double cost : costs_musd) {
    // Each year's cost is divided by two separate factors, (1 + i)^(y - 1) and (1 + real_rate)^(y
    // - 1).
    real_cost += cost / deflator / discount;
    deflator *= 1.0L + inflation;
    discount *= 1.0L + real_rate;
  }
  LevelisedCosts costs;
  const double none = std::numeric_limits<double>::quiet_NaN();
  // Discounted energy that is 0, negative or not a number gives a quiet NaN instead of a division.
  costs.nominal = nominal_energy > 0
                      ? static_cast<double>(nominal_cost * kUsdPerMillionUsd /
                                            nominal_energy)
                      : none;
  costs.real =
      real_energy > 0
          ? static_cast<double>(real_cost * kUsdPerMillionUsd / real_energy)
          : none;
  return costs;
}

LevelisedCosts RealisationLevelisedCosts(const CashFlow& block1,
                                         std::span<const double> revenue,
                                         std::span<const double> energy_mwh,
                                         double rate, double inflation) {
  // The clamp keeps a negative or oversized nyear from indexing past cf. Both revenue and
  // energy_mwh must hold at least `years` entries.
  const size_t years =
      static_cast<size_t>(std::clamp(block1.nyear, 0, kCashFlowYears));
  std::vector<double> costs(years);
  for (size_t y = 0; y < years; ++y) {
    // For example, a revenue of 15 with a net flow of -30.5 gives a cost of 45.5.
    costs[y] = static_cast<double>(static_cast<long double>(revenue[y]) -
                                   block1.cf[y]);
  }
  return LevelisedCostsOf(costs, energy_mwh.first(years), rate, inflation);
}

}  // namespace kestrune
