// The Monte Carlo loop: each realisation draws the duration and cost of
// every construction activity, lays the activities out on the time axis,
// spreads their costs over the cash-flow years, adds the operating years,
// penalty and make-up wells, solves the cash flow for its rate of return and
// keeps the rate and the whole cash flow for the statistics.
#ifndef KESTRUNE_MODEL_REALISATION_H_
#define KESTRUNE_MODEL_REALISATION_H_

#include <array>
#include <cstdint>

#include "economics/cash_flow.h"
#include "model/field_sizing.h"
#include "project/outcomes.h"
#include "project/project.h"
#include "sampling/deviates.h"
#include "textio/io.h"

namespace kestrune {

// Per-activity values of one realisation, activity i at index i - 1.
using ActivityValues = std::array<float, kActivityRows>;

// Drawn durations (years) and costs (million USD) of activities 1..nact.
struct ActivityDraws {
  ActivityValues dur{};
  ActivityValues cost{};
};

// Draws the activities in order, one deviate each: the preparation stage,
// the wells of the first sequence, those of the second, then the plant
// (project.plantdur and plantcost). Duration by gauss and cost by interp
// from the same deviate. Precondition: 2 <= field.nact <= 60.
ActivityDraws DrawActivities(const Project& project, const WellField& field,
                             NormalSource& source);

// Start and end times of activities 1..nact.
struct Schedule {
  ActivityValues tstart{};
  ActivityValues tend{};
};

// Lays out the activities (no draws): the preparation stage from time 0;
// each drilling sequence and the plant start when the preparation stage
// ends, and within a sequence each well starts when the one before it ends.
// Every end is start + duration, rounded. The commissioning time is
// tend[nact - 1]. Precondition as for DrawActivities.
Schedule LayOutSchedule(const WellField& field, const ActivityValues& dur);

// Books `cost` over the activity from `start` to `end` in proportion to
// the part of it that falls in each cash-flow year: all of it in year
// Int(start) + 1 when both ends truncate to the same year, nothing when the
// end truncates to an earlier year than the start. Bookings go through
// BookAmount, so a year outside 1..60 ends the run naming `ireal`.
void SpreadCost(float start, float end, float cost, int32_t ireal,
                CashFlow& block1);

// What the report takes from the last realisation besides block1.nyear.
struct LastRealisation {
  float tcom = 0;       // commissioning time, years
  int32_t nmakeup = 0;  // wells of the last make-up batch
};

// Runs project.nreal realisations (none when it is 0 or less). Sets
// outcomes.irrmin to 10000 and irrmax to -10000 first; realisation k fills
// outcomes.irr(k), column k of outcomes.cfs (all 60 years, whatever nyear
// is) and moves irrmin and irrmax. The rate interval project.r1, r2 is
// widened in place by the solver and carried to the next realisation.
// block1 ends holding the last realisation's cash flow and year count.
// Returns the last realisation's commissioning time and make-up count
// ({0, 0} when there is none).
//
// Preconditions: the field comes from SizeWellField; outcomes holds at
// least nreal realisations. The run ends (ProgramEnd) when the solver stops
// it or a booking falls outside the record (see BookOperatingYears).
LastRealisation RunRealisations(Project& project, const WellField& field,
                                NormalSource& source, CashFlow& block1,
                                Outcomes& outcomes, Io& io);

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_REALISATION_H_
