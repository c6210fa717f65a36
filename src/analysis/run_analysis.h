// Everything the scripted run says of a run beyond the text report,
// computed once from what the run kept; the data outputs, the page and the
// lines on standard output read this value and compute nothing of their own.
//
// Headline figures: the P90, P50 and P10 of the rate of return are sample
// quantiles (the k-th smallest rate, k = ceil(n p)) with 95 % intervals
// from order statistics. The report's own P90, P50 and P10 are interpolated
// in its histogram between class midpoints and the share of rates above
// each class's upper bound, which puts them about half a class below the
// sample quantiles; they stay in the report. A realisation without a rate of
// return (a run that kept going) counts as below any rate.
//
// Every interval here describes the Monte Carlo error of this run's
// realisations for the one well field the run drew: it does not include the
// variation between well fields.
#ifndef KESTRUNE_ANALYSIS_RUN_ANALYSIS_H_
#define KESTRUNE_ANALYSIS_RUN_ANALYSIS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/decision.h"
#include "analysis/precision.h"
#include "analysis/proportion.h"
#include "analysis/sensitivity.h"
#include "analysis/yearly.h"
#include "model/drawn_quantities.h"
#include "project/project.h"
#include "run/run_project.h"

namespace kestrune {

struct Precision {
  double wanted_half_width = kDefaultPrecision;  // asked of P50
  // The rates' own resolution: each lies within the solver's accuracy
  // (`acc`) of its exact rate of return, so no figure of them is known
  // closer than that, however many realisations there are. 0 for an
  // accuracy of 0 or less (the bisection's 40 halvings then decide).
  double resolution = 0;
  // Half the width of P50's interval, never below the resolution; none
  // without an interval.
  std::optional<double> p50_half_width;
  // Realisations that would bring P50's half-width to the wanted one (an
  // estimate by the 1/sqrt(n) law); none without an interval, or when the
  // wanted half-width is below the resolution (`beyond_resolution`). Over
  // several fields: the fields that would (`fields_needed`).
  std::optional<double> realisations_needed;
  std::optional<double> fields_needed;
  bool beyond_resolution = false;
  // The running figures after 100, 200, 500, ... realisations; over
  // several fields, after 2, 5, 10, 20, ... fields (`count` then counts
  // realisations, `fields` fields).
  std::vector<RateFigures> trace;
  std::vector<std::size_t> trace_fields;
  std::size_t fields = 1;  // the well fields the figures hold
};

struct RunAnalysis {
  int64_t realisations = 0;
  // Realisations without a rate of return, and their share.
  Proportion no_rate;
  // False when a rate or a driver is not a number (a cash flow that is
  // not a number): there is no order to rank, and no rates, precision or
  // sensitivity below.
  bool ranked = true;
  RateFigures rates;  // the headline P90, P50, P10
  Precision precision;
  // The longest year count of a realisation, and the figures of years
  // 1..longest_year, exactly (when the run kept its schedule).
  int32_t longest_year = 0;
  std::vector<YearStatistics> years;
  // What drives the rate of return (when the run kept its drivers).
  Sensitivity sensitivity;
  // The commissioning year as the report counts it (INT(tcom) + 2) over
  // the realisations: its P90, P50 and P10 (when the run kept its
  // schedule). The make-up years follow it by 7 and 15 years.
  std::optional<RateFigures> commissioning_year;
  // Realisations that drew an impossible value of each quantity.
  std::array<int64_t, kQuantityCount> impossible{};
  // The decision figures (when the run kept them).
  std::optional<DecisionFigures> decision;
};

struct AnalysisSettings {
  double wanted_half_width = kDefaultPrecision;
  double hurdle = 0.1;  // the rate of return to compare with
};

// The realisations an analysis reads: one run's, or those of several well
// fields pooled in field order (see pooled.h).
struct RealisationSet {
  const RealisationLog* log = nullptr;   // every realisation, in order
  std::span<const float> rates;          // likewise
  std::vector<RealisationTable> tables;  // the cash flows, one per field
  std::vector<std::size_t> sizes;        // realisations of each field
  std::vector<int64_t> no_rate;          // of each field
  // Inputs beside the log's drivers, for the sensitivity (the well field's
  // own figures in a run over several fields).
  std::vector<SensitivityInput> extra_inputs;
};

// The figures of a set; over several fields, every interval treats the
// fields as independent clusters (pooled.h), the precision's estimate is
// of fields rather than realisations, and its trace runs over fields.
RunAnalysis AnalyseSet(const Project& project, const RealisationSet& set,
                       const AnalysisSettings& settings);

// The figures of one run: AnalyseSet of its realisations.
RunAnalysis AnalyseRun(const Project& project, const ProjectRun& run,
                       const AnalysisSettings& settings);

// Half the distance between the ends of a figure's interval; none without
// an interval.
std::optional<double> HalfWidth(const QuantileFigure& figure);

}  // namespace kestrune

#endif  // KESTRUNE_ANALYSIS_RUN_ANALYSIS_H_
