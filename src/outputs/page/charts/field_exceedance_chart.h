// The exceedance curves of the rate of return of a study over several well
// fields: each field's own curve drawn thin through its 1 % to 99 %
// quantiles, the curve of every realisation pooled drawn bold, stepping at
// their rates, and the pooled P90, P50 and P10 marked where the pooled
// curve crosses 0.9, 0.5 and 0.1, each labelled above the plot. How far
// the thin curves lie apart is the variation between well fields that a
// run of one field does not show.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_FIELD_EXCEEDANCE_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_FIELD_EXCEEDANCE_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-field-exceedance", or a note saying
// why there is no chart: a run of one well field, no finite rate of return,
// a point or a field's quantile that is not a number or is plus infinity,
// or every rate the same. A field's quantiles below any rate (minus
// infinity) are left out of its curve; a pooled quantile that is not
// finite gets no mark.
std::string FieldExceedanceChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_FIELD_EXCEEDANCE_CHART_H_
