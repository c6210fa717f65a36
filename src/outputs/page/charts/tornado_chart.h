// The tornado chart of a figure of the realisations (the rate of return,
// the NPV, the levelised cost, the payback): for the inputs that move it
// most, one row each with the input's name and rank correlation and two
// bars, from the figure's P50 over all realisations to its P50 among the
// realisations in the lowest tenth of the input's draws and among those in
// the highest tenth, each with the 95 % interval of that P50.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_TORNADO_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_TORNADO_CHART_H_

#include <cmath>
#include <string>
#include <vector>

#include "outputs/page/page_model.h"

namespace kestrune {

// At most this many quantities get tornado bars.
inline constexpr int kTornadoRows = 8;

// What one tornado ranks, and how it reads.
struct TornadoFigure {
  std::string id;          // of the <svg>, e.g. "chart-tornado"
  std::string figure;      // named in words, e.g. "rate of return", "NPV"
  std::string axis_title;  // with its unit
  int decimals = 4;        // of the labelled P50
  // The inputs, the largest swing first; none when the run computed no
  // sensitivity.
  const std::vector<SensitivityRow>* rows = nullptr;
  double p50 = NAN;  // of all realisations; no line when not finite
};

// An <svg> element with the figure's id, or a note saying why there is no
// chart: no sensitivity, an empty one, or no input with a finite
// correlation and finite P50s for both tenths. Rows come in the order given
// (the largest swing first), at most kTornadoRows of them; the drawing's
// height follows from their number. A long name takes two lines and is cut
// short beyond that. The bars' hatching is a pattern with the id
// "<id>-hatch", which the page's style sheet names for this chart.
std::string TornadoChart(const TornadoFigure& figure);

// The rate of return's tornado, "chart-tornado", from the page's
// sensitivity part and P50.
std::string TornadoChart(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_TORNADO_CHART_H_
