// The comparison page's parts on each alternative set against the first:
// how the two are compared (paired by common random numbers, or as
// independent samples, and how each figure is then formed), a table of the
// differences of the rate of return and of NPV, the histograms of the
// paired differences or a note in their place; and the table of the
// inputs in which the alternatives differ from the first.
#ifndef KESTRUNE_OUTPUTS_PAGE_DIFFERENCE_SECTION_H_
#define KESTRUNE_OUTPUTS_PAGE_DIFFERENCE_SECTION_H_

#include <string>

#include "outputs/page/comparison_page_model.h"

namespace kestrune {

// For each comparison i (alternative i + 1 against the first) the section
// "comparison-N", N = i + 1, with the table "table-differences-N" and the
// charts "chart-differences-rate-N" and, with the metrics,
// "chart-differences-npv-N" (notes in their place when not paired).
void DifferenceSections(const ComparisonPageData& data, std::string& page);

// The section "input-differences" with the table "table-input-differences"
// (alternative, quantity, unit, the first alternative's value and this
// one's), and a sentence for each alternative that has the first's inputs.
void InputDifferencesSection(const ComparisonPageData& data, std::string& page);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_DIFFERENCE_SECTION_H_
