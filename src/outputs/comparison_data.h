// A comparison of alternatives as data: one JSON object (an entry per
// alternative, holding the object a run of it writes, and one per
// comparison with the first), and a CSV (a row per alternative, or per
// realisation and alternative).
//
// JSON: {"program", "version", "seed", "fields", "discount_rate" (null
// without metrics), "hurdle", "keep_going", "alternatives": [{"name",
// "differing_inputs": [{"name", "unit", "first", "value"}], "run": the
// run's object}], "comparisons": [{"alternative", "against", "paired",
// "pairing" ("paired (common random numbers)" or "not paired, because
// ..."), "rate_of_return", "npv_musd"}]}. A figure's difference, paired:
// {"method", "realisations", "mean", "mean_interval", "p90", "p50",
// "p10", "better"}; not paired: {"method", "p50_difference",
// "p50_half_width", "mean", "mean_interval"}.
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
#ifndef KESTRUNE_OUTPUTS_COMPARISON_DATA_H_
#define KESTRUNE_OUTPUTS_COMPARISON_DATA_H_

#include <string>

#include "outputs/comparison_results.h"
#include "textio/channel.h"

namespace kestrune {

// The object, indented, ending with a line feed.
std::string ComparisonJsonText(const ComparisonResults& results,
                               const char* version);

// Writes the CSV to `out`, a row per alternative or, with
// `per_realisation`, per realisation and alternative; returns 0 or the
// errno of the refused write.
int WriteComparisonCsv(const ComparisonResults& results, bool per_realisation,
                       ByteSink& out);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_COMPARISON_DATA_H_
