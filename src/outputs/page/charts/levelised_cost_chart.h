// The histogram of the levelised cost of electricity over the realisations
// (USD per kWh at the discount rate): a bar of the realisations in each
// class, the cost's P90, P50 and P10 marked, and the electricity price's
// mean marked beside them, each labelled above the plot.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_LEVELISED_COST_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_LEVELISED_COST_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-levelised-cost", or a note saying
// why there is no chart: no decision figures, no realisation with a
// finite cost (none sold energy), a single realisation, a class width that
// is not finite, or every cost the same (a width of 0). The cost axis
// holds the price's mean when it is finite. Realisations without a finite
// cost are left out of the classes, and a note after the chart says how
// many.
std::string LevelisedCostChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_LEVELISED_COST_CHART_H_
