// One row per realisation, for the analyst's own tools.
//
// RFC 4180: a header row, then one row per realisation in realisation
// order, fields separated by commas, every row ended by carriage return and
// line feed. Each column's name carries its unit. Columns (a study over
// several well fields starts each row with its `field`, 1..K, and numbers
// the realisations within each field):
//   realisation                 its number, from 1
//   rate_of_return_per_year     empty for a realisation without one (a run
//                               that kept going)
//   commissioning_time_years    years from the start of the preparation
//   make_up_wells               wells of its second make-up batch
//   years                       its own year count
//   npv_musd                    its net present value at the discount rate
//   levelised_cost_usd_per_kwh  its levelised cost of electricity (empty
//                               when it sells none)
//   payback_years               its payback point, years from the start
//   discounted_payback_years    the same of its discounted flows (both
//                               empty when it never pays back)
//   energy_mwh                  the energy it sells over its years
//   year_Y_musd                 its net cash flow of year Y (million USD,
//                               costs negative), for Y up to the longest
//                               year count of the run; empty past the
//                               realisation's own years
// then, when the run kept them, the realisation's value of every drawn
// quantity (the mean of its draws), named with its unit. Every real is the
// shortest decimal that reads back to the same single-precision value, so
// a row's flows give back its own rate of return.
//
// The rows are written as they are made, a block at a time, so that the
// text never needs room of its own beside what the run keeps.
#ifndef KESTRUNE_OUTPUTS_DATA_CSV_H_
#define KESTRUNE_OUTPUTS_DATA_CSV_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "study/study_run.h"
#include "textio/channel.h"

namespace kestrune {

// The header row and the row of realisation k (1-based) of `run`, the
// well field `field` of the results, each with its CR LF. Precondition:
// the run kept its schedule.
std::string CsvHeader(const StudyResults& results);
std::string CsvRow(const StudyResults& results, const ProjectRun& run,
                   int32_t field, int32_t k);

// Writes the CSV to `out`; returns 0, or the errno of the refused write
// (the rows before it may have been written).
int WriteCsv(const StudyResults& results, ByteSink& out);

// Rows are handed on in blocks of about kCsvBlock bytes: once `text` holds
// that many, writes it to `out` and empties it. Returns 0, or the errno of
// the refused write.
inline constexpr std::size_t kCsvBlock = 1 << 16;
int WriteFullBlock(std::string& text, ByteSink& out);

// The unit of a column name: "million USD" gives "musd", "USD per kWh"
// gives "usd_per_kwh".
std::string UnitKey(const char* unit);

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_DATA_CSV_H_
