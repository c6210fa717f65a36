// The histogram of the paired differences of a figure between two
// alternatives, B - A realisation by realisation (common random numbers):
// equal classes of the differences, 0 marked (no difference), the mean
// difference marked with its 95 % interval as a band, and the P90, P50
// and P10 of the differences marked and labelled above the plot.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_DIFFERENCE_HISTOGRAM_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_DIFFERENCE_HISTOGRAM_CHART_H_

#include <string>

#include "outputs/page/comparison_page_model.h"

namespace kestrune {

// What one histogram shows.
struct DifferenceChart {
  std::string id;          // of the <svg>, e.g. "chart-differences-rate-1"
  std::string figure;      // in words: "rate of return", "NPV"
  std::string axis_title;  // with its unit
  int decimals = 4;        // of the labelled figures
  const FigureClasses* classes = nullptr;
  const DifferenceData* difference = nullptr;
};

// An <svg> element with the chart's id, or a note saying why there is no
// chart: not paired (no differences of realisations), no finite
// difference, a class bound that is not finite, or every difference the
// same. A mean or quantile that is not finite gets no mark.
std::string DifferenceHistogramChart(const DifferenceChart& chart);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_DIFFERENCE_HISTOGRAM_CHART_H_
