// The report page's part on the well fields of a study over several, in
// place of the one well field of a run: a table of the fields (each with
// its seed, wells, output, brine, reinjection wells, realisations and its
// own P50 with its interval within the field, and the pooled figures
// below), the chart of each field's P50 against its production wells, the
// share of the variance of the rate of return and of NPV that lies between
// the fields in words, and a note on fields whose random streams ran into
// the next field's.
#ifndef KESTRUNE_OUTPUTS_PAGE_FIELDS_SECTION_H_
#define KESTRUNE_OUTPUTS_PAGE_FIELDS_SECTION_H_

#include <optional>
#include <string>

#include "outputs/page/page_model.h"

namespace kestrune {

// The section "well-fields" with its table "table-fields" and the chart
// "chart-field-p50". Nothing for a run of one well field.
void FieldsSection(const PageData& data, std::string& page);

// The sentence on how the variance of `figure` ("the rate of return")
// splits between the `fields` well fields of `realisations` realisations,
// or says that it cannot be told.
std::string VarianceSentence(const std::string& figure,
                             const std::optional<VarianceShare>& split,
                             int64_t fields, int64_t realisations);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_FIELDS_SECTION_H_
