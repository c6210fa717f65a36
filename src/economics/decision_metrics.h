// The figures an investment decision is made on, for one realisation: its
// net present value at a discount rate, the levelised cost of the
// electricity it sells, and the points at which it pays back.
//
// Conventions, the same as the rate of return's:
// - Years 1..nyear of the cash flow count; year 1 is not discounted and
//   year i is divided by (1 + d)^(i - 1), as the rate-of-return solver
//   discounts. NPV at the realisation's own rate of return is therefore 0
//   to the solver's accuracy, and for a flow with one sign change NPV(d) < 0
//   exactly when the rate of return is below d.
// - The flows are the model's, in money of the day (the price and the O&M
//   cost escalate): NPV at a nominal rate and the levelised cost so formed
//   are nominal figures.
// - Every figure is formed in extended precision from the single-precision
//   flows and rounded once to double.
#ifndef KESTRUNE_ECONOMICS_DECISION_METRICS_H_
#define KESTRUNE_ECONOMICS_DECISION_METRICS_H_

#include <limits>
#include <span>

#include "economics/cash_flow.h"

namespace kestrune {

inline constexpr double kNever = std::numeric_limits<double>::infinity();

struct RealisationMetrics {
  double npv = 0;  // million USD, at the discount rate
  // USD per kWh: the present value of every flow that is not electricity
  // revenue, counted as a positive cost, over the present value of the
  // energy sold (both at the discount rate). Not a number when no energy
  // is sold.
  double levelised_cost = 0;
  // Years from the start: the first point from which the cumulative net
  // cash flow (undiscounted; discounted) stays at or above 0 to the end of
  // the realisation, linear within a year; kNever when the cumulative flow
  // ends below 0.
  double payback = kNever;
  double discounted_payback = kNever;
  double energy_mwh = 0;  // sold over the realisation's years
};

// Net present value of years 1..nyear at `rate`, as described above.
double NetPresentValue(const CashFlow& block1, double rate);

// The payback point of yearly flows (flows[i] is year i + 1's): with the
// cumulative flow C(t) piecewise linear through C(0) = 0 and C(y) = the sum
// of years 1..y, the smallest t at which C stays at or above 0 up to the
// last year; 0 when it never falls below 0; kNever when the last C is below
// 0. Between two year ends at or above 0 the line cannot fall below 0, so
// only the year ends need looking at: after the last year end below 0,
// year j + 1 crosses 0 at j + (-C(j)) / flows[j].
double PaybackTime(std::span<const double> flows);

// Every figure of one realisation: its cash flow, the revenue and energy of
// each year (revenue[y - 1], energy_mwh[y - 1]; see YearlyElectricity in
// model/operating.h), at discount rate `rate`. Precondition: rate > -1.
RealisationMetrics FigureRealisation(const CashFlow& block1,
                                     std::span<const double> revenue,
                                     std::span<const double> energy_mwh,
                                     double rate);

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_DECISION_METRICS_H_
