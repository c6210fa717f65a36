/*
 * Turns a comparison's results into the plain ComparisonPageData that the page reads. Each
 * alternative's column comes from its own analysis and its own runs; the well counts and outputs
 * are folded into least and most over the runs. Comparison i is paired with alternative i + 1,
 * because the first alternative is the reference. Histograms of the per-realisation differences
 * are built only for paired comparisons, and every changed input of each later alternative becomes
 * one row with the first's value and its own.
 */
#include "outputs/page/comparison_page_data.h"

#include <algorithm>

#include "analysis/decision.h"
#include "outputs/page/page_data.h"
#include "outputs/text/comparison_text.h"

namespace kestrune {
namespace {

AlternativeDecision DecisionOf(const DecisionFigures& d) {
  AlternativeDecision data;
  data.npv_p50 = PageQuantile(d.npv.quantiles.p50);
  data.npv_below_zero = PageShare(d.npv_below_zero);
  // A levelised cost only exists when some realisation sold energy; otherwise the field stays
  // empty and the page prints "none (no energy sold)".
  if (d.levelised_cost.counted > 0) {
    data.levelised_cost_p50 = PageQuantile(d.levelised_cost.quantiles.p50);
  }
  data.payback_p50 = PageQuantile(d.payback.quantiles.p50);
  data.below_hurdle = PageShare(d.below_hurdle);
  return data;
}

AlternativeData AlternativeOf(const ComparedAlternative& alternative) {
  const StudyResults& r = alternative.results;
  const RunAnalysis& a = r.analysis();
  AlternativeData data;
  data.name = alternative.name;
  data.project_file = r.project_path;
  data.realisations = a.realisations;
  const WellField& first = r.run().field;
  // Starts both extremes at the first run's field so that the loop below only needs to widen them;
  // with one well field, fewest and most stay equal.
  data.fewest_wells = data.most_wells = first.nprod;
  data.least_mw = data.most_mw = first.totmw;
  for (const ProjectRun* run : r.runs()) {
    data.fewest_wells = std::min(data.fewest_wells, run->field.nprod);
    data.most_wells = std::max(data.most_wells, run->field.nprod);
    data.least_mw = std::min(data.least_mw, run->field.totmw);
    data.most_mw = std::max(data.most_mw, run->field.totmw);
  }
  data.ranked = a.ranked;
  // An unranked analysis has no usable quantiles, so the rates are left at their default and the
  // page shows "not ranked" for them.
  if (a.ranked) data.rates = PageQuantiles(a.rates);
  data.no_rate = PageShare(a.no_rate);
  data.rate_exceedance = RateExceedance(r);
  if (a.decision) data.decision = DecisionOf(*a.decision);
  return data;
}

DifferenceData DifferenceOf(const Difference& d) {
  DifferenceData data;
  data.paired = d.paired;
  data.counted = d.counted;
  data.mean = d.mean;
  if (d.mean_interval) {
    data.mean_interval =
        Interval{d.mean_interval->lower, d.mean_interval->upper};
  }
  // Quantiles of the differences only exist for paired comparisons that counted at least one
  // difference.
  if (d.paired && d.counted > 0) data.quantiles = PageQuantiles(d.quantiles);
  if (d.better) data.better = PageShare(*d.better);
  data.p50_difference = d.p50_difference;
  data.p50_half_width = d.p50_half_width;
  return data;
}

FigureClasses ClassesOf(const std::vector<double>& values) {
  // With no differences there are no classes: the result has empty counts, which is what an
  // unpaired comparison carries.
  if (values.empty()) return {};
  // Sorts the values into kDifferenceClasses (20) classes, and keeps the lowest edge, the class
  // width, the counts and the number of values that are not finite.
  const FigureHistogram h = BuildFigureHistogram(values, kDifferenceClasses);
  return {h.lower, h.width, h.counts, h.not_finite};
}

ComparisonData ComparisonOf(const AlternativeComparison& c,
                            const std::string& name) {
  ComparisonData data;
  data.name = name;
  data.paired = c.pairing.paired;
  data.pairing = PairingWords(c.pairing);
  data.rate = DifferenceOf(c.rate);
  if (c.npv) data.npv = DifferenceOf(*c.npv);
  // Only paired comparisons have a difference for each realisation, so only they get histograms,
  // and the NPV one only when the metrics were computed.
  if (c.pairing.paired) {
    data.rate_histogram = ClassesOf(c.rate_differences);
    if (c.npv) data.npv_histogram = ClassesOf(c.npv_differences);
  }
  return data;
}

}  // namespace

ComparisonPageData ComparisonPageDataOf(const ComparisonResults& results,
                                        const char* version) {
  ComparisonPageData page;
  page.version = version;
  page.seed = results.request.seed;
  page.fields = results.request.fields;
  page.discount_rate = results.request.discount;
  page.hurdle = results.request.hurdle_rate();
  for (const ComparedAlternative& a : results.alternatives) {
    page.alternatives.push_back(AlternativeOf(a));
  }
  for (std::size_t i = 0; i < results.comparisons.size(); ++i) {
    // Relies on there being one comparison per alternative after the first: comparison i is named
    // after alternative i + 1.
    page.comparisons.push_back(
        ComparisonOf(results.comparisons[i], results.alternatives[i + 1].name));
  }
  // Starts at 1, since the first alternative is the reference; each changed quantity gives one row
  // holding the first's value (before) and this alternative's value (after).
  for (std::size_t i = 1; i < results.alternatives.size(); ++i) {
    const ComparedAlternative& b = results.alternatives[i];
    for (const ChangeRecord& d : b.differing) {
      page.inputs.push_back({b.name, d.quantity->name, d.quantity->unit,
                             ValueText(*d.quantity, d.before),
                             ValueText(*d.quantity, d.after)});
    }
  }
  return page;
}

}  // namespace kestrune
