// A valid project file for tests that change it record by record: every
// value plausible, so that a check finds nothing in it.
#ifndef KESTRUNE_PROJECT_PROJECT_FIXTURE_TESTUTIL_H_
#define KESTRUNE_PROJECT_PROJECT_FIXTURE_TESTUTIL_H_

#include <string>
#include <vector>

namespace kestrune {

// The 49 records; record r is [r - 1].
inline std::vector<std::string> CleanProjectLines() {
  // Free-text records hold words only and value records hold just their values, so a test that
  // edits one record knows which quantity it disturbs. The months on records 6 and 25 are what the
  // reader turns into years.
  return {"Test project",
          "capacity, steam, deadline, penalty, deduct",
          "55 7.5 48 0.1 0.3",
          "Schedule",
          "preparation months",
          "18 24 30",
          "preparation cost",
          "-8 -10 -12",
          "well factor",
          "0.8",
          "well output MW",
          "4 6 8",
          "steam fraction",
          "0.2 0.25 0.3",
          "reinjection t/h",
          "200 300 400",
          "drilling months",
          "1.5 2 3",
          "well cost",
          "-2.5 -3 -3.5",
          "not used",
          "10",
          "Power plant",
          "construction months",
          "20 24 30",
          "plant cost",
          "-60 -70 -85",
          "Economics",
          "life",
          "30",
          "capacity factor",
          "0.85 0.9 0.93",
          "price escalation",
          "0 0.01 0.02",
          "O&M escalation",
          "0.02 0.03 0.04",
          "price USD/kWh",
          "0.04 0.05 0.06",
          "O&M cost",
          "2 2.5 3",
          "Simulation",
          "realisations",
          "1000",
          "classes",
          "20",
          "rate interval",
          "0.05 0.25",
          "accuracy",
          "0.0001"};
}

// Every line is followed by `end`, the last line too. With the default line feed, ProjectText sees
// exactly lines.size() records, provided no line itself holds a line feed.
inline std::string JoinLines(const std::vector<std::string>& lines,
                             const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_FIXTURE_TESTUTIL_H_
