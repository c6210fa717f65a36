// How well a run knows its P50, in words: the plain sentence the report
// page shows under its precision heading, and the line of plain ASCII a
// scripted run writes on its console. Both say the same thing in the same
// words; only the plus-minus sign differs.
#ifndef KESTRUNE_OUTPUTS_PRECISION_TEXT_H_
#define KESTRUNE_OUTPUTS_PRECISION_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/run_analysis.h"

namespace kestrune {

// What the sentence rests on.
struct P50Precision {
  int64_t realisations = 0;  // of the run
  // Half-width of P50's 95 % interval; none without an interval.
  std::optional<double> half_width;
  double target = 0.001;  // the half-width asked for
  // Realisations that would bring the half-width down to `target`, by the
  // 1/sqrt(n) law; none without an interval to start from.
  std::optional<int64_t> realisations_needed;
};

// The plain sentence (UTF-8) on the precision of P50, e.g. "P50 is known
// to ±0.00083 (95 %); about 40,000 realisations would reach ±0.0005." The
// estimate is rounded up to two significant digits; a run that already
// reaches the target says so, and a P50 without a finite half-width is
// said to have no interval.
std::string PrecisionSentence(const P50Precision& p50);

// One line of plain ASCII for a console, without a line end: the sample
// P50 and its 95 % interval (when it has one) to four decimals, then the
// sentence above with "+/-" for the plus-minus sign, for a run of
// `realisations` realisations whose precision figures are `precision`.
std::string PrecisionLine(const Precision& precision, int32_t realisations);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PRECISION_TEXT_H_
