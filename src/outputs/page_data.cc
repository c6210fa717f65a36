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

// The yearly cash flow, the summary of the last realisation and the
// histogram with its three rates.
void AddReportFigures(const ReportFigures& figures, PageData& page) {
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
}

std::vector<SensitivityRow> SensitivityRows(const Sensitivity& sensitivity) {
  std::vector<SensitivityRow> rows;
  for (const SensitivityEntry& entry : sensitivity) {
    const QuantityInfo& info = Describe(entry.quantity);
    SensitivityRow row{info.name, info.unit, std::nullopt, std::nullopt};
    if (entry.correlation.defined) row.correlation = entry.correlation.value;
    if (entry.tornado) {
      const TornadoBars& bars = *entry.tornado;
      row.groups =
          TenthGroups{bars.low.p90, bars.low.p10, bars.high.p90, bars.high.p10};
    }
    rows.push_back(row);
  }
  return rows;
}

PrecisionData PagePrecision(const Precision& precision) {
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
  return data;
}

}  // namespace

PageData PageDataOf(const RunResults& results, const char* version) {
  const Project& project = results.project;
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
  AddReportFigures(results.figures, page);

  if (results.sensitivity != nullptr) {
    page.sensitivity = SensitivityRows(*results.sensitivity);
  }
  if (results.precision != nullptr) {
    page.precision = PagePrecision(*results.precision);
  }
  return page;
}

}  // namespace kestrune
