// The histogram of the realisations' rates of return: a bar of the
// realisations in each class, the probability of exceeding each class
// midpoint as a curve on a second axis, and the P90, P50 and P10 rates as
// reported, each marked where it meets that curve and labelled above the
// plot.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_RATE_HISTOGRAM_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_RATE_HISTOGRAM_CHART_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-rate-histogram", or a note saying
// why there is no chart: no classes, a single realisation, rates or a
// class width that are not finite, or all rates equal (a width of 0). A
// reported rate that is not finite gets no mark.
std::string RateHistogramChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_RATE_HISTOGRAM_CHART_H_
