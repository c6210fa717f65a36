// The report as one self-contained HTML page: the heading of the run, the
// well field, the yearly cash flow as a fan chart, the histogram of the rates
// of return with its exceedance curve and the P90, P50 and P10 rates, and,
// when the run computed them, the sensitivity of the rate of return to each
// uncertain quantity (a tornado chart) and the Monte Carlo precision of the
// three rates (a convergence chart). The report's tables follow their
// charts as HTML tables; a table of the run's inputs ends the page.
//
// A study over several well fields shows a section of the fields in place
// of the one well field, each field's exceedance curve beside the pooled
// one in place of the report's histogram (the report's figures belong to
// one field and are left out), and says of every interval that it is
// pooled over the fields as independent clusters. A run of one field shows
// none of that.
//
// The page needs nothing outside itself: no script, no style sheet or font
// from elsewhere, no network access. Its charts are inline SVG, each drawn
// by a unit of its own under outputs/page/charts/ and styled by the style sheet
// of page_style.h, sized for a laptop's width (about 1280 pixels) and told
// apart in grey print by dash patterns, markers and hatching as well as colour.
// Report figures carry the report's decimals and rounding (two for cash
// flow, three for rates, one for MW and t/h), so they read as in the text
// report. Data that cannot be drawn (one realisation, all rates equal,
// spreads that are not numbers, an empty sensitivity or precision part)
// gives a note in place of the chart; no attribute of the page ever holds a
// number that is not finite.
#ifndef KESTRUNE_OUTPUTS_PAGE_HTML_REPORT_H_
#define KESTRUNE_OUTPUTS_PAGE_HTML_REPORT_H_

#include <ostream>
#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// Writes the whole page (UTF-8) to `out`.
void WriteHtmlReport(const PageData& data, std::ostream& out);
std::string HtmlReport(const PageData& data);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_HTML_REPORT_H_
