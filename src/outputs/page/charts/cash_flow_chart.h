// The yearly cash flow as a fan chart: the mean of each project year before
// the deduction with a band of one spread on either side, the mean as
// reported, the construction years hatched, and the commissioning and
// make-up years marked and labelled above the plot.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_CASH_FLOW_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_CASH_FLOW_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-cash-flow", or a note saying why
// there is no chart (no years, or no year with finite means). Years whose
// means are not finite leave gaps in the lines, and years whose spread is
// not finite gaps in the band; without any finite spread (one realisation)
// the chart has no band and is followed by a note saying so. Marks of
// years beyond the last are left out.
std::string CashFlowChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_CASH_FLOW_CHART_H_
