/*
 * Collects a project file's findings and formats them. CheckProject takes the scanner's own
 * findings, adds RangeErrors for whole numbers whose record was read whole, appends the
 * plausibility notices and orders all of them by record. FindingLine and CheckSummary turn the
 * result into the lines a person reads.
 */
#include "project/project_check.h"

#include <algorithm>
#include <cstdio>

#include "project/plausibility.h"

namespace kestrune {

std::vector<Finding> RangeErrors(const ProjectText& text,
                                 const ProjectScan& scan) {
  std::vector<Finding> errors;
  for (const RecordRead& read : scan.reads) {
    // A record that did not read whole already has its error among the scan's findings, so its
    // values are not range-checked.
    if (!read.ok()) continue;
    for (const ProjectQuantity& q : QuantitiesOnRecord(read.record)) {
      int32_t value = scan.values[QuantityIndex(q)].integer;
      // Quantities without a range rule have no message and are skipped, as is any value that
      // keeps its rule.
      if (q.required_message == nullptr || q.required.Holds(value)) continue;
      char message[128];
      // This is the same message ParseChange gives ("Number of realisations must be 1 or more, got
      // 0"), followed by the expected and found text.
      std::snprintf(message, sizeof message, q.required_message, value);
      errors.push_back({Finding::Severity::kError, read.first, q.name,
                        std::string(message) + "; expected " + ExpectedText(q) +
                            ", found " + FoundText(text, read, q.item)});
    }
  }
  return errors;
}

std::vector<Finding> CheckProject(const ProjectText& text) {
  ProjectScan scan = ScanProject(text);
  std::vector<Finding> findings = scan.findings;
  std::vector<Finding> range = RangeErrors(text, scan);
  findings.insert(findings.end(), range.begin(), range.end());
  AddPlausibilityNotices(text, scan, findings);
  // The stable sort orders findings by record only. Within one record, scan findings stay before
  // range errors and those before notices, each in its own order, as with capfac's two notices on
  // record 32.
  std::stable_sort(
      findings.begin(), findings.end(),
      [](const Finding& a, const Finding& b) { return a.record < b.record; });
  return findings;
}

std::string FindingLine(std::string_view path, const Finding& finding) {
  std::string line(path);
  line += ": record " + std::to_string(finding.record) + ": ";
  line +=
      finding.severity == Finding::Severity::kError ? "error: " : "notice: ";
  // A finding without names prints no name part: "a b.dat: record 4: notice: y".
  if (!finding.names.empty()) line += finding.names + ": ";
  return line + finding.text;
}

std::string CheckSummary(std::string_view path,
                         const std::vector<Finding>& findings) {
  int64_t errors = std::count_if(
      findings.begin(), findings.end(),
      [](const Finding& f) { return f.severity == Finding::Severity::kError; });
  // Every finding that is not an error is counted as a notice.
  int64_t notices = static_cast<int64_t>(findings.size()) - errors;
  auto counted = [](int64_t n, const char* word) {
    // Zero prints "no errors", one prints "1 error", and any other count takes the plural.
    if (n == 0) return std::string("no ") + word + "s";
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  return std::string(path) + ": " + counted(errors, "error") + ", " +
         counted(notices, "notice");
}

}  // namespace kestrune
