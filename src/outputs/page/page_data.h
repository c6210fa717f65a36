// The report page's data, taken from a run's results.
#ifndef KESTRUNE_OUTPUTS_PAGE_PAGE_DATA_H_
#define KESTRUNE_OUTPUTS_PAGE_PAGE_DATA_H_

#include <cstddef>
#include <vector>

#include "outputs/page/page_model.h"
#include "study/study_run.h"

namespace kestrune {

// Everything the page shows of `results`; its sensitivity and precision
// parts only when the results hold them.
PageData PageDataOf(const StudyResults& results, const char* version);

// A figure of the analysis as the page carries it.
QuantileData PageQuantile(const QuantileFigure& figure);
ThreeQuantiles PageQuantiles(const RateFigures& rates);
ShareData PageShare(const Proportion& share);

// The exceedance curve of the rates of return of every realisation of
// `results` (every field's), a realisation without a rate counted below
// any; at most kExceedancePoints points.
std::vector<ExceedancePoint> RateExceedance(const StudyResults& results);

// The exceedance curves carry at most this many points: between two of
// them the curve is drawn at most 0.2 % of the realisations off, under a
// pixel of a chart.
inline constexpr std::size_t kExceedancePoints = 500;

// The inputs table's data: every quantity in table order, grouped; a
// quantity that `inputs.changes` changed carries the value it had before
// its first change (the project file's).
InputsData InputsOf(const ProjectInputs& inputs);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_PAGE_DATA_H_
