// The time axis of a realisation and the bookings onto its cash flow.
//
// Time 0 is the start of the preparation stage and times are in years.
// Cash-flow year y (1..60) covers the times from y - 1 up to y, so a time
// t >= 0 lies in year Int(t) + 1, and YearFraction(t) is the part of that
// year that has passed at t. Every amount the model books goes through
// BookAmount, which is also where a year outside the record ends the run.
#ifndef KESTRUNE_MODEL_TIME_AXIS_H_
#define KESTRUNE_MODEL_TIME_AXIS_H_

#include <cmath>
#include <cstdint>

#include "economics/cash_flow.h"

namespace kestrune {

// These are called for every year of every realisation, so they are
// defined here, where the model can inline them.

// The whole number of `t`, truncated toward zero. A NaN, and a magnitude of
// 2^31 or more, give INT32_MIN (what the processor's truncating conversion
// yields for a value it cannot represent).
inline int32_t Int(float t) {
  // A float below 2^31 in magnitude truncates to a representable integer;
  // everything else (including NaN) is the conversion's "indefinite" value.
  if (!(std::fabs(t) < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

// t - Int(t), rounded to single precision: the fraction of the year passed
// at time t, with the sign of t.
inline float YearFraction(float t) {
  return static_cast<float>(static_cast<long double>(t) - Int(t));
}

// a + b and a - b on 32-bit year counts, wrapping around as the processor's
// integer arithmetic does instead of overflowing (only absurd drawn times or
// lives get near the limits; the booking then falls outside the record).
// Conversion of an out-of-range value to a signed type is modular since
// C++20, which is the two's-complement wrap of the processor's add.
inline int32_t AddYears(int32_t a, int32_t b) {
  return static_cast<int32_t>(int64_t{a} + int64_t{b});
}
inline int32_t SubYears(int32_t a, int32_t b) {
  return static_cast<int32_t>(int64_t{a} - int64_t{b});
}

// Throws the report of BookAmount for a year outside the record.
[[noreturn]] void YearOutsideTheRecord(int32_t year, int32_t ireal);

// Adds `amount` to the entry of cash-flow year `year` of `block1`, rounding
// the sum to single precision. A year outside 1..60 ends the run: throws the
// run-time error report without a locus, "Cash flow year Y is outside 1 to
// 60 in realisation R", with R = `ireal`; nothing is booked then.
inline void BookAmount(CashFlow& block1, int32_t year, float amount,
                       int32_t ireal) {
  if (year < 1 || year > kCashFlowYears) YearOutsideTheRecord(year, ireal);
  float& entry = block1.cf[year - 1];
  entry = static_cast<float>(static_cast<long double>(entry) + amount);
}

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_TIME_AXIS_H_
