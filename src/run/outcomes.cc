/*
 * Obtains the float arrays behind Outcomes with malloc. A refused allocation ends the run as an
 * operating-system error tagged with the statement line.
 */
#include "run/outcomes.h"

#include <cerrno>
#include <cstring>

#include "textio/program_end.h"

namespace kestrune {
namespace {

float* Obtain(int64_t count, int line) {
  errno = 0;
  void* p = std::malloc(static_cast<size_t>(count) * sizeof(float));
  if (p == nullptr) {
    // Falls back on ENOMEM when malloc set no errno.
    throw ProgramEnd::OsError(line, std::strerror(errno ? errno : ENOMEM),
                              "Memory allocation failed");
  }
  return static_cast<float*>(p);
}

}  // namespace

Outcomes::Outcomes(int32_t nreal)
    : nreal_(nreal),
      irr_(Obtain(nreal, 107)),
      cfs_(Obtain(int64_t{kCashFlowYears} * nreal, 108)) {}

}  // namespace kestrune
