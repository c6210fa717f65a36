// The NPV's exceedance curve: for each value, the share of the realisations
// whose NPV at the discount rate exceeds it, as a step curve through the
// points the page carries; the chance of a loss, P(NPV < 0), marked at 0
// as the distance from 1 down to the curve; and the NPV's P90, P50 and P10
// marked where the curve crosses 0.9, 0.5 and 0.1, each labelled above the
// plot.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_NPV_EXCEEDANCE_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_NPV_EXCEEDANCE_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-npv-exceedance", or a note saying
// why there is no chart: no decision figures, no finite NPV, a point that
// is not finite, a single realisation, or every NPV the same. The value axis
// always holds 0, so the loss mark shows however the NPVs lie; a quantile that
// is not finite gets no mark.
std::string NpvExceedanceChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_NPV_EXCEEDANCE_CHART_H_
