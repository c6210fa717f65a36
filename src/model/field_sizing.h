// The well field of the project, sized once per run: production wells are
// added one at a time until their drawn output reaches the target, then
// reinjection wells until they can take the brine that the production wells
// bring up. The wells are split into two drilling sequences, and the
// construction activities (preparation stage, one activity per well, power
// plant) are laid out as the activity table that every realisation draws
// from.
#ifndef KESTRUNE_MODEL_FIELD_SIZING_H_
#define KESTRUNE_MODEL_FIELD_SIZING_H_

#include <array>
#include <cstdint>

#include "project/project.h"
#include "sampling/deviates.h"
#include "sampling/triple.h"

namespace kestrune {

// Rows of the activity table; the field holds at most this many minus 2
// wells (one row for the preparation stage, one for the plant).
inline constexpr int kActivityRows = 60;
inline constexpr int32_t kMaxWells = kActivityRows - 2;

struct WellField {
  int32_t nprod = 0;  // production wells
  float totmw = 0;    // their total drawn output, MW
  float brine = 0;    // their total brine flow, t/h
  int32_t ninj = 0;   // reinjection wells
  float totinj = 0;   // their total drawn capacity, t/h
  int32_t nwell = 0;  // nprod + ninj
  int32_t nseq1 = 0;  // wells of the first drilling sequence
  int32_t nseq2 = 0;  // wells of the second drilling sequence
  int32_t nact = 0;   // activities: nseq1 + nseq2 + 2
  // Row r of the table at index r - 1: row 1 is the preparation stage, rows
  // 2..nact-1 the wells (first sequence, then second). The plant (row nact)
  // is not stored: its triples are the project's plantdur and plantcost.
  // Rows past nact - 1 stay zero.
  std::array<Triple, kActivityRows> actdur{};   // years
  std::array<Triple, kActivityRows> actcost{};  // million USD
};

// The output of one drilled well, production or make-up, from the deviate
// `z`: gauss(z, wellmw) times wellfac, rounded once to single precision.
float DrawnWellOutput(const Project& project, float z);

// Splits `total` into two halves: first = total / 2 (truncating toward
// zero), second = first + total % 2 (remainder with the sign of total). For
// total >= 0 the second half takes the odd well; first + second == total.
void split2(int32_t total, int32_t& first, int32_t& second);

// Production drilling, the first step of sizing the well field: wells are
// added one at a time, two deviates each (output, then steam fraction),
// until their total output reaches the project's target. Returns the field
// with nprod, totmw and brine set and nothing else.
//
// A field that needs more wells than the activity table holds ends the run
// (ProgramEnd, cause kModelLimit, run-time error without a locus, "The well
// field needs more than 58 wells"), thrown before production well 58 is
// drawn (every production well leaves room for at least one reinjection
// well).
WellField SizeProductionWells(const Project& project, NormalSource& source);

// The second step, on a field from SizeProductionWells: reinjection wells
// are added, one deviate each, until their capacity takes the brine; then
// the wells are split into the two drilling sequences and the activity
// table is laid out (no deviate is drawn for it). Ends the run as above
// before the reinjection well that would make the 59th well is drawn.
void SizeReinjectionWells(const Project& project, NormalSource& source,
                          WellField& field);

// Both steps: the whole field.
WellField SizeWellField(const Project& project, NormalSource& source);

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_FIELD_SIZING_H_
