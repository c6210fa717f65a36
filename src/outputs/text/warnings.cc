/*
 * Builds the plain text of each standard-error warning; the caller puts its prefix before the
 * text. Only NotFeasibleText and NoRateWarning read the study's figures; the other functions print
 * fixed text or only the numbers they are given.
 */
#include "outputs/text/warnings.h"

namespace kestrune {

std::string NotFeasibleText(const StudyResults& results) {
  const Infeasible at = InfeasibleAt(results);
  // The field number is named only when the study asked for more than one field.
  const std::string field = results.request.fields > 1
                                ? "field " + std::to_string(at.field) + ": "
                                : "";
  return field + "realisation " + std::to_string(at.realisation) +
         " has no rate of return in the interval: the project is not "
         "feasible";
}

std::string NoRateWarning(const RunAnalysis& analysis, WithoutRate meaning) {
  const std::string count = std::to_string(analysis.no_rate.count) + " of " +
                            std::to_string(analysis.realisations) +
                            " realisations have no rate of return in the "
                            "interval";
  // Each enumerator returns its own text; the final return is reached only for a value outside the
  // two.
  switch (meaning) {
    case WithoutRate::kReportTablesLeftOut:
      return count +
             "; the report's tables need every rate and are not written";
    case WithoutRate::kCountedBelowAnyRate:
      return count + ": counted as below any rate";
  }
  return count;
}

std::string NotRankedWarning() {
  return "some rates of return or drawn values are not numbers: no "
         "sensitivity or precision figures";
}

std::string OverlapWarning(int32_t field, int64_t spacing) {
  return "field " + std::to_string(field) + " took more than the " +
         std::to_string(spacing) +
         " generator steps between the fields' streams and drew from the "
         "next field's: fewer realisations per field or fewer fields keep "
         "the fields apart";
}

std::string WrongArgumentText() {
  return "wrong argument: the rate interval's two ends are equal; it cannot "
         "be widened";
}

std::string TooManyBisectionsText() {
  return "too many bisections: the rate of return did not converge in 40 "
         "halvings; its estimate is used";
}

}  // namespace kestrune
