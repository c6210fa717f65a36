/*
 * Turns a study of several well fields into one analysis. The fields' logs and completed rates are
 * concatenated in field order, and each realisation is tagged with its field's well count and
 * output as two more sensitivity inputs. All of it goes to AnalyseSet with per-field sizes. Each
 * field also gets its own row with its P50 and percentile curve, and the variance of rates and NPV
 * is split between fields.
 */
#include "study/field_analysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/pooled.h"
#include "analysis/precision.h"

namespace kestrune {
namespace {

template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Every field's log, one after another in field order.
RealisationLog PoolLogs(const FieldStudy& study) {
  // The keep flags and the discount rate come from field 1 alone; front() needs at least one
  // field.
  const RealisationLog& first = study.fields.front().run.log;
  RealisationLog pooled;
  pooled.keep_schedule = first.keep_schedule;
  pooled.keep_quantities = first.keep_quantities;
  pooled.keep_drivers = first.keep_drivers;
  pooled.count_impossible = first.count_impossible;
  pooled.keep_deviates = first.keep_deviates;
  pooled.keep_metrics = first.keep_metrics;
  pooled.discount_rate = first.discount_rate;
  for (const FieldRun& f : study.fields) {
    const RealisationLog& log = f.run.log;
    // Concatenation keeps field order, the same order as the per-field sizes that AnalyseFields
    // pushes.
    Append(pooled.tcom, log.tcom);
    Append(pooled.nmakeup, log.nmakeup);
    Append(pooled.nyear, log.nyear);
    for (int q = 0; q < kQuantityCount; ++q) {
      Append(pooled.quantities[q], log.quantities[q]);
      // Impossible counts are totals, so they add rather than concatenate.
      pooled.impossible[q] += log.impossible[q];
    }
    for (int d = 0; d < kDriverCount; ++d) {
      Append(pooled.drivers[d], log.drivers[d]);
    }
    Append(pooled.deviates, log.deviates);
    Append(pooled.npv, log.npv);
    Append(pooled.levelised_cost, log.levelised_cost);
    Append(pooled.payback, log.payback);
    Append(pooled.discounted_payback, log.discounted_payback);
    Append(pooled.energy_mwh, log.energy_mwh);
  }
  return pooled;
}

FieldRow RowOf(const FieldRun& f) {
  const ProjectRun& run = f.run;
  FieldRow row;
  row.field = f.field;
  row.seed = f.seed;
  row.production_wells = run.field.nprod;
  row.output_mw = run.field.totmw;
  row.brine = run.field.brine;
  row.reinjection_wells = run.field.ninj;
  row.realisations = run.end.completed;
  row.no_rate = run.end.no_rate;
  // Only the completed realisations count; the rest of the outcome storage is ignored.
  std::span<const float> rates = run.outcomes.rates().first(run.end.completed);
  row.p50 = FigureRates(rates).p50;
  // SelectOrderStatistics reorders its input, so it works on a copy and the run's rates stay in
  // realisation order.
  std::vector<float> scratch(rates.begin(), rates.end());
  std::vector<std::size_t> ranks;
  for (int percent = 1; percent <= 99; ++percent) {
    ranks.push_back(QuantileRank(scratch.size(), percent));
  }
  SelectOrderStatistics(std::span<float>(scratch), ranks);
  for (int percent = 1; percent <= 99; ++percent) {
    // Ranks are 1-based, hence the minus one when reading each percentile from the partly ordered
    // copy.
    row.percentiles[percent - 1] = scratch[ranks[percent - 1] - 1];
  }
  return row;
}

}  // namespace

FieldsAnalysis AnalyseFields(const Project& project, const FieldStudy& study,
                             const AnalysisSettings& settings) {
  FieldsAnalysis a;
  a.spacing = study.spacing;
  a.overlapping = study.overlapping;
  const RealisationLog log = PoolLogs(study);
  std::vector<float> rates;
  RealisationSet set;
  set.log = &log;
  // The well field's own figures, the same for every realisation of a
  // field, as two more inputs of the sensitivity.
  std::vector<float> wells, output;
  for (const FieldRun& f : study.fields) {
    const ProjectRun& run = f.run;
    std::span<const float> field_rates =
        run.outcomes.rates().first(run.end.completed);
    rates.insert(rates.end(), field_rates.begin(), field_rates.end());
    set.tables.push_back(run.outcomes.table());
    set.sizes.push_back(static_cast<std::size_t>(run.end.completed));
    set.no_rate.push_back(run.end.no_rate);
    // Each field figure is repeated once per completed realisation so the extra inputs line up
    // with the pooled rates. For example, a field with 400 realisations and 7 production wells
    // adds 400 sevens.
    wells.insert(wells.end(), field_rates.size(),
                 static_cast<float>(run.field.nprod));
    output.insert(output.end(), field_rates.size(), run.field.totmw);
    a.rows.push_back(RowOf(f));
  }
  set.rates = rates;
  set.extra_inputs = {
      {"field_production_wells", "Well field: production wells", "more wells",
       wells, true},
      {"field_output", "Well field: output of its production wells",
       "more output", output, true}};
  a.pooled = AnalyseSet(project, set, settings);

  const std::vector<double> wide(rates.begin(), rates.end());
  // The rate split needs a ranked analysis; a single infinite or NaN rate leaves rate_split empty.
  if (a.pooled.ranked && std::all_of(wide.begin(), wide.end(), [](double r) {
        return std::isfinite(r);
      })) {
    a.rate_split = SplitVariance(wide, set.sizes);
  }
  // NPV is split only when metrics were kept, using the same per-field sizes.
  if (log.keep_metrics) a.npv_split = SplitVariance(log.npv, set.sizes);
  return a;
}

}  // namespace kestrune
