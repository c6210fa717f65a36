/*
 * Turns a study's results into the flat PageData that the report page renders. PageDataOf fills
 * the header and well figures first. It then calls AddYears, adds the text report's histogram only
 * when a report exists, and adds rates, sensitivity and precision only when the analysis is
 * ranked. Decision figures, per-field rows and the inputs table follow, each only when the results
 * hold them. The small converters copy analysis figures into page types, turning optional
 * intervals into Interval values. The rate and NPV exceedance curves pool every run in
 * results.runs(), so a study over several fields gives one curve over all of them.
 */
#include "outputs/page/page_data.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "analysis/exceedance.h"
#include "model/drawn_quantities.h"
#include "outputs/page/page_cells.h"
#include "outputs/text/impossible_draws.h"
#include "outputs/text/number_text.h"
#include "outputs/text/precision_text.h"

namespace kestrune {

// The interval stays empty unless the figure has one, so a figure with too few realisations to
// bound it reaches the page without an interval.
QuantileData PageQuantile(const QuantileFigure& figure) {
  QuantileData data;
  data.value = figure.value;
  if (figure.interval) {
    data.interval = Interval{figure.interval->lower, figure.interval->upper};
  }
  return data;
}

// The page keeps P90, P50 and P10 in that order, so index 1 is the P50 (the tests read
// page.rates[1]).
ThreeQuantiles PageQuantiles(const RateFigures& rates) {
  return {PageQuantile(rates.p90), PageQuantile(rates.p50),
          PageQuantile(rates.p10)};
}

// Aggregate initialisation, so this relies on ShareData listing count, share, lower and upper in
// that order.
ShareData PageShare(const Proportion& p) {
  return {p.count, p.share, p.lower, p.upper};
}

namespace {

// Every field's rates in field order, minus infinity for a realisation
// without one.
std::vector<double> AllRates(const StudyResults& results) {
  std::vector<double> rates;
  for (const ProjectRun* run : results.runs()) {
    // Only the first end.completed rates of each run are taken. Runs are appended in runs() order,
    // so with three fields of 200 the vector holds 600 values.
    for (float r : run->outcomes.rates().first(
             static_cast<std::size_t>(run->end.completed))) {
      rates.push_back(r);
    }
  }
  return rates;
}

// The yearly cash flow, exact, with the report's figures beside it, and
// the schedule over the realisations.
void AddYears(const StudyResults& results, PageData& page) {
  const RunAnalysis& a = results.analysis();
  const ReportFigures* report = results.report();
  for (std::size_t i = 0; i < a.years.size(); ++i) {
    const YearStatistics& y = a.years[i];
    // The three report fields start empty and are filled below only from a report.
    YearData year{y.mean,       y.reported_mean, y.spread,
                  std::nullopt, std::nullopt,    std::nullopt};
    if (y.interval)
      year.interval = Interval{y.interval->lower, y.interval->upper};
    // A report listing fewer years than the analysis is never read past its end; the extra years
    // keep no report figures.
    if (report != nullptr && i < report->years.size()) {
      year.report_mean = report->years[i].mean;
      year.report_spread = report->years[i].spread;
    }
    page.years.push_back(year);
  }
  // The casts truncate, so a P50 of 6.0 becomes year 6. YearRange takes P50 first, then P90, then
  // P10.
  if (a.commissioning_year) {
    const RateFigures& c = *a.commissioning_year;
    page.commissioning = YearRange{static_cast<int32_t>(c.p50.value),
                                   static_cast<int32_t>(c.p90.value),
                                   static_cast<int32_t>(c.p10.value)};
  }
  // With no report, as in a study over several fields, last_realisation stays unset.
  if (report != nullptr) {
    page.last_realisation = {
        report->summary.commissioning_year, report->summary.first_makeup_year,
        report->summary.second_makeup_year, report->nmakeup};
  }
}

// The text report's histogram and its three interpolated rates.
void AddReportRates(const ReportFigures& figures, PageData& page) {
  page.class_width = figures.width;
  for (const ClassFigures& c : figures.classes) {
    // One page class per report class, in the report's order: midpoint, count, exceedance.
    page.rate_classes.push_back({c.mid, c.freq, c.exceedance});
  }
  page.report_rates = {figures.p90, figures.p50, figures.p10};
}

// One row per entry, in the order the analysis ranked them. The correlation is set only when it is
// defined, and the tenth groups only when the entry has tornado bars.
std::vector<SensitivityRow> SensitivityRows(const Sensitivity& sensitivity) {
  std::vector<SensitivityRow> rows;
  for (const SensitivityEntry& entry : sensitivity) {
    SensitivityRow row{entry.name, entry.high, std::nullopt, std::nullopt};
    if (entry.correlation.defined) row.correlation = entry.correlation.value;
    if (entry.tornado) {
      const TornadoBars& bars = *entry.tornado;
      row.groups = TenthGroups{
          static_cast<int64_t>(bars.low.count), PageQuantile(bars.low.p50),
          static_cast<int64_t>(bars.high.count), PageQuantile(bars.high.p50)};
    }
    rows.push_back(row);
  }
  return rows;
}

FigureData PageFigure(const FigureSummary& s) {
  FigureData f;
  f.counted = s.counted;
  f.finite = s.finite;
  f.mean = s.mean;
  // With nothing counted there is no distribution to take quantiles from, so quantiles stay at
  // their default.
  if (s.counted > 0) f.quantiles = PageQuantiles(s.quantiles);
  f.classes = {s.histogram.lower, s.histogram.width, s.histogram.counts,
               s.histogram.not_finite};
  f.sensitivity = SensitivityRows(s.sensitivity);
  return f;
}

DecisionData PageDecision(const DecisionFigures& d, const StudyResults& r) {
  DecisionData data;
  data.discount_rate = d.discount_rate;
  data.hurdle = d.hurdle;
  data.npv = PageFigure(d.npv);
  data.levelised_cost = PageFigure(d.levelised_cost);
  data.payback = PageFigure(d.payback);
  data.discounted_payback = PageFigure(d.discounted_payback);
  data.never_paid_back = PageShare(d.never_paid_back);
  data.never_discounted_paid_back = PageShare(d.never_discounted_paid_back);
  data.below_hurdle = PageShare(d.below_hurdle);
  data.npv_below_zero = PageShare(d.npv_below_zero);
  data.rate_shortfall = d.rate_shortfall;
  data.npv_shortfall = d.npv_shortfall;
  // Every field's NPVs (one run's, or each of a study's).
  std::vector<double> npv;
  // Every run's NPV log, concatenated in run order, so for a study the curve covers all fields and
  // not one.
  for (const ProjectRun* run : r.runs()) {
    npv.insert(npv.end(), run->log.npv.begin(), run->log.npv.end());
  }
  // At most kExceedancePoints steps, whatever the number of NPVs.
  for (const ExceedanceStep& step : ExceedanceCurve(npv, kExceedancePoints)) {
    data.npv_exceedance.push_back({step.value, step.at_or_above, step.above});
  }
  for (const CumulativeYear& year : d.cumulative) {
    data.cumulative.push_back({year.p10, year.p50, year.p90});
  }
  data.price_mean = r.project.price[1];
  return data;
}

PrecisionData PagePrecision(const StudyResults& results) {
  const RunAnalysis& a = results.analysis();
  PrecisionData data;
  data.sentence = PrecisionSentence(WordsOf(a.precision, a.realisations));
  // The intervals sentence is added only when a P50 half-width exists. Its count is the number of
  // runs, so it says whether the intervals are pooled over fields or hold for the one field.
  if (a.precision.p50_half_width) {
    // As every part of the page with intervals says it.
    data.sentence +=
        " " + IntervalsSentence(static_cast<int64_t>(results.runs().size()));
  }
  for (std::size_t i = 0; i < a.precision.trace.size(); ++i) {
    const RateFigures& point = a.precision.trace[i];
    // fields defaults to 0 and is set only when trace_fields has an entry for this checkpoint; a
    // run of one field leaves it 0.
    Checkpoint checkpoint{static_cast<int64_t>(point.count),
                          PageQuantiles(point), 0};
    if (i < a.precision.trace_fields.size()) {
      checkpoint.fields = static_cast<int64_t>(a.precision.trace_fields[i]);
    }
    data.trace.push_back(checkpoint);
  }
  return data;
}

std::optional<VarianceShare> PageSplit(
    const std::optional<VarianceSplit>& split) {
  // No split in, no split out.
  if (!split) return std::nullopt;
  return VarianceShare{split->share, split->ratio, split->design_effect};
}

FieldsData PageFields(const StudyResults& results) {
  // Dereferenced without a check: PageDataOf calls this only when results.several_fields() holds.
  const FieldsAnalysis& a = *results.fields_analysis;
  FieldsData data;
  for (const FieldRow& row : a.rows) {
    data.rows.push_back({row.field, row.seed, row.production_wells,
                         row.output_mw, row.brine, row.reinjection_wells,
                         row.realisations, PageQuantile(row.p50),
                         row.percentiles});
  }
  // The per-field count comes from the project, while the total realisations come from the
  // analysis.
  data.realisations_per_field = results.project.nreal;
  data.pooled_rates = RateExceedance(results);
  data.rate_split = PageSplit(a.rate_split);
  data.npv_split = PageSplit(a.npv_split);
  data.overlapping = a.overlapping;
  return data;
}

}  // namespace

std::vector<ExceedancePoint> RateExceedance(const StudyResults& results) {
  std::vector<ExceedancePoint> curve;
  for (const ExceedanceStep& step :
       ExceedanceCurve(AllRates(results), kExceedancePoints)) {
    curve.push_back({step.value, step.at_or_above, step.above});
  }
  return curve;
}

// Groups come out in enum order. Within a group, quantities keep ProjectQuantities() order, and
// each row's value is read at QuantityIndex(q).
InputsData InputsOf(const ProjectInputs& inputs) {
  InputsData data;
  data.title = inputs.title;
  const auto quantities = ProjectQuantities();
  for (int g = 0; g < kQuantityGroupCount; ++g) {
    const QuantityGroup group = static_cast<QuantityGroup>(g);
    InputGroup rows{GroupName(group), {}};
    for (const ProjectQuantity& q : quantities) {
      if (q.group != group) continue;
      InputRow row{q.name, q.meaning, q.unit,
                   ValueText(q, inputs.values[QuantityIndex(q)]), std::nullopt};
      for (const ChangeRecord& change : inputs.changes) {
        // Names are compared by content through string_view, not by pointer. The break keeps the
        // first matching change, so a quantity changed twice shows its value before the first
        // change.
        if (std::string_view(change.quantity->name) == q.name) {
          row.was = ValueText(q, change.before);
          break;
        }
      }
      rows.rows.push_back(std::move(row));
    }
    // A group with no quantities is left off the table.
    if (!rows.rows.empty()) data.groups.push_back(std::move(rows));
  }
  return data;
}

PageData PageDataOf(const StudyResults& results, const char* version) {
  const Project& project = results.project;
  const RunAnalysis& a = results.analysis();
  PageData page;
  page.project_file = results.project_path;
  page.seed = results.request.seed;
  // The project's count holds for a single run. For several fields it is replaced below by the
  // analysis total, e.g. 3 × 200 = 600.
  page.realisations = project.nreal;
  page.classes = project.nclass;
  page.version = version;
  if (results.several_fields()) {
    page.realisations = a.realisations;
    page.fields = PageFields(results);
  }

  const WellField& field = results.run().field;
  page.wells = {field.nprod, field.totmw, field.brine, field.ninj,
                field.totinj};
  page.deduct = project.deduct;
  AddYears(results, page);
  if (const ReportFigures* report = results.report()) {
    AddReportRates(*report, page);
  }
  page.no_rate = PageShare(a.no_rate);
  page.impossible_draws = ImpossibleDraws(a);
  // Rates, sensitivity and precision exist only once the realisations are ranked.
  if (a.ranked) {
    page.rates = PageQuantiles(a.rates);
    page.sensitivity = SensitivityRows(a.sensitivity);
    page.precision = PagePrecision(results);
  }
  if (a.decision) page.decision = PageDecision(*a.decision, results);
  if (results.inputs) page.inputs = InputsOf(*results.inputs);
  return page;
}

}  // namespace kestrune
