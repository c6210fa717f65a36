/*
 * Turns a run's results into the PageData the report page is drawn from, copying figures rather
 * than computing them. PageDataOf fills the run's settings and well field, then calls AddYears
 * and, when a text report exists, AddReportRates. It always lists draws that fell outside a
 * quantity's range. Rates, sensitivity rows and precision are filled only for a ranked analysis.
 */
#include "outputs/page_data.h"

#include <cmath>

#include "model/drawn_quantities.h"
#include "outputs/number_text.h"
#include "outputs/precision_text.h"

namespace kestrune {
namespace {

// The interval is copied only when the figure has one; otherwise data.interval keeps its default.
QuantileData PageQuantile(const QuantileFigure& figure) {
  QuantileData data;
  data.value = figure.value;
  if (figure.interval) {
    data.interval = Interval{figure.interval->lower, figure.interval->upper};
  }
  return data;
}

// The order is P90, P50, P10, the order ThreeQuantiles is filled in throughout this file.
ThreeQuantiles PageQuantiles(const RateFigures& rates) {
  return {PageQuantile(rates.p90), PageQuantile(rates.p50),
          PageQuantile(rates.p10)};
}

// The yearly cash flow, exact, with the report's figures beside it, and
// the schedule over the realisations.
void AddYears(const RunResults& results, PageData& page) {
  const RunAnalysis& a = results.analysis;
  const ReportFigures* report = results.report();
  for (std::size_t i = 0; i < a.years.size(); ++i) {
    const YearStatistics& y = a.years[i];
    // The three report fields start empty and are set below only where they exist.
    YearData year{y.mean,       y.reported_mean, y.spread,
                  std::nullopt, std::nullopt,    std::nullopt};
    if (y.interval)
      year.interval = Interval{y.interval->lower, y.interval->upper};
    // The report may list fewer years than the analysis; later years keep no report figures.
    if (report != nullptr && i < report->years.size()) {
      year.report_mean = report->years[i].mean;
      year.report_spread = report->years[i].spread;
    }
    page.years.push_back(year);
  }
  if (a.commissioning_year) {
    const RateFigures& c = *a.commissioning_year;
    // YearRange takes P50, then P90, then P10; the cast truncates toward zero, so a quantile of
    // 6.9 becomes year 6.
    page.commissioning = YearRange{static_cast<int32_t>(c.p50.value),
                                   static_cast<int32_t>(c.p90.value),
                                   static_cast<int32_t>(c.p10.value)};
  }
  if (report != nullptr) {
    // Taken from the report's summary of the last realisation, with its make-up count.
    page.last_realisation = {
        report->summary.commissioning_year, report->summary.first_makeup_year,
        report->summary.second_makeup_year, report->nmakeup};
  }
}

// The text report's histogram and its three interpolated rates.
void AddReportRates(const ReportFigures& figures, PageData& page) {
  page.class_width = figures.width;
  for (const ClassFigures& c : figures.classes) {
    page.rate_classes.push_back({c.mid, c.freq, c.exceedance});
  }
  // The report's own interpolated rates, kept apart from the analysis's rates, in P90, P50, P10
  // order.
  page.report_rates = {figures.p90, figures.p50, figures.p10};
}

std::vector<SensitivityRow> SensitivityRows(const Sensitivity& sensitivity) {
  std::vector<SensitivityRow> rows;
  for (const SensitivityEntry& entry : sensitivity) {
    SensitivityRow row{entry.name, entry.high, std::nullopt, std::nullopt};
    // The correlation and the tenth groups stay empty unless the entry defines them.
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

PrecisionData PagePrecision(const RunAnalysis& a) {
  PrecisionData data;
  data.sentence = PrecisionSentence(WordsOf(a.precision, a.realisations));
  if (a.precision.p50_half_width) {
    // The extra sentence is appended only when a P50 half-width is present.
    data.sentence += std::string(" ") + kOneFieldSentence;
  }
  for (const RateFigures& point : a.precision.trace) {
    data.trace.push_back(
        {static_cast<int64_t>(point.count), PageQuantiles(point)});
  }
  return data;
}

std::vector<ImpossibleDraw> ImpossibleDraws(const RunAnalysis& a) {
  std::vector<ImpossibleDraw> draws;
  for (int q = 0; q < kQuantityCount; ++q) {
    // Only quantities with at least one impossible draw get a row.
    if (a.impossible[q] == 0) continue;
    const QuantityInfo& info = Describe(q);
    // An infinite lowest bound gives "at most X", an infinite highest "at least X"; a quantity
    // from 0 up to infinity reads "at least 0" before its unit.
    std::string range =
        std::isinf(info.lowest)    ? "at most " + ShortestDecimal(info.highest)
        : std::isinf(info.highest) ? "at least " + ShortestDecimal(info.lowest)
                                   : ShortestDecimal(info.lowest) + " to " +
                                         ShortestDecimal(info.highest);
    draws.push_back({info.name, range + " " + info.unit, a.impossible[q]});
  }
  return draws;
}

}  // namespace

PageData PageDataOf(const RunResults& results, const char* version) {
  const Project& project = results.project;
  const RunAnalysis& a = results.analysis;
  PageData page;
  page.project_file = results.project_path;
  page.seed = results.seed;
  page.realisations = project.nreal;
  page.classes = project.nclass;
  page.version = version;

  const WellField& field = results.run.field;
  page.wells = {field.nprod, field.totmw, field.brine, field.ninj,
                field.totinj};
  page.deduct = project.deduct;
  AddYears(results, page);
  // Histogram and report rates exist only when the run produced a text report.
  if (const ReportFigures* report = results.report()) {
    AddReportRates(*report, page);
  }
  page.no_rate = {a.no_rate.count, a.no_rate.share, a.no_rate.lower,
                  a.no_rate.upper};
  page.impossible_draws = ImpossibleDraws(a);
  // Without a ranking these parts keep their defaults.
  if (a.ranked) {
    page.rates = PageQuantiles(a.rates);
    page.sensitivity = SensitivityRows(a.sensitivity);
    page.precision = PagePrecision(a);
  }
  return page;
}

}  // namespace kestrune
