/*
 * Drives one project run. It sizes and records the wells from the seed's stream, then runs the
 * realisations between the begin and end events. It computes and writes the report's figures only
 * when the run stayed feasible and no realisation lacked a rate.
 */
#include "run/run_project.h"

#include <utility>

#include "results/report.h"
#include "sampling/deviates.h"

namespace kestrune {

ProjectRun RunProject(const Project& project, int32_t seed, Outcomes outcomes,
                      RecordOutput& records, RunEvents& events,
                      const RunSettings& settings, Keep keep) {
  ProjectRun run(std::move(outcomes));
  DeviateStream stream(StateWordOfSeed(seed));

  WriteReportHeading(records);
  run.field = SizeProductionWells(project, stream);
  WriteProductionWells(run.field, records);
  SizeReinjectionWells(project, stream, run.field);
  WriteReinjectionWells(run.field, records);

  run.log.keep_schedule = keep.schedule;
  run.log.keep_quantities = keep.quantities;
  run.log.keep_drivers = keep.drivers;
  run.log.count_impossible = keep.impossible;
  run.log.keep_deviates = keep.deviates;
  run.log.keep_metrics = keep.metrics_at.has_value();
  run.log.discount_rate = keep.metrics_at.value_or(0.0);
  // The engine gets a null log unless some Keep choice asked for something.
  RealisationLog* log = run.log.any() ? &run.log : nullptr;
  events.RealisationsBegin();
  run.end = RunRealisations(project, run.field, stream, run.outcomes, events,
                            settings, log);
  events.RealisationsEnd();
  // Read after the realisations, so the count covers field sizing and every realisation's draws.
  run.generator_steps = stream.generator_steps();
  if (!run.end.feasible || run.end.no_rate > 0) return run;

  run.figures =
      ComputeReportFigures(project, run.outcomes.table(), run.end.nyear,
                           run.end.last.tcom, run.end.last.nmakeup);
  WriteResults(*run.figures, records);
  return run;
}

}  // namespace kestrune
