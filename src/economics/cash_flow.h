// The cash-flow record of one realisation and its net present value.
//
// `cf[y - 1]` is the net cash flow of project year y (1..60) in million US
// dollars, costs negative. Only the first `nyear` years count; a `nyear` of
// zero or less means no years. The realisation clears and fills the record,
// the rate-of-return solver reads it.
#ifndef KESTRUNE_ECONOMICS_CASH_FLOW_H_
#define KESTRUNE_ECONOMICS_CASH_FLOW_H_

#include <array>
#include <cstdint>

namespace kestrune {

inline constexpr int kCashFlowYears = 60;

struct CashFlow {
  std::array<float, kCashFlowYears> cf{};
  int32_t nyear = 0;
};

// Net present value of years 1..nyear at `rate` (a fraction per year): year
// y is divided by (1 + rate)^(y - 1), the base rounded to single precision
// and the power formed in extended precision by repeated squaring, and the
// running sum is rounded to single precision after each year.
// Precondition: nyear <= 60.
float npv(const CashFlow& block1, float rate);

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_CASH_FLOW_H_
