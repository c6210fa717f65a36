// Figures as the report page and the console lines word them: report
// figures with the report's own decimals and rounding, signed figures, and
// counts of realisations.
#ifndef KESTRUNE_OUTPUTS_TEXT_FIGURE_TEXT_H_
#define KESTRUNE_OUTPUTS_TEXT_FIGURE_TEXT_H_

#include <cstdint>
#include <string>

namespace kestrune {

// `value` as the report writes it with `decimals` decimals, without the
// blanks that lead its field: the digits are those the report would show
// had its field room for them (0.0833 with 3 gives "0.083", a not-a-number
// "NaN", as the text report).
std::string ReportNumber(float value, int decimals);

// `value` in fixed-point with `decimals` decimals and a "+" before a
// positive figure (a rank correlation, "+0.60"). A positive figure that
// shows as zero gets no "+"; a negative one keeps its "-" ("-0.00").
std::string SignedNumber(double value, int decimals);

// A rate (a fraction per year) as a percentage with at most six
// significant digits and no trailing zeros: 0.1 gives "10 %", 0.075
// "7.5 %".
std::string RatePercent(double rate);

// A share (0 to 1) as a percentage's digits, without the sign: two
// significant digits ("27", "1.7", "0.60", "100"), except that a share
// just short of 1 keeps the digits that tell it from 100 ("99.63" for
// 0.99632, not "100").
std::string PercentDigits(double share);

// The same with " %": "27 %", "99.63 %".
std::string PercentText(double share);

// "1 realisation", "1,000 realisations".
std::string RealisationsText(int64_t n);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_FIGURE_TEXT_H_
