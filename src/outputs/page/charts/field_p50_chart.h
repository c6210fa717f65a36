// The P50 rate of return of each well field of a study against the field's
// production wells: a dot at the field's own P50 with a bar over its 95 %
// interval (within the field), and the pooled P50 across the plot with
// its interval over the fields as a band. Fields with the same number of
// wells stand side by side about that number.
#ifndef KESTRUNE_OUTPUTS_PAGE_CHARTS_FIELD_P50_CHART_H_
#define KESTRUNE_OUTPUTS_PAGE_CHARTS_FIELD_P50_CHART_H_

#include <string>
#include <vector>

#include "outputs/page/page_model.h"

namespace kestrune {

// An <svg> element with the id "chart-field-p50", or a note saying why
// there is no chart: a run of one well field, or no field with a finite
// P50. A field whose P50 is not finite gets no dot, an interval with an end
// that is not finite no bar, and a pooled P50 that is not finite no line.
std::string FieldP50Chart(const PageData& data);

// Where each field's dot stands across the axis of wells, in wells: its
// production wells, moved aside when other fields share the count: the m
// fields of one count stand in field order, centred on it, 0.1 wells
// apart, or closer where that would take more than half a well. One entry
// per field.
std::vector<double> FieldPlaces(const std::vector<FieldData>& rows);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_CHARTS_FIELD_P50_CHART_H_
