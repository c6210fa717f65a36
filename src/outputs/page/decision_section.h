// The report page's parts on the figures an investment decision is made
// on: the table of every decision figure near the top of the page, each
// with its definition; the charts of the NPV's exceedance, the cumulative
// cash flow with the payback and the levelised cost's histogram; and the
// tornado of the NPV, of the levelised cost and of the payback, each with
// its table.
//
// What the page says of the figures: the headline P90, P50 and P10 are
// sample quantiles, and the report's interpolated rates are shown as the
// report's; every interval is the Monte Carlo error of this run's
// realisations for the one well field the run drew (of a study's
// realisations pooled over its well fields, the fields taken as
// independent clusters); all money is of the day (nominal).
#ifndef KESTRUNE_OUTPUTS_PAGE_DECISION_SECTION_H_
#define KESTRUNE_OUTPUTS_PAGE_DECISION_SECTION_H_

#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// The section "decision": its table "table-decision" holds the headline
// rates of return (when the run ranked them) and, with decision figures,
// every decision figure. Nothing when there is neither.
void DecisionSummarySection(const PageData& data, std::string& page);

// The section "value": the NPV's exceedance curve, the cumulative cash
// flow's fan and the levelised cost's histogram, or notes in their place.
// Nothing without decision figures.
void DecisionChartsSection(const PageData& data, std::string& page);

// The section "decision-sensitivity": a tornado and a table for each of
// the NPV, the levelised cost and the payback. Nothing without decision
// figures.
void DecisionSensitivitySection(const PageData& data, std::string& page);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_DECISION_SECTION_H_
