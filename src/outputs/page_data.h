// The report page's data, taken from a run's results.
#ifndef KESTRUNE_OUTPUTS_PAGE_DATA_H_
#define KESTRUNE_OUTPUTS_PAGE_DATA_H_

#include "outputs/page_model.h"
#include "outputs/run_results.h"

namespace kestrune {

// Everything the page shows of `results`; its sensitivity and precision
// parts only when the results hold them.
PageData PageDataOf(const RunResults& results, const char* version);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_DATA_H_
