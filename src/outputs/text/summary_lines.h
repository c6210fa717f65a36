// The lines a scripted run writes on standard output after the report:
// plain ASCII, one figure of the decision after another, each with its
// Monte Carlo error.
#ifndef KESTRUNE_OUTPUTS_TEXT_SUMMARY_LINES_H_
#define KESTRUNE_OUTPUTS_TEXT_SUMMARY_LINES_H_

#include <string>
#include <vector>

#include "analysis/run_analysis.h"
#include "results/statistics.h"
#include "study/field_analysis.h"

namespace kestrune {

// The lines, without line ends: the headline rates of return (sample P90,
// P50, P10 with their intervals, beside the report's interpolated figures
// when the run has them); the realisations without a rate (when there are
// any); NPV, the odds of a loss, the levelised cost and the payback; the
// odds of missing the hurdle and the worst tenth's means; the precision of
// P50. None for a run whose rates have no order.
std::vector<std::string> SummaryLines(const RunAnalysis& analysis,
                                      const ReportFigures* report);

// The lines of a study over several well fields, before SummaryLines of its
// pooled analysis: the fields (their count, the least and most production
// wells and their own P50s) and the shares of the variance of the rate of
// return and of NPV that lie between the fields.
std::vector<std::string> FieldLines(const FieldsAnalysis& fields);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_SUMMARY_LINES_H_
