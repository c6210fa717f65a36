// A comparison of alternatives as a CSV: a row per alternative, or per
// realisation and alternative.
//
// CSV per alternative: alternative, project, paired (with the first;
// empty for the first), the first field's production wells, rate of
// return P90/P50 (with its interval)/P10, realisations without a rate,
// NPV P50, P(NPV < 0), levelised cost P50, payback P50, P(rate < hurdle),
// then against the first: the mean difference of the rate and of NPV and,
// when paired, the P50 of the differences and the share that does better.
// Per realisation: alternative, field, realisation, rate of return, NPV,
// levelised cost, payback, discounted payback and, for an alternative
// paired with the first, its rate of return and NPV less the first's in
// the same realisation. Rows end with CR LF; a
// figure that does not exist is empty.
#ifndef KESTRUNE_OUTPUTS_DATA_COMPARISON_CSV_H_
#define KESTRUNE_OUTPUTS_DATA_COMPARISON_CSV_H_

#include "study/comparison_study.h"
#include "textio/channel.h"

namespace kestrune {

// Writes the CSV to `out`, a row per alternative or, with
// `per_realisation`, per realisation and alternative; returns 0 or the
// errno of the refused write.
int WriteComparisonCsv(const ComparisonResults& results, bool per_realisation,
                       ByteSink& out);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_DATA_COMPARISON_CSV_H_
