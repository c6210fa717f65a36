// One realisation's cash flow: it draws the duration and cost of every
// construction activity, lays the activities out on the time axis, spreads
// their costs over the cash-flow years, and adds the operating years, the
// penalty and the make-up wells. (The engine, run/engine.h, solves it for
// its rate of return and keeps both.)
#ifndef KESTRUNE_MODEL_REALISATION_H_
#define KESTRUNE_MODEL_REALISATION_H_

#include <array>
#include <cstdint>
#include <vector>

#include "economics/cash_flow.h"
#include "model/drawn_quantities.h"
#include "model/field_sizing.h"
#include "model/operating.h"
#include "project/project.h"
#include "sampling/deviates.h"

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
// With `tally`, records each activity's duration and cost.
ActivityDraws DrawActivities(const Project& project, const WellField& field,
                             NormalSource& source, DrawTally* tally = nullptr);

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

// The cash flow of realisation `ireal`: clears block1, draws the activities
// (DrawActivities), lays out their schedule, spreads their costs over the
// years in activity order, and books the operating years, the penalty and
// the make-up wells (BookOperatingYears, which sets block1.nyear). Returns
// the realisation's commissioning time and last make-up batch count.
// Ends the run (ProgramEnd) where SpreadCost and BookOperatingYears do.
// With `tally`, records every drawn quantity (see drawn_quantities.h).
// Precondition: the field is sized by field_sizing.h (its two steps, as a
// run takes them, or SizeWellField).
// With `electricity`, records each operating year's revenue and energy
// (see operating.h).
LastRealisation BuildCashFlow(const Project& project, const WellField& field,
                              NormalSource& source, int32_t ireal,
                              CashFlow& block1, DrawTally* tally = nullptr,
                              YearlyElectricity* electricity = nullptr);
// The same from deviates drawn beforehand, without a virtual call each.
LastRealisation BuildCashFlow(const Project& project, const WellField& field,
                              DeviateCursor& source, int32_t ireal,
                              CashFlow& block1, DrawTally* tally = nullptr,
                              YearlyElectricity* electricity = nullptr);

// Draws from `stream` every deviate that the next realisation takes, in
// the order BuildCashFlow takes them, and appends them to `deviates`: one
// per activity, the operating model's fixed count
// (OperatingDeviatesBeforeMakeUp), then one per make-up well, sizing both
// batches with SizeMakeUpBatch itself so the count is the model's own.
// Returns true when BuildCashFlow, given exactly these deviates, takes all
// of them. Returns false when the realisation certainly ends the run before
// its make-up wells are complete (a life that books beyond year 60, or a
// make-up batch beyond 10000 wells): `deviates` then holds at least every
// deviate it takes before it ends the run, and no later realisation can
// follow it.
bool DrawRealisationDeviates(const Project& project, const WellField& field,
                             NormalSource& stream,
                             std::vector<float>& deviates);

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_REALISATION_H_
