// The convergence chart of the precision part: the running P90, P50 and
// P10 rates of return at each checkpoint of the run, against the number of
// realisations on a logarithmic axis, each with a band of its 95 %
// interval.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_CONVERGENCE_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_CONVERGENCE_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-convergence", or a note saying why
// there is no chart: no precision part, or fewer than two checkpoints with
// realisations and a finite rate. A rate that is not finite leaves a gap
// in its line, and a missing interval a gap in its band.
std::string ConvergenceChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_CONVERGENCE_CHART_H_
