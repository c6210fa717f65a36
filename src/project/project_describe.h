// A project's quantities for people and for other programs: every value
// with its name, unit and record, grouped (field, drilling, plant,
// schedule, economics, run settings), as text or as one JSON object keyed
// by name; and the JSON Schema of that object, written from the table of
// quantities, from which other tools can build forms.
#ifndef KESTRUNE_PROJECT_PROJECT_DESCRIBE_H_
#define KESTRUNE_PROJECT_PROJECT_DESCRIBE_H_

#include <string>
#include <string_view>

#include "project/quantities.h"

namespace kestrune {

// The title line, a blank line, then per group a heading and one line per
// quantity:
//   "  NAME       VALUES           UNIT                  record R"
std::string DescribeText(std::string_view title, const ProjectValues& values);

// {"title": TITLE, "NAME": {"value": V, "unit": U, "record": R,
// "group": G}, ...} in the order of DescribeText, ending with a line feed.
// A triple's value is an array of three; a real that is not finite is the
// string "inf", "-inf" or "nan". Bytes of the title that are not UTF-8 are
// replaced.
std::string DescribeJson(std::string_view title, const ProjectValues& values);

// The JSON Schema (draft 2020-12) that DescribeJson's objects follow,
// ending with a line feed.
std::string ProjectSchema();

// The project's title: its first record, without the line end.
std::string TitleOf(std::string_view bytes);

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_DESCRIBE_H_
