// Helpers for tests of the cash-flow record: bit patterns of singles, and a
// record filled from a list of yearly amounts.
#ifndef KESTRUNE_ECONOMICS_CASH_FLOW_TESTUTIL_H_
#define KESTRUNE_ECONOMICS_CASH_FLOW_TESTUTIL_H_

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "economics/cash_flow.h"

namespace kestrune {

inline uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
inline float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// A record holding `years` from year 1 on, with nyear their count.
inline CashFlow Flow(std::initializer_list<float> years) {
  CashFlow block1;
  int y = 0;
  for (float amount : years) block1.cf[y++] = amount;
  block1.nyear = y;
  return block1;
}

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_CASH_FLOW_TESTUTIL_H_
