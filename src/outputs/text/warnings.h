// What a study says on standard error beside its figures, each the text of
// one line (the command puts "kestrune: " and the project or the
// alternative before it): a study that is not feasible, the realisations
// without a rate of return, figures that have no order, fields that ran
// into each other's streams, and what the solver met in a realisation.
#ifndef KESTRUNE_OUTPUTS_TEXT_WARNINGS_H_
#define KESTRUNE_OUTPUTS_TEXT_WARNINGS_H_

#include <cstdint>
#include <string>

#include "analysis/run_analysis.h"
#include "study/study_run.h"

namespace kestrune {

// "realisation 17 has no rate of return in the interval: the project is
// not feasible", after "field 2: " in a study over several well fields.
// Precondition: !results.feasible().
std::string NotFeasibleText(const StudyResults& results);

// What the realisations without a rate of return mean for the command
// that kept going past them.
enum class WithoutRate {
  kReportTablesLeftOut,  // a run: its report's tables are not written
  kCountedBelowAnyRate,  // a comparison: they count as below any rate
};

// "12 of 1000 realisations have no rate of return in the interval", and
// what follows from it. Precondition: analysis.no_rate.count > 0.
std::string NoRateWarning(const RunAnalysis& analysis, WithoutRate meaning);

// Figures whose rates or drawn values are not numbers: nothing to rank.
std::string NotRankedWarning();

// Field `field` took more than the `spacing` generator steps between the
// fields' streams.
std::string OverlapWarning(int32_t field, int64_t spacing);

// What the solver met in a realisation, after "realisation N: ".
std::string WrongArgumentText();
std::string TooManyBisectionsText();

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_WARNINGS_H_
