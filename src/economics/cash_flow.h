// The cash-flow record of one realisation and its net present value.
//
// `cf[y - 1]` is the net cash flow of project year y (1..60) in million US
// dollars, costs negative. Only the first `nyear` years count; a `nyear` of
// zero or less means no years. The realisation clears and fills the record,
// the rate-of-return solver reads it; the model and the solver call the one
// record of a realisation `block1`.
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
// running sum is rounded to single precision after each year. Year 1 is
// never discounted. Returns 0.0 when nyear <= 0. No range check: at a rate
// of exactly -1 the later years divide by zero and the value follows IEEE
// arithmetic (infinite, or not a number).
// Precondition: nyear <= 60.
float npv(const CashFlow& block1, float rate);

// x^t in extended precision by repeated squaring: the running result,
// starting at 1, is multiplied by the running square x^(2^k) for each set
// bit k of |t|, lowest bit first. t = 0 gives exactly 1; a negative t raises
// 1/x to the power -t. Discounting and the yearly escalations of the
// operating model all use this power.
long double IntPower(long double x, int32_t t);

// The discount powers of one npv call: IntPower(base, e) to the bit, for
// 0 <= e < 64. The squares base^(2^k) are formed once, on construction; each
// power then costs one multiplication per set bit of e beyond the lowest.
class DiscountPowers {
 public:
  explicit DiscountPowers(float base);

  // base^e; exactly 1 for e = 0 whatever the base, 0 included.
  // Precondition: 0 <= e < 64.
  long double operator()(int e) const;

 private:
  // squares_[k] = base^(2^k); six cover every exponent below 64.
  std::array<long double, 6> squares_;
};

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_CASH_FLOW_H_
