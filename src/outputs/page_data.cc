#include "outputs/page_data.h"

namespace kestrune {
namespace {

QuantileData PageQuantile(const QuantileFigure& figure) {
  QuantileData data;
  data.value = figure.value;
  if (figure.interval) {
    data.interval = Interval{figure.interval->lower, figure.interval->upper};
  }
  return data;
}

ThreeQuantiles PageQuantiles(const RateFigures& rates) {
  return {PageQuantile(rates.p90), PageQuantile(rates.p50),
          PageQuantile(rates.p10)};
}

}  // namespace

PageData PageDataOf(const RunResults& results, const char* version) {
  const Project& project = results.project;
  const ReportFigures& figures = results.figures;
  PageData page;
  page.project_file = results.project_path;
  page.seed = results.seed;
  page.realisations = project.nreal;
  page.classes = project.nclass;
  page.version = version;

  const WellField& field = results.field;
  page.wells = {field.nprod, field.totmw, field.brine, field.ninj,
                field.totinj};

  page.deduct = project.deduct;
  for (const YearFigures& year : figures.years) {
    page.years.push_back({year.unreduced_mean, year.mean, year.spread});
  }
  page.commissioning_year = figures.summary.commissioning_year;
  page.first_makeup_year = figures.summary.first_makeup_year;
  page.second_makeup_year = figures.summary.second_makeup_year;
  page.makeup_wells = figures.nmakeup;

  page.class_width = figures.width;
  for (const ClassFigures& c : figures.classes) {
    page.rate_classes.push_back({c.mid, c.freq, c.exceedance});
  }
  page.p90 = figures.p90;
  page.p50 = figures.p50;
  page.p10 = figures.p10;

  if (results.sensitivity != nullptr) {
    std::vector<SensitivityRow> rows;
    for (const SensitivityEntry& entry : *results.sensitivity) {
      const QuantityInfo& info = Describe(entry.quantity);
      SensitivityRow row{info.name, info.unit, std::nullopt, std::nullopt};
      if (entry.correlation.defined) row.correlation = entry.correlation.value;
      if (entry.tornado) {
        const TornadoBars& bars = *entry.tornado;
        row.groups = TenthGroups{bars.low.p90, bars.low.p10, bars.high.p90,
                                 bars.high.p10};
      }
      rows.push_back(row);
    }
    page.sensitivity = rows;
  }

  if (results.precision != nullptr) {
    const Precision& precision = *results.precision;
    PrecisionData data;
    data.quantile_rule =
        "the k-th smallest of the n rates of return, k = ceil(n p) with p = "
        "0.1 (P90), 0.5 (P50) and 0.9 (P10); 95 % intervals from order "
        "statistics";
    data.quantiles = PageQuantiles(precision.rates);
    data.target = precision.precision;
    data.p50_half_width = HalfWidth(precision.rates.p50);
    if (precision.realisations_needed) {
      data.realisations_needed =
          static_cast<int64_t>(*precision.realisations_needed);
    }
    for (const RateFigures& point : precision.trace) {
      data.trace.push_back(
          {static_cast<int64_t>(point.count), PageQuantiles(point)});
    }
    page.precision = data;
  }
  return page;
}

}  // namespace kestrune
