// The page of a comparison of alternatives: one self-contained HTML page,
// in the style of a run's report page (inline SVG, no script, nothing from
// elsewhere; about 1280 pixels wide, readable in grey print, never
// scrolling sideways), with
// - a heading: the program and its version, the seed, the well fields,
//   the discount and hurdle rates, each alternative's project file, and for
//   each alternative set against the first whether the two are paired
//   (common random numbers) or why not;
// - the headline figures side by side, a column per alternative: the well
//   field, P90, P50 and P10 of the rate of return with their intervals and,
//   when the metrics were computed, P50 of NPV, P(NPV < 0), P50 of the
//   levelised cost and of the payback and P(rate of return < hurdle);
// - the exceedance curves of the rate of return of every alternative on
//   one chart;
// - each alternative against the first: paired, the differences of each
//   realisation (their mean with its interval, P90, P50 and P10, the share
//   in which the alternative does better) with their histograms; not
//   paired, the difference of the P50s with its half-width and the
//   difference of the means with its interval, how both are formed, and a
//   note in place of the histogram;
// - a table of the inputs in which each alternative differs from the
//   first.
// Data that cannot be drawn gives a note in place of the chart; no
// attribute ever holds a number that is not finite.
#ifndef KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_H_
#define KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_H_

#include <ostream>
#include <string>

#include "outputs/page/comparison_page_model.h"
#include "study/comparison_study.h"

namespace kestrune {

// The page of `results`, written by `version` of the program (UTF-8).
void WriteComparisonPage(const ComparisonResults& results, const char* version,
                         std::ostream& out);
std::string ComparisonPage(const ComparisonResults& results,
                           const char* version);

// The page of the figures `data` (what the two above write).
std::string ComparisonPage(const ComparisonPageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_H_
