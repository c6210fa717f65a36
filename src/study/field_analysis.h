// The figures of a study over well fields: the pooled analysis of every
// field's realisations (equal weight per realisation, intervals over the
// fields as clusters), each field's own figures, and how much of the
// variation lies between the fields.
#ifndef KESTRUNE_STUDY_FIELD_ANALYSIS_H_
#define KESTRUNE_STUDY_FIELD_ANALYSIS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/clustered.h"
#include "analysis/run_analysis.h"
#include "study/field_study.h"

namespace kestrune {

// One field's row of the table.
struct FieldRow {
  int32_t field = 0;
  int32_t seed = 0;
  int32_t production_wells = 0;
  float output_mw = 0;
  float brine = 0;
  int32_t reinjection_wells = 0;
  int64_t realisations = 0;
  int64_t no_rate = 0;
  // The field's own P50 of the rate of return with its order-statistic
  // interval (within the field).
  QuantileFigure p50;
  // The field's own rates of return at the 1 %, 2 %, ..., 99 % levels
  // (QuantileRank), for its exceedance curve.
  std::array<double, 99> percentiles{};
};

struct FieldsAnalysis {
  RunAnalysis pooled;
  std::vector<FieldRow> rows;
  int64_t spacing = 0;               // G, generator steps every field may take
  std::vector<int32_t> overlapping;  // fields that took more than their room
  // The share of the variance between the fields, of the rate of return
  // and of NPV (none when it cannot be told: see SplitVariance).
  std::optional<VarianceSplit> rate_split;
  std::optional<VarianceSplit> npv_split;
};

// Precondition: every field's run completed (study.feasible()) with the
// schedule kept.
FieldsAnalysis AnalyseFields(const Project& project, const FieldStudy& study,
                             const AnalysisSettings& settings);

}  // namespace kestrune

#endif  // KESTRUNE_STUDY_FIELD_ANALYSIS_H_
