#include "model/time_axis.h"

#include <cmath>
#include <string>

#include "textio/program_end.h"

namespace kestrune {

int32_t Int(float t) {
  // A float below 2^31 in magnitude truncates to a representable integer;
  // everything else (including NaN) is the conversion's "indefinite" value.
  if (!(std::fabs(t) < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(t);
}

float YearFraction(float t) {
  return static_cast<float>(static_cast<long double>(t) - Int(t));
}

// Conversion of an out-of-range value to a signed type is modular since
// C++20, which is the two's-complement wrap of the processor's add.
int32_t AddYears(int32_t a, int32_t b) {
  return static_cast<int32_t>(int64_t{a} + int64_t{b});
}

int32_t SubYears(int32_t a, int32_t b) {
  return static_cast<int32_t>(int64_t{a} - int64_t{b});
}

void BookAmount(CashFlow& block1, int32_t year, float amount, int32_t ireal) {
  if (year < 1 || year > kCashFlowYears) {
    throw ProgramEnd::RunTimeError(Locus::None(),
                                   "Cash flow year " + std::to_string(year) +
                                       " is outside 1 to 60 in realisation " +
                                       std::to_string(ireal));
  }
  float& entry = block1.cf[year - 1];
  entry = static_cast<float>(static_cast<long double>(entry) + amount);
}

}  // namespace kestrune
