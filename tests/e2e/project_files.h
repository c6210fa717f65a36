// Project files and text for the end-to-end tests of scripted runs: the
// example project, copied with some of its records changed, and the lines
// of an output.
#ifndef KESTRUNE_TESTS_E2E_PROJECT_FILES_H_
#define KESTRUNE_TESTS_E2E_PROJECT_FILES_H_

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "textio/scratch_dir_testutil.h"

namespace kestrune::e2e {

inline const std::filesystem::path kExampleProject =
    std::filesystem::path(KESTRUNE_CASES_DIR) /
    "../../../examples/Project01.dat";

// A project file copied into `dir` as `name`, each record (line, from 1)
// named in `records` replaced by the text given.
inline void CopyProjectWith(const std::filesystem::path& from,
                            const std::filesystem::path& dir,
                            const std::string& name,
                            const std::map<int, std::string>& records) {
  std::istringstream in(ReadBytes(from));
  std::string out;
  int record = 0;
  for (std::string line; std::getline(in, line);) {
    auto changed = records.find(++record);
    out += changed == records.end() ? line : changed->second;
    out += '\n';
  }
  WriteBytes(dir / name, out);
}

// The same with its realisation count (record 43) replaced when `nreal` is
// not 0.
inline void CopyProject(const std::filesystem::path& from,
                        const std::filesystem::path& dir,
                        const std::string& name, int nreal = 0) {
  std::map<int, std::string> records;
  if (nreal != 0) records[43] = std::to_string(nreal);
  CopyProjectWith(from, dir, name, records);
}

// The lines of `text`, without their line ends (LF or CR LF).
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The comma-separated fields of a CSV row without quotes.
inline std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : row) {
    if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

}  // namespace kestrune::e2e

#endif  // KESTRUNE_TESTS_E2E_PROJECT_FILES_H_
