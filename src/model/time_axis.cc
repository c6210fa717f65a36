/*
 * Builds and throws the run-time error, without a locus, that BookAmount raises for a cash-flow
 * year outside 1 to 60.
 */
#include "model/time_axis.h"

#include <string>

#include "textio/program_end.h"

namespace kestrune {

void YearOutsideTheRecord(int32_t year, int32_t ireal) {
  throw ProgramEnd::RunTimeError(Cause::kModelLimit, Locus::None(),
                                 "Cash flow year " + std::to_string(year) +
                                     " is outside 1 to 60 in realisation " +
                                     std::to_string(ireal));
}

}  // namespace kestrune
