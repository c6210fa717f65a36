// How well a run knows its figures, in words: the plain sentence the report
// page shows under its precision heading, and the lines of plain ASCII a
// scripted run writes on its console after the report. Both say the same
// things in the same words; only the plus-minus sign differs.
#ifndef KESTRUNE_OUTPUTS_TEXT_PRECISION_TEXT_H_
#define KESTRUNE_OUTPUTS_TEXT_PRECISION_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/run_analysis.h"

namespace kestrune {

// What the sentence rests on.
struct P50Precision {
  int64_t realisations = 0;  // of the run
  // Half-width of P50's 95 % interval, at least the resolution; none
  // without an interval.
  std::optional<double> half_width;
  double target = 0.001;  // the half-width asked for
  // Realisations that would bring the half-width down to `target`, by the
  // 1/sqrt(n) law; none without an interval to start from, or when the
  // target lies below the resolution.
  std::optional<int64_t> realisations_needed;
  double resolution = 0;           // the solver's accuracy (0: none stated)
  bool beyond_resolution = false;  // the target lies below the resolution
  // A study over several well fields: their number, and the fields (not
  // realisations) that would bring the half-width to `target`.
  int64_t fields = 1;
  std::optional<int64_t> fields_needed;
};

// The words of a run's precision figures.
P50Precision WordsOf(const Precision& precision, int64_t realisations);

// The plain sentence (UTF-8) on the precision of P50, e.g. "P50 is known
// to ±0.00083 (95 %); about 40,000 realisations would reach ±0.0005." The
// estimate is rounded up to two significant digits; a run that already
// reaches the target says so; over several fields the estimate counts
// fields ("about 60 well fields of 2,000 realisations would reach ±0.001"); a
// half-width at the rates' resolution says that it is, and a target below it
// that no number of realisations reaches it; a P50 without a finite half-width
// is said to have no interval.
std::string PrecisionSentence(const P50Precision& p50);

// The sentence that every precision statement of a single-field run ends
// with: its intervals hold for the one well field it drew.
extern const char kOneFieldSentence[];

// The sentence that ends every precision statement: kOneFieldSentence for
// one field; over K fields, that the intervals treat the fields as
// independent clusters and so include the variation between them.
std::string FieldsSentence(std::size_t fields);

// "±" as "+/-", for a console of plain ASCII.
std::string Ascii(std::string text);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_TEXT_PRECISION_TEXT_H_
