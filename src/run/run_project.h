// One run of one project, the same for every caller: the dialogue, the
// scripted run, the fuzz targets and the solver audit all make their runs
// here, and differ only in where the report's records go, who hears the
// run's events and what they keep.
//
// A run, in this order: the report heading; production drilling, then the
// production wells' record; reinjection drilling, then the reinjection
// wells' record (so a field too big for the model after its production
// wells still shows them); the realisations (see engine.h); and, when every
// realisation has a rate of return, the report's figures, computed once and
// written. (A run that keeps going past realisations without a rate writes
// no figures: the report's histogram needs every rate.) The stream is the
// seed's (StateWordOfSeed): the field takes the first deviates, the
// realisations the rest in order.
#ifndef KESTRUNE_RUN_RUN_PROJECT_H_
#define KESTRUNE_RUN_RUN_PROJECT_H_

#include <cstdint>
#include <optional>

#include "model/field_sizing.h"
#include "project/project.h"
#include "results/statistics.h"
#include "run/engine.h"
#include "run/outcomes.h"
#include "textio/record_output.h"

namespace kestrune {

// What a run keeps of each realisation beside its rate and cash flow, for
// the analysis and the data outputs (see RealisationLog).
struct Keep {
  bool schedule = false;    // commissioning time, make-up batch, year count
  bool quantities = false;  // the drawn quantities
  bool drivers = false;     // the drivers' deviates
  bool impossible = false;  // counts of impossible draws
  // The decision figures of each realisation at this discount rate.
  std::optional<double> metrics_at;
  bool deviates = false;  // the deviates each realisation took
};

// Everything a run leaves to its caller.
struct ProjectRun {
  explicit ProjectRun(Outcomes kept) : outcomes(std::move(kept)) {}

  Outcomes outcomes;  // rates and cash flows of the realisations kept
  WellField field;
  RunEnd end;  // how the realisations ended
  // The generator steps the run's stream took, table seeding included
  // (DeviateStream::generator_steps).
  int64_t generator_steps = 0;
  RealisationLog log;  // what Keep asked for
  // The report's figures, for a run whose every realisation has a rate of
  // return; absent when one had none (end.feasible is false, or
  // end.no_rate is above 0 in a run that kept going).
  std::optional<ReportFigures> figures;
};

// Runs `project` from `seed`, with storage `outcomes` obtained beforehand
// for project.nreal realisations (the dialogue obtains it before it asks
// for the report file). Writes the report's records to `records`, tells
// `events` what the realisations meet, and returns the run. Ends by
// throwing ProgramEnd where a write is refused or the model cannot hold the
// project (after the records written so far), and wherever `events` throws.
// Precondition: project.nreal >= 1 and 1 <= project.nclass <= 50, as the
// project reader ensures.
ProjectRun RunProject(const Project& project, int32_t seed, Outcomes outcomes,
                      RecordOutput& records, RunEvents& events,
                      const RunSettings& settings, Keep keep = {});

}  // namespace kestrune

#endif  // KESTRUNE_RUN_RUN_PROJECT_H_
