// Nominal and real money.
//
// The model's cash flows are in money of the day (the price and the O&M
// cost escalate year by year): nominal figures. Real figures are in money
// of the project's first year: year y's amount is deflated by
// (1 + i)^(y - 1) at inflation rate i, the same count of years by which the
// discounting divides it (year 1 is neither discounted nor deflated, see
// decision_metrics.h). It follows, year by year and so for every sum:
//
//   (1 + i)^(y - 1) (1 + d_real)^(y - 1) = (1 + d)^(y - 1)
//   for d_real = (1 + d) / (1 + i) - 1,
//
// so
// - the real discount rate is (1 + d) / (1 + i) - 1, and the net present
//   value of the real flows at it is the nominal flows' net present value
//   at d;
// - the real rate of return is (1 + irr) / (1 + i) - 1: the real flows'
//   net present value is 0 there exactly when the nominal flows' is at irr;
// - the real levelised cost is the present value of the costs (the same
//   in real and in nominal money) over the energy sold discounted at the
//   real rate: the one price, in money of year 1, that pays every cost if
//   the price then rises with inflation. The nominal levelised cost divides
//   the same present value by the energy discounted at the nominal rate: a
//   price in money of the day that never rises. With inflation above 0 the
//   real one is the lower; with none they are equal.
//
// Levelised costs are in USD per MWh (million USD per MWh times 10^6).
// Sums are formed in extended precision, year by year in increasing order,
// each year's factor the product of the one before it and the yearly
// factor, and rounded once to double.
#ifndef KESTRUNE_ECONOMICS_REAL_MONEY_H_
#define KESTRUNE_ECONOMICS_REAL_MONEY_H_

#include <span>
#include <vector>

#include "economics/cash_flow.h"

namespace kestrune {

// (1 + nominal) / (1 + inflation) - 1, formed as (nominal - inflation) /
// (1 + inflation) (no 1 to cancel). Precondition: inflation > -1.
double RealRate(double nominal, double inflation);
// (1 + real) (1 + inflation) - 1, formed as real + inflation + real *
// inflation.
double NominalRate(double real, double inflation);

// Year y's amount (amounts[y - 1]) divided by (1 + inflation)^(y - 1).
std::vector<double> Deflated(std::span<const double> amounts, double inflation);

// The sum of amounts[y - 1] / (1 + rate)^(y - 1). Precondition: rate > -1.
double PresentValue(std::span<const double> amounts, double rate);

// Million USD per MWh in USD per MWh, and USD per kWh in USD per MWh.
inline constexpr double kUsdPerMillionUsd = 1e6;
inline constexpr double UsdPerMwhOfUsdPerKwh(double usd_per_kwh) {
  return usd_per_kwh * 1000;
}

struct LevelisedCosts {
  double nominal = 0;  // USD per MWh, in money of the day
  double real = 0;     // USD per MWh, in money of year 1
};

// The levelised costs of yearly costs (million USD, positive for money
// spent) and energy sold (MWh), at nominal discount rate `rate` and
// inflation `inflation`. The real one is formed as defined: the costs
// deflated and discounted at the real rate, over the energy discounted at
// the real rate. Not a number when no energy is sold. Preconditions: both
// spans of one length; rate > -1, inflation > -1, RealRate(rate,
// inflation) > -1.
LevelisedCosts LevelisedCostsOf(std::span<const double> costs_musd,
                                std::span<const double> energy_mwh, double rate,
                                double inflation);

// The same for a realisation: its cash flow's years 1..nyear, whose cost
// in each year is the revenue less the net flow (as FigureRealisation
// counts it: construction, wells, O&M and the penalty), and the energy
// sold (revenue[y - 1], energy_mwh[y - 1]: YearlyElectricity).
LevelisedCosts RealisationLevelisedCosts(const CashFlow& block1,
                                         std::span<const double> revenue,
                                         std::span<const double> energy_mwh,
                                         double rate, double inflation);

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_REAL_MONEY_H_
