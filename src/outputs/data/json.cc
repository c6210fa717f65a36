/*
 * Turns a run's or a comparison's results into a JSON tree, which JsonDocument then writes as
 * text. RunJson builds the run object from small helpers, each making one subtree from one part of
 * the analysis. ComparisonJsonText nests a full RunJson for each alternative, then adds each later
 * alternative's differences against the first. Single-precision results pass through Number and
 * figures formed in double pass through Real, so a non-finite value becomes null. The tree is
 * ordered_json, so keys are written in the order they are assigned. Parts the results may lack
 * appear only when present: report figures, ranked rates, decision metrics and several well
 * fields.
 */
#include "outputs/data/json.h"

#include <cmath>

#include "model/drawn_quantities.h"
#include "outputs/data/json_tree.h"
#include "outputs/text/comparison_text.h"
#include "project/project_describe.h"

namespace kestrune {
namespace {

Json RateJson(const StudyResults& r) {
  const RunAnalysis& a = r.analysis();
  Json j;
  j["quantile"] =
      "sample quantiles: the k-th smallest rate of return of n, k = ceil(n "
      "p), p = 0.1 (P90), 0.5 (P50), 0.9 (P10); 95 % intervals from order "
      "statistics; a realisation without a rate counts as below any rate";
  // The P90, P50 and P10 objects are copied in as keys of this object itself, not nested, giving
  // {"quantile", "p90", "p50", "p10", "report", "without_rate"}. `single` is true because rates of
  // return are single-precision results.
  if (a.ranked) {
    Json three = ThreeJson(a.rates, true);
    for (auto& [key, value] : three.items()) j[key] = value;
  }
  // report() gives a pointer that is null when the run kept no report figures; the "report" key is
  // then left out.
  if (const ReportFigures* report = r.report()) {
    const ReportFigures& f = *report;
    j["report"] = {{"p90", Number(f.p90)},
                   {"p50", Number(f.p50)},
                   {"p10", Number(f.p10)},
                   {"note",
                    "as interpolated in the report's classes: each class's "
                    "midpoint against the share of rates above its upper "
                    "bound, which puts these figures about half a class "
                    "below the sample quantiles"}};
  }
  j["without_rate"] = ProportionJson(a.no_rate);
  return j;
}

Json YearsJson(const StudyResults& r) {
  const std::vector<YearStatistics>& years = r.analysis().years;
  const ReportFigures* report = r.report();
  Json list = Json::array();
  for (std::size_t i = 0; i < years.size(); ++i) {
    const YearStatistics& y = years[i];
    // Years are numbered from 1. "mean" takes the reported mean and "mean_before_deduction" takes
    // the plain mean, so the two keys name the fields the other way round from how they read.
    Json j = {{"year", i + 1},
              {"mean", Real(y.reported_mean)},
              {"mean_before_deduction", Real(y.mean)},
              {"spread", Real(y.spread)},
              {"skewness", Real(y.skewness)}};
    if (y.interval) {
      j["interval"] = {{"lower", Real(y.interval->lower)},
                       {"upper", Real(y.interval->upper)},
                       {"standard_error", Real(y.interval->standard_error)}};
    } else {
      // The key is always present and is null when there is no interval, so a script can test it
      // without first checking that it exists.
      j["interval"] = nullptr;
    }
    // Report figures are added only for the years the report covers, so years past the end of
    // report->years have no "report" key.
    if (report != nullptr && i < report->years.size()) {
      const YearFigures& f = report->years[i];
      j["report"] = {{"mean", Number(f.mean)},
                     {"mean_before_deduction", Number(f.unreduced_mean)},
                     {"spread", Number(f.spread)}};
    }
    list.push_back(j);
  }
  return list;
}

Json GroupJson(const TornadoGroup& group, bool single) {
  return {{"count", group.count},
          {"bound", Number(group.bound)},
          {"p50", QuantileJson(group.p50, single)}};
}

Json SensitivityJson(const Sensitivity& sensitivity, bool single) {
  Json list = Json::array();
  for (const SensitivityEntry& entry : sensitivity) {
    Json j = {{"driver", entry.key},
              {"name", entry.name},
              {"high_draws", entry.high}};
    // Written as null when the correlation is not defined, for example when the ranks have no
    // spread; the key is always present.
    j["rank_correlation"] =
        entry.correlation.defined ? Real(entry.correlation.value) : nullptr;
    // The tornado object appears only for entries that have one. Its swing comes from the
    // tornado's own method, not from the two groups written here.
    if (entry.tornado) {
      j["tornado"] = {{"lowest_tenth", GroupJson(entry.tornado->low, single)},
                      {"highest_tenth", GroupJson(entry.tornado->high, single)},
                      {"swing", Real(entry.tornado->swing())}};
    }
    list.push_back(j);
  }
  return list;
}

Json PrecisionJson(const Precision& p) {
  Json j;
  j["wanted_half_width"] = Real(p.wanted_half_width);
  // The solver's accuracy, a single-precision value.
  j["resolution"] = Number(static_cast<float>(p.resolution));
  j["p50_half_width"] = p.p50_half_width ? Real(*p.p50_half_width) : nullptr;
  j["realisations_needed_estimate"] =
      p.realisations_needed ? Real(*p.realisations_needed) : nullptr;
  // The field estimate has meaning only across several fields; with one field the key is left out,
  // not written as null.
  if (p.fields > 1) {
    j["fields_needed_estimate"] =
        p.fields_needed ? Real(*p.fields_needed) : nullptr;
  }
  j["beyond_resolution"] = p.beyond_resolution;
  // For example, fields = 4 gives "the 4 well fields drawn: every interval treats them as
  // independent clusters of realisations".
  j["conditional_on"] =
      p.fields > 1
          ? "the " + std::to_string(p.fields) +
                " well fields drawn: every interval treats them as "
                "independent clusters of realisations"
          : std::string(
                "the one well field this run drew; the intervals do not "
                "include the variation between well fields (see --fields)");
  Json trace = Json::array();
  // Each running quantile is narrowed to float so the trace matches the single-precision rates.
  // The bounds are left out when the point has no interval.
  auto running = [](const QuantileFigure& figure) {
    Json q = {{"value", Number(static_cast<float>(figure.value))}};
    if (figure.interval) {
      q["lower"] = Number(static_cast<float>(figure.interval->lower));
      q["upper"] = Number(static_cast<float>(figure.interval->upper));
    }
    return q;
  };
  for (std::size_t i = 0; i < p.trace.size(); ++i) {
    const RateFigures& point = p.trace[i];
    Json at = {{"realisations", point.count},
               {"p90", running(point.p90)},
               {"p50", running(point.p50)},
               {"p10", running(point.p10)}};
    // trace_fields may be shorter than trace, so a point without a field count simply has no
    // "fields" key.
    if (i < p.trace_fields.size()) at["fields"] = p.trace_fields[i];
    trace.push_back(at);
  }
  j["convergence"] = trace;
  return j;
}

Json ImpossibleJson(const RunAnalysis& a) {
  Json list = Json::array();
  // Every quantity gets an entry, even when no draw fell outside its range, so the list always has
  // kQuantityCount entries in quantity order.
  for (int q = 0; q < kQuantityCount; ++q) {
    const QuantityInfo& info = Describe(q);
    list.push_back({{"quantity", info.key},
                    {"name", info.name},
                    {"lowest", Number(info.lowest)},
                    {"highest", Number(info.highest)},
                    {"realisations", a.impossible[q]}});
  }
  return list;
}

Json ScheduleJson(const StudyResults& r) {
  // Left null by default: if there is neither a report nor a commissioning year, "schedule" is
  // written as null, not as {}. The first assignment through operator[] turns it into an object.
  Json j;
  if (const ReportFigures* report = r.report()) {
    const ReportFigures& f = *report;
    j["last_realisation"] = {
        {"commissioning_year", f.summary.commissioning_year},
        {"make_up_years",
         {f.summary.first_makeup_year, f.summary.second_makeup_year}},
        {"make_up_wells", f.nmakeup}};
  }
  if (r.analysis().commissioning_year) {
    // Commissioning years are figures in double, so single is false. The make-up offsets that
    // follow are written as the fixed pair [7, 15].
    j["commissioning_year"] =
        ThreeJson(*r.analysis().commissioning_year, false);
    j["make_up_years_after_commissioning_year"] = {7, 15};
  }
  return j;
}

// A figure of the decision: a payback that never comes is "never".
Json FigureValue(double value) {
  // An exact comparison with the sentinel kNever. Every other value, including non-finite ones,
  // goes to Real.
  if (value == kNever) return "never";
  return Real(value);
}

// The same layout as QuantileJson, but every value and bound goes through FigureValue, so a
// quantile that falls on a payback that never comes is written as "never".
Json FigureQuantileJson(const QuantileFigure& figure) {
  Json j = {{"value", FigureValue(figure.value)}, {"rank", figure.rank}};
  if (figure.interval) {
    const QuantileInterval& i = *figure.interval;
    j["interval"] = {
        {"lower", FigureValue(i.lower)},      {"upper", FigureValue(i.upper)},
        {"lower_rank", i.ranks.lower},        {"upper_rank", i.ranks.upper},
        {"coverage", Real(i.ranks.coverage)}, {"exact", i.ranks.exact}};
  } else {
    j["interval"] = nullptr;
  }
  return j;
}

Json SummaryJson(const FigureSummary& s) {
  Json j = {{"realisations", s.counted},
            {"finite", s.finite},
            {"mean_of_finite", s.finite > 0 ? Real(s.mean) : nullptr}};
  // With no realisations counted there are no order statistics to take, so the three quantile keys
  // are left out entirely.
  if (s.counted > 0) {
    j["p90"] = FigureQuantileJson(s.quantiles.p90);
    j["p50"] = FigureQuantileJson(s.quantiles.p50);
    j["p10"] = FigureQuantileJson(s.quantiles.p10);
  }
  j["histogram"] = {{"lower", Real(s.histogram.lower)},
                    {"width", Real(s.histogram.width)},
                    {"counts", s.histogram.counts},
                    {"not_finite", s.histogram.not_finite}};
  if (!s.sensitivity.empty()) {
    // Decision figures are doubles, so single is false here, unlike the rate sensitivity in
    // RunJson.
    j["sensitivity"] = SensitivityJson(s.sensitivity, false);
  }
  return j;
}

Json MetricsJson(const DecisionFigures& d) {
  Json j;
  j["money"] =
      "nominal: the flows are in money of the day (the price and the O&M "
      "cost escalate), so NPV at a nominal discount rate and the levelised "
      "cost so formed are nominal figures";
  j["discount_rate"] = Real(d.discount_rate);
  j["hurdle"] = Real(d.hurdle);
  j["definitions"] = {
      {"npv",
       "net cash flow of years 1 to the realisation's own year count, year i "
       "divided by (1 + discount rate)^(i - 1), as the rate of return is "
       "solved"},
      {"levelised_cost",
       "present value of every flow that is not electricity revenue, as a "
       "positive cost, over the present value of the energy sold, both at "
       "the discount rate; USD per kWh"},
      {"payback",
       "years from the start to the first point from which the cumulative "
       "net cash flow stays at or above 0 to the realisation's last year, "
       "linear within a year; never when it ends below 0"},
      {"discounted_payback", "the payback of the discounted flows"},
      {"quantiles",
       "P90, P50, P10 are the values exceeded with 90 %, 50 % and 10 % "
       "probability (sample quantiles, 95 % intervals from order "
       "statistics)"},
      {"expected_shortfall",
       "the mean of the worst tenth of the realisations (the ceil(n / 10) "
       "lowest)"}};
  j["npv_musd"] = SummaryJson(d.npv);
  j["levelised_cost_usd_per_kwh"] = SummaryJson(d.levelised_cost);
  j["payback_years"] = SummaryJson(d.payback);
  // This adds a key to the object SummaryJson returned, so "never" comes after "histogram" and
  // "sensitivity".
  j["payback_years"]["never"] = ProportionJson(d.never_paid_back);
  j["discounted_payback_years"] = SummaryJson(d.discounted_payback);
  j["discounted_payback_years"]["never"] =
      ProportionJson(d.never_discounted_paid_back);
  j["rate_below_hurdle"] = ProportionJson(d.below_hurdle);
  j["npv_below_zero"] = ProportionJson(d.npv_below_zero);
  // The rate shortfall is a rate of return, so it is narrowed to float. It is null when absent,
  // which the missing value implies happens when no shortfall rate could be formed.
  j["expected_shortfall"] = {
      {"rate_of_return", d.rate_shortfall
                             ? Number(static_cast<float>(*d.rate_shortfall))
                             : nullptr},
      {"npv_musd", Real(d.npv_shortfall)}};
  j["mean_energy_mwh"] = Real(d.mean_energy_mwh);
  Json fan = Json::array();
  // The fan has one entry per year, numbered from 1, giving the P10, P50 and P90 of the cumulative
  // net cash flow.
  for (size_t i = 0; i < d.cumulative.size(); ++i) {
    const CumulativeYear& c = d.cumulative[i];
    fan.push_back({{"year", i + 1},
                   {"p10", Real(c.p10)},
                   {"p50", Real(c.p50)},
                   {"p90", Real(c.p90)}});
  }
  j["cumulative_cash_flow_musd"] = fan;
  return j;
}

Json HistogramJson(const ReportFigures& figures, const Outcomes& outcomes) {
  Json classes = Json::array();
  for (const ClassFigures& c : figures.classes) {
    classes.push_back({
        {"mid", Number(c.mid)},
        {"count", c.freq},
        {"exceedance", Number(c.exceedance)},
    });
  }
  // Class width and class figures come from the report, while the lowest and highest rates come
  // from the run's outcomes.
  return {
      {"width", Number(figures.width)},
      {"lowest_rate", Number(outcomes.irrmin)},
      {"highest_rate", Number(outcomes.irrmax)},
      {"classes", classes},
  };
}

Json SplitJson(const std::optional<VarianceSplit>& split) {
  // An absent split is null, so the keys "rate_of_return_variance" and "npv_variance" are always
  // present in FieldsJson.
  if (!split) return nullptr;
  return {{"share_between_fields", Real(split->share)},
          {"ratio_of_sums_of_squares", Real(split->ratio)},
          {"design_effect", Real(split->design_effect)}};
}

// The well fields of a study: each field's seed, field and own P50, and
// how the variation splits between the fields.
Json FieldsJson(const FieldsAnalysis& f, int32_t per_field) {
  Json rows = Json::array();
  for (const FieldRow& row : f.rows) {
    rows.push_back({{"field", row.field},
                    {"seed", row.seed},
                    {"production_wells", row.production_wells},
                    {"production_mw", Number(row.output_mw)},
                    {"brine_t_per_h", Number(row.brine)},
                    {"reinjection_wells", row.reinjection_wells},
                    {"realisations", row.realisations},
                    {"without_rate", row.no_rate},
                    {"p50", QuantileJson(row.p50, true)}});
  }
  // "count" is the number of rows. `per_field` is whatever the caller passes: RunJson gives
  // project.nreal.
  return {{"count", f.rows.size()},
          {"realisations_per_field", per_field},
          {"seed_rule",
           "field 1 has the run's seed; field k's stream starts (k - 1) J + "
           "o_k positions after field 1's on the generator's cycle, J = "
           "floor((2^30 - 1) / K), o_k drawn from the run's seed among the "
           "first max(1, floor(J / 4)) offsets that tie field k to no "
           "earlier field by a poor multiplier (a shortest lattice vector "
           "below 100, at lags up to 256 steps)"},
          {"spacing_generator_steps", f.spacing},
          {"overlapping_fields", f.overlapping},
          {"rate_of_return_variance", SplitJson(f.rate_split)},
          {"npv_variance", SplitJson(f.npv_split)},
          {"fields", rows}};
}

// The inputs as `kestrune describe --json` gives them, and the changes
// the command line made, each value as the file would hold it.
Json InputsJson(const ProjectInputs& inputs) {
  // The describe output is parsed back into a tree so that values keep the form the file would
  // hold. operator[] reads the title, which is then erased, so it moves to the top level while the
  // remaining keys become "quantities".
  Json j = Json::parse(DescribeJson(inputs.title, inputs.values));
  Json title = j["title"];
  j.erase("title");
  Json changes = Json::array();
  // Each change records the quantity's name and its value before and after the command line, both
  // formatted by ValueText for that quantity.
  for (const ChangeRecord& change : inputs.changes) {
    changes.push_back({{"name", change.quantity->name},
                       {"before", ValueText(*change.quantity, change.before)},
                       {"after", ValueText(*change.quantity, change.after)}});
  }
  return {{"title", title}, {"quantities", j}, {"changes", changes}};
}

Json RunJson(const StudyResults& results, const char* version) {
  const Project& project = results.project;
  const ProjectRun& run = results.run();
  const RunAnalysis& analysis = results.analysis();
  Json root;
  root["program"] = "kestrune";
  root["version"] = version;
  root["seed"] = results.request.seed;
  root["project"] = results.project_path;
  root["realisations"] = project.nreal;
  root["classes"] = project.nclass;
  root["keep_going"] = results.request.keep_going;
  if (results.inputs) root["inputs"] = InputsJson(*results.inputs);

  // A study of several well fields writes "fields" with one row per field. Otherwise the single
  // field drawn is written under "well_field", so exactly one of the two keys appears.
  if (results.several_fields()) {
    root["fields"] = FieldsJson(*results.fields_analysis, project.nreal);
  } else {
    const WellField& field = run.field;
    root["well_field"] = {
        {"production_wells", field.nprod},
        {"production_mw", Number(field.totmw)},
        {"brine_t_per_h", Number(field.brine)},
        {"reinjection_wells", field.ninj},
        {"reinjection_t_per_h", Number(field.totinj)},
    };
  }
  root["deduct"] = Number(project.deduct);
  root["rate_of_return"] = RateJson(results);
  root["cash_flow_musd"] = YearsJson(results);
  root["schedule"] = ScheduleJson(results);
  if (const ReportFigures* report = results.report()) {
    root["histogram"] = HistogramJson(*report, run.outcomes);
  }
  // Sensitivity and precision both depend on ranked rates. Sensitivity also needs at least one
  // entry, so an empty list is left out instead of written as [].
  if (analysis.ranked && !analysis.sensitivity.empty()) {
    root["sensitivity"] = SensitivityJson(analysis.sensitivity, true);
  }
  if (analysis.ranked) root["precision"] = PrecisionJson(analysis.precision);
  if (analysis.decision) root["metrics"] = MetricsJson(*analysis.decision);
  root["impossible_draws"] = ImpossibleJson(analysis);
  return root;
}

Json MeanIntervalJson(const std::optional<MeanInterval>& i) {
  if (!i) return nullptr;
  return {{"lower", Real(i->lower)},
          {"upper", Real(i->upper)},
          {"standard_error", Real(i->standard_error)},
          {"factor", Real(i->factor)}};
}

Json DifferenceJson(const Difference& d, bool over_fields) {
  Json j;
  // The paired branch returns early with its own key set. The unpaired keys below are never mixed
  // with it.
  if (d.paired) {
    j["method"] =
        over_fields
            ? "paired: B - A of each realisation; the mean's interval and "
              "the quantiles' treat the well fields as independent clusters"
            : "paired: B - A of each realisation; Student's t interval of "
              "the mean, order-statistic intervals of the quantiles, an "
              "exact interval of the share in which B does better";
    j["realisations"] = d.counted;
    j["mean"] = Real(d.mean);
    j["mean_interval"] = MeanIntervalJson(d.mean_interval);
    Json three = ThreeJson(d.quantiles, false);
    for (auto& [key, value] : three.items()) j[key] = value;
    // Json(nullptr) gives both arms of the conditional the same type.
    j["better"] = d.better ? ProportionJson(*d.better) : Json(nullptr);
    return j;
  }
  j["method"] =
      over_fields
          ? "independent samples: the P50s' 95 % half-widths combined as "
            "sqrt(hA^2 + hB^2); the means' difference with the two "
            "standard errors between well fields combined"
          : "independent samples: the P50s' 95 % half-widths combined as "
            "sqrt(hA^2 + hB^2); Welch's interval of the means' difference";
  // Without a paired sample only the P50s' difference and its combined half-width are written,
  // with no quantiles and no "better" share.
  j["p50_difference"] =
      d.p50_difference ? Real(*d.p50_difference) : Json(nullptr);
  j["p50_half_width"] =
      d.p50_half_width ? Real(*d.p50_half_width) : Json(nullptr);
  j["mean"] = Real(d.mean);
  j["mean_interval"] = MeanIntervalJson(d.mean_interval);
  return j;
}

Json DifferingJson(const std::vector<ChangeRecord>& differing) {
  Json list = Json::array();
  for (const ChangeRecord& d : differing) {
    // The change's before value is written as "first" and its after value as "value", together
    // with the quantity's unit.
    list.push_back({{"name", d.quantity->name},
                    {"unit", d.quantity->unit},
                    {"first", ValueText(*d.quantity, d.before)},
                    {"value", ValueText(*d.quantity, d.after)}});
  }
  return list;
}

}  // namespace

std::string JsonText(const StudyResults& results, const char* version) {
  // The tree is built in full and then written. JsonDocument adds the indentation and the final
  // line feed.
  return JsonDocument(RunJson(results, version));
}

std::string ComparisonJsonText(const ComparisonResults& r,
                               const char* version) {
  Json root;
  root["program"] = "kestrune";
  root["version"] = version;
  root["seed"] = r.request.seed;
  // The request's own field count is written here, and it also decides over_fields below, so every
  // comparison's method text agrees with it.
  root["fields"] = r.request.fields;
  root["discount_rate"] = Real(r.request.discount);
  root["hurdle"] = Real(r.request.hurdle_rate());
  root["keep_going"] = r.request.keep_going;
  Json alternatives = Json::array();
  for (const ComparedAlternative& a : r.alternatives) {
    alternatives.push_back({{"name", a.name},
                            {"differing_inputs", DifferingJson(a.differing)},
                            {"run", RunJson(a.results, version)}});
  }
  root["alternatives"] = alternatives;
  Json comparisons = Json::array();
  // With more than one field, each difference's method text describes intervals that treat the
  // fields as clusters.
  const bool over_fields = r.request.fields > 1;
  for (std::size_t i = 0; i < r.comparisons.size(); ++i) {
    const AlternativeComparison& c = r.comparisons[i];
    // comparisons[i] belongs to alternatives[i + 1] and is always set against the first
    // alternative. For example, three alternatives A, B and C give two comparisons: B against A
    // and C against A. So alternatives must hold one more entry than comparisons.
    Json j = {{"alternative", r.alternatives[i + 1].name},
              {"against", r.alternatives.front().name},
              {"paired", c.pairing.paired},
              {"pairing", PairingWords(c.pairing)},
              {"rate_of_return", DifferenceJson(c.rate, over_fields)}};
    // The NPV difference is written as null when the comparison has none, while rate_of_return is
    // always present.
    j["npv_musd"] = c.npv ? DifferenceJson(*c.npv, over_fields) : nullptr;
    comparisons.push_back(j);
  }
  root["comparisons"] = comparisons;
  return JsonDocument(root);
}

}  // namespace kestrune
