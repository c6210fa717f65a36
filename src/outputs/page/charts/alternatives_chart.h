// The exceedance curves of the rate of return of every alternative of a
// comparison on one chart: each alternative's share of realisations whose
// rate exceeds each value, as steps at its rates, told apart by dash
// pattern, line width and colour, with markers of a shape of its own at
// its P90, P50 and P10 (where its curve crosses 0.9, 0.5 and 0.1); the
// legend names each with its P50. The hurdle rate is marked across the
// plot.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_ALTERNATIVES_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_ALTERNATIVES_CHART_H_

#include <string>

#include "outputs/page/comparison_page_model.h"

namespace kestrune {

// Styles, in turn, of the alternatives: after kAlternativeStyles the first
// style comes again, with a marker of another shape.
inline constexpr int kAlternativeStyles = 6;

// An <svg> element with the id "chart-alternatives", or a note saying why
// there is no chart: no alternative with a curve of at least two points of
// finite figures. An alternative whose curve cannot be drawn (no rate of
// return, every rate the same, a figure that is not finite) is named in the
// legend with the reason and left out of the plot.
std::string AlternativesChart(const ComparisonPageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_ALTERNATIVES_CHART_H_
