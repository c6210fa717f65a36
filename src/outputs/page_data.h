// The report page's data, taken from a run's results.
#ifndef KESTRUNE_OUTPUTS_PAGE_DATA_H_
#define KESTRUNE_OUTPUTS_PAGE_DATA_H_

#include "outputs/page_model.h"
#include "outputs/run_results.h"

namespace kestrune {

// Everything the page shows of `results`; its sensitivity and precision
// parts only when the results hold them.
PageData PageDataOf(const RunResults& results, const char* version);

// The inputs table's data: every quantity in table order, grouped; a
// quantity that `inputs.changes` changed carries the value it had before
// its first change (the project file's).
InputsData InputsOf(const ProjectInputs& inputs);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_DATA_H_
