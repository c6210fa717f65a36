// Formatted records: a format string such as "(I3," wells ",F7.1)" lays out
// integer (Iw), fixed-point (Fw.d) and text (Aw) fields and literal text,
// abutting, with no leading blank.
//
// Accepted syntax: the string in parentheses; items separated by commas or
// simply following one another; blanks outside literals ignored; literals in
// double quotes or apostrophes (the quote doubled stands for itself); a
// decimal repeat count before a data descriptor ("3F8.3"); descriptor letters
// in either case. A number too wide for its field fills it with asterisks.
#ifndef KESTRUNE_TEXTIO_FORMAT_H_
#define KESTRUNE_TEXTIO_FORMAT_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrune {

// A value for one data descriptor: I takes an integer, F a real, A a text.
using FormatValue = std::variant<int32_t, float, std::string_view>;

// Lays out `values` through `format`. Returns the records, without line ends:
// one record in every use the program makes; values beyond the format's last
// descriptor start the format again on a new record. After the last value the
// literals up to the next descriptor (or the end) still belong to the record.
// Precondition: the format is well formed, has a data descriptor, and each
// value has the kind its descriptor takes (std::logic_error otherwise).
std::vector<std::string> FormatRecords(
    std::string_view format, std::initializer_list<FormatValue> values);

// The field of a real in Fw.d.
std::string FixedField(float value, int w, int d);
// The field of an integer in Iw.
std::string IntegerField(int32_t value, int w);

}  // namespace kestrune

#endif  // KESTRUNE_TEXTIO_FORMAT_H_
