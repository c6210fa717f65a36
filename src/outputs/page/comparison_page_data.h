// The comparison page's data, taken from a comparison's results.
#ifndef KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_DATA_H_
#define KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_DATA_H_

#include "outputs/page/comparison_page_model.h"
#include "study/comparison_study.h"

namespace kestrune {

// Everything the comparison page shows of `results`: each alternative's
// figures from its own analysis (the pooled one over several well
// fields), each comparison's pairing in words, its differences and, when
// paired, the histograms of the differences of each realisation (of the
// NPV too when the metrics were computed); the inputs in which each
// alternative differs from the first, values as a file holds them.
ComparisonPageData ComparisonPageDataOf(const ComparisonResults& results,
                                        const char* version);

// The classes of the histogram of paired differences.
inline constexpr int32_t kDifferenceClasses = 20;

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_COMPARISON_PAGE_DATA_H_
