// One row per realisation, for the analyst's own tools.
//
// RFC 4180: a header row, then one row per realisation in realisation
// order, fields separated by commas, every row ended by carriage return and
// line feed. Columns: the realisation number, its rate of return, its
// commissioning time (years), the wells of its last make-up batch, and its
// net cash flow for each year of the report (million USD), then, when the
// run kept them, the realisation's value of every drawn quantity. Every
// real is the shortest decimal that reads back to the same single-precision
// value.
//
// The rows are written as they are made, a block at a time, so that the
// text never needs room of its own beside what the run keeps.
#ifndef KESTRUNE_OUTPUTS_CSV_H_
#define KESTRUNE_OUTPUTS_CSV_H_

#include <string>

#include "outputs/run_results.h"
#include "textio/channel.h"

namespace kestrune {

// Writes the CSV to `out`; returns 0, or the errno of the refused write
// (the rows before it may have been written). Precondition: results.log
// holds the schedule of every realisation.
int WriteCsv(const RunResults& results, ByteSink& out);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_CSV_H_
