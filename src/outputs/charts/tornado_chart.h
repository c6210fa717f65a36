// The tornado chart of the sensitivity part: for the uncertain quantities
// with the largest rank correlations, one row each with the quantity's
// name and correlation and two bars, the range from P90 to P10 of the rate
// of return among the realisations in the lowest tenth of its draws and
// among those in the highest tenth, against a line at P50.
#ifndef KESTRUNE_OUTPUTS_CHARTS_TORNADO_CHART_H_
#define KESTRUNE_OUTPUTS_CHARTS_TORNADO_CHART_H_

#include <string>

#include "outputs/page_model.h"

namespace kestrune {

// At most this many quantities get tornado bars.
inline constexpr int kTornadoRows = 8;

// An <svg> element with the id "chart-tornado", or a note saying why there
// is no chart: no sensitivity part, an empty one, or no quantity with a
// finite correlation and finite figures for both tenths. Rows run from the
// largest correlation magnitude down (ties in the order given), at most
// kTornadoRows of them; the drawing's height follows from their number. A
// long name takes two lines and is cut short beyond that.
std::string TornadoChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_CHARTS_TORNADO_CHART_H_
