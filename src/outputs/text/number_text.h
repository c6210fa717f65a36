// Numbers as text, for every output: the data files, the console lines and
// the pages alike. The decimal mark is always "." whatever the locale (the
// text comes from std::to_chars), and there is no grouping unless a
// function says so.
#ifndef KESTRUNE_OUTPUTS_TEXT_NUMBER_TEXT_H_
#define KESTRUNE_OUTPUTS_TEXT_NUMBER_TEXT_H_

#include <cstdint>
#include <string>

namespace kestrune {

// For data files: the shortest decimal that reads back (correctly rounded) to
// the same single-precision value: "0.1" for 0.1f, "66" for 66.0f, "1e-05" for
// 1e-5f. Infinity and not-a-number are "inf", "-inf" and "nan".
std::string ShortestDecimal(float value);
// The same for a double-precision value.
std::string ShortestDecimal(double value);

// `value` in fixed-point with `decimals` decimals (0..17), rounded to
// nearest from its exact binary value, a tie going to the even digit.
// Not-a-number is "NaN", infinities "Inf" and "-Inf".
std::string FormatFixed(double value, int decimals);

// `value` with `digits` significant digits (>= 1) in fixed-point notation:
// 0.000834 with 2 gives "0.00083", 1234 gives "1200", 12.5 gives "12" (an
// exact tie goes to the even digit). Zero gives "0"; a value that is not
// finite is written as FormatFixed writes it.
std::string FormatSignificant(double value, int digits);

// A whole number with a comma between groups of three digits: 40000 gives
// "40,000", -1234567 gives "-1,234,567".
std::string FormatCount(int64_t value);

// 10^n by repeated multiplication: exact for 0 <= n <= 22, where every
// partial product is a whole number below 2^53 times a power of two.
double PowerOfTen(int n);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_NUMBER_TEXT_H_
