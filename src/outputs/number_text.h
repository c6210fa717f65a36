// Numbers as text for data files: "." as the decimal mark whatever the
// locale, and no digit more than it takes to read the value back.
#ifndef KESTRUNE_OUTPUTS_NUMBER_TEXT_H_
#define KESTRUNE_OUTPUTS_NUMBER_TEXT_H_

#include <string>

namespace kestrune {

// The shortest decimal that reads back (correctly rounded) to the same
// single-precision value: "0.1" for 0.1f, "66" for 66.0f, "1e-05" for
// 1e-5f. Infinity and not-a-number are "inf", "-inf" and "nan".
std::string ShortestDecimal(float value);
// The same for a double-precision value.
std::string ShortestDecimal(double value);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_NUMBER_TEXT_H_
