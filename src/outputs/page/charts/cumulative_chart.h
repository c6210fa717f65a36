// The cumulative net cash flow as a fan: after each year, the band from
// its 10 % to its 90 % quantile over the realisations and its median, from
// 0 at the start; the payback's P90, P50 and P10 marked as vertical lines
// labelled above the plot; and the share of the realisations that never
// pay back said in words under the legend.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_CUMULATIVE_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_CUMULATIVE_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-cumulative", or a note saying why
// there is no chart: no decision figures, no years, or no year with a
// finite median. The horizontal axis is years from the start, the year
// ends at 1, 2, ...: a payback, which is counted the same way, falls where
// the median or a quantile crosses 0. Years whose figures are not finite
// leave gaps; a payback that never comes gets no mark. When the band has
// no width in any year (a single realisation) the chart is followed by a
// note saying so.
std::string CumulativeChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_CUMULATIVE_CHART_H_
