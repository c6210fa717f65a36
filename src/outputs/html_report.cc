/*
 * Builds the whole report page as one string. HtmlReport writes the head with the inline style
 * sheet, then calls six section writers in a fixed order, and each appends its HTML to the same
 * string. Every section takes its figures from the one PageData and formats them with the
 * figure_text helpers. Every table cell goes through Cell or HeaderCell, so page text is escaped.
 * Each chart sits between its section's introduction and its tables. The optional precision and
 * sensitivity parts are read only after checking that they are present.
 */
#include "outputs/html_report.h"

#include <cmath>
#include <string_view>

#include "outputs/charts/cash_flow_chart.h"
#include "outputs/charts/convergence_chart.h"
#include "outputs/charts/rate_histogram_chart.h"
#include "outputs/charts/tornado_chart.h"
#include "outputs/figure_text.h"
#include "outputs/precision_text.h"
#include "outputs/svg.h"

namespace kestrune {
namespace {

// What the precision sentence says of a page with a precision part.
P50Precision P50PrecisionOf(const PageData& d) {
  // Dereferences the precision part without a check, so callers must make sure it is present;
  // PrecisionSection calls this only inside its own check.
  const PrecisionData& p = *d.precision;
  return {d.realisations, p.p50_half_width, p.target, p.realisations_needed};
}

// Number cells get the "num" class, which the style sheet right-aligns and keeps from wrapping.
// Text cells get no class. Both escape their text.
std::string Cell(std::string_view text, bool number = true) {
  return std::string(number ? "<td class=\"num\">" : "<td>") +
         EscapeText(text) + "</td>";
}

// Same rule as Cell, for header cells.
std::string HeaderCell(std::string_view text, bool number = true) {
  return std::string(number ? "<th class=\"num\">" : "<th>") +
         EscapeText(text) + "</th>";
}

std::string IntervalText(const QuantileData& q, int decimals) {
  // An absent interval, or one with either bound NaN or infinite, gives the words "no interval" in
  // place of figures. For example, a lower bound of -inf prints "no interval" rather than "-inf to
  // 0.0100".
  if (!q.interval || !std::isfinite(q.interval->lower) ||
      !std::isfinite(q.interval->upper)) {
    return "no interval";
  }
  return FormatFixed(q.interval->lower, decimals) + " to " +
         FormatFixed(q.interval->upper, decimals);
}

// Figures of the precision part carry four decimals: one more than the
// report's rates, so that intervals a few thousandths wide show.
constexpr int kPrecisionDecimals = 4;

// Embedded whole in the page's <style> element, so the page loads no style sheet from elsewhere.
// The class names here are the ones the sections and charts put on their elements; a class renamed
// on one side loses its styling.
const char kStyle[] = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  color: #1a1a1a; background: #fff; margin: 0 auto; max-width: 1000px;
  padding: 12px 24px 40px; line-height: 1.45; font-size: 15px; }
h1 { font-size: 24px; margin: 12px 0 8px; }
h2 { font-size: 19px; margin: 32px 0 8px; padding-bottom: 3px;
  border-bottom: 1px solid #999; }
h3 { font-size: 15px; margin: 12px 0 4px; }
table { border-collapse: collapse; margin: 6px 0 14px;
  font-variant-numeric: tabular-nums; }
th, td { border: 1px solid #bbb; padding: 2px 10px; vertical-align: top; }
th { background: #eee; text-align: left; }
.num { text-align: right; white-space: nowrap; }
.tables { display: flex; flex-wrap: wrap; gap: 8px 32px;
  align-items: flex-start; }
.note { border-left: 4px solid #777; background: #f2f2f2;
  padding: 8px 12px; }
.chart { display: block; width: 100%; max-width: 960px; height: auto;
  margin: 8px 0; }
.chart text { fill: #1a1a1a; }
.tick { font-size: 12px; }
.axis-title { font-size: 14px; }
.label, .legend { font-size: 13px; }
.label { paint-order: stroke; stroke: #fff; stroke-width: 4px;
  stroke-linejoin: round; }
.axis { stroke: #333; stroke-width: 1; }
.grid { stroke: #e0e0e0; stroke-width: 1; }
.zero { stroke: #333; stroke-width: 1.5; }
.band { fill: #9dbbe0; fill-opacity: 0.6; stroke: none; }
.mean { fill: none; stroke: #1f4e79; stroke-width: 2; }
.mean-dot { fill: #1f4e79; }
.reported { fill: none; stroke: #c05a00; stroke-width: 2;
  stroke-dasharray: 7 4; }
.construction { fill: url(#cash-flow-hatch); stroke: none; }
.hatch-line { stroke: #c4c4c4; stroke-width: 2; }
.mark-commissioning { stroke: #2d6a2d; stroke-width: 2.5; }
.mark-makeup { stroke: #6b2f80; stroke-width: 2; stroke-dasharray: 2 3; }
.bar { fill: #c8d8ea; stroke: #4a6f96; stroke-width: 1; }
.exceedance { fill: none; stroke: #111; stroke-width: 2; }
.exc-dot { fill: #fff; stroke: #111; stroke-width: 1.5; }
.p-line, .p50-line { stroke: #b00000; stroke-width: 1.5;
  stroke-dasharray: 6 3; }
.p-dot { fill: #b00000; }
.low-bar { fill: #dcdcdc; stroke: #555; stroke-width: 1; }
.high-bar { fill: url(#tornado-hatch); stroke: #1f4e79; stroke-width: 1; }
.hatch-line-dark { stroke: #1f4e79; stroke-width: 3; }
.series-p90 { fill: none; stroke: #6b2f80; stroke-width: 2;
  stroke-dasharray: 9 4; }
.series-p50 { fill: none; stroke: #1f4e79; stroke-width: 2.5; }
.series-p10 { fill: none; stroke: #c05a00; stroke-width: 2;
  stroke-dasharray: 2 3; }
.dot-p90 { fill: #fff; stroke: #6b2f80; stroke-width: 1.5; }
.dot-p50 { fill: #1f4e79; }
.dot-p10 { fill: #c05a00; }
.cband-p90 { fill: #6b2f80; fill-opacity: 0.15; }
.cband-p50 { fill: #1f4e79; fill-opacity: 0.2; }
.cband-p10 { fill: #c05a00; fill-opacity: 0.15; }
@media print {
  body { max-width: none; padding: 0; font-size: 11pt; }
  h2 { break-after: avoid; }
  .chart { break-inside: avoid; }
}
)";

void Heading(const PageData& d, std::string& page) {
  // The project file name goes through EscapeText here and again in the table below, because it is
  // text taken from the run.
  page += "<header>\n<h1>Monte Carlo results: " + EscapeText(d.project_file) +
          "</h1>\n<table class=\"heading\">\n";
  // Appends one two-cell row: a text header cell for the name and a left-aligned text cell for the
  // value.
  auto row = [&](std::string_view name, std::string_view value) {
    page += "<tr>" + HeaderCell(name, false) + Cell(value, false) + "</tr>\n";
  };
  row("Project file", d.project_file);
  row("Seed", std::to_string(d.seed));
  row("Realisations", FormatCount(d.realisations));
  row("Histogram classes", std::to_string(d.classes));
  // Shown with two decimals, as cash flows are, through ReportNumber.
  row("Share deducted from positive mean yearly cash flows",
      ReportNumber(d.deduct, 2));
  row("Program version", d.version);
  page += "</table>\n</header>\n";
}

void WellFieldSection(const PageData& d, std::string& page) {
  const WellFieldData& w = d.wells;
  page += "<section id=\"well-field\">\n<h2>Well field</h2>\n<table>\n<tr>" +
          HeaderCell("Wells", false) + HeaderCell("Count") +
          HeaderCell("Output, MW") + HeaderCell("Brine, t/h") + "</tr>\n";
  page += "<tr>" + Cell("production", false) +
          Cell(std::to_string(w.production_wells)) +
          Cell(ReportNumber(w.total_mw, 1)) + Cell(ReportNumber(w.brine, 1)) +
          "</tr>\n";
  // The output cell is left empty so that this row keeps the table's four columns. The reinjection
  // capacity goes into the brine column.
  page += "<tr>" + Cell("reinjection (capacity)", false) +
          Cell(std::to_string(w.reinjection_wells)) + Cell("") +
          Cell(ReportNumber(w.reinjection_capacity, 1)) + "</tr>\n";
  page += "</table>\n</section>\n";
}

void CashFlowSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"cash-flow\">\n<h2>Yearly cash flow</h2>\n<p>Mean net "
      "cash flow of each project year over " +
      RealisationsText(d.realisations) +
      ", in million USD, with one spread (sample standard "
      "deviation) on either side. The band is drawn about the mean before "
      "the deduction, the mean whose spread it is; a positive mean is "
      "reported reduced by the deducted share (" +
      ReportNumber(d.deduct, 2) + ").</p>\n";
  page += CashFlowChart(d);
  // These marks are single values from the last realisation, not means, and the sentence says so.
  page += "<p>Commissioning in year " + std::to_string(d.commissioning_year) +
          "; make-up wells drilled in years " +
          std::to_string(d.first_makeup_year) + " and " +
          std::to_string(d.second_makeup_year) + " (" +
          std::to_string(d.makeup_wells) +
          " wells in the last batch); all three from the last "
          "realisation.</p>\n";
  page += "<table id=\"table-cash-flow\">\n<tr>" + HeaderCell("Year") +
          HeaderCell("Mean, million USD") + HeaderCell("Spread") +
          HeaderCell("Mean before the deduction") + "</tr>\n";
  // Years are numbered from 1 by their position in the vector, so years[0] is year 1.
  for (size_t i = 0; i < d.years.size(); ++i) {
    const YearData& y = d.years[i];
    page += "<tr>" + Cell(std::to_string(i + 1)) +
            Cell(ReportNumber(y.mean, 2)) + Cell(ReportNumber(y.spread, 2)) +
            Cell(ReportNumber(y.mean_before_deduction, 2)) + "</tr>\n";
  }
  page += "</table>\n</section>\n";
}

void RateSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"rate-of-return\">\n<h2>Rate of return</h2>\n<p>The "
      "realisations' internal rates of return (fraction per year) in " +
      std::to_string(d.rate_classes.size()) +
      " classes, with the probability that the rate exceeds each class. "
      "P90, P50 and P10 are the rates exceeded with 90 %, 50 % and 10 % "
      "probability (pessimistic, conservative and speculative), "
      "interpolated in that table.</p>\n";
  page += RateHistogramChart(d);
  page +=
      "<div class=\"tables\">\n<div>\n<h3>Histogram</h3>\n"
      "<table id=\"table-histogram\">\n<tr>" +
      HeaderCell("Class midpoint") + HeaderCell("Realisations") +
      HeaderCell("Probability of exceeding") + "</tr>\n";
  for (const RateClass& c : d.rate_classes) {
    page += "<tr>" + Cell(ReportNumber(c.midpoint, 3)) +
            Cell(std::to_string(c.count)) +
            Cell(ReportNumber(c.exceedance, 3)) + "</tr>\n";
  }
  // Columns run P90, P50, P10, the same order as ThreeQuantiles, so the loops below fill them in
  // order.
  page +=
      "</table>\n</div>\n<div>\n<h3>P90, P50 and P10</h3>\n"
      "<table id=\"table-thresholds\">\n<tr>" +
      HeaderCell("", false) + HeaderCell("P90") + HeaderCell("P50") +
      HeaderCell("P10") + "</tr>\n<tr>" +
      HeaderCell("as reported (histogram)", false) +
      Cell(ReportNumber(d.p90, 3)) + Cell(ReportNumber(d.p50, 3)) +
      Cell(ReportNumber(d.p10, 3)) + "</tr>\n";
  // The sample-quantile and interval rows exist only with a precision part. Each takes one cell
  // per quantile, at kPrecisionDecimals rather than the report's three.
  if (d.precision) {
    page += "<tr>" + HeaderCell("sample quantile", false);
    for (const QuantileData& q : d.precision->quantiles) {
      page += Cell(FormatFixed(q.value, kPrecisionDecimals));
    }
    page += "</tr>\n<tr>" + HeaderCell("95 % interval", false);
    for (const QuantileData& q : d.precision->quantiles) {
      page += Cell(IntervalText(q, kPrecisionDecimals));
    }
    page += "</tr>\n";
  }
  page += "</table>\n";
  // The quantile rule may be empty. In that case no sentence is written, rather than an empty one.
  if (d.precision && !d.precision->quantile_rule.empty()) {
    page += "<p>Sample quantile: " + EscapeText(d.precision->quantile_rule) +
            ".</p>\n";
  }
  page += "</div>\n</div>\n</section>\n";
}

void SensitivitySection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"sensitivity\">\n<h2>What moves the rate of "
      "return</h2>\n<p>For each uncertain quantity: the rank correlation of "
      "its draw with the rate of return over all realisations, and for the "
      "largest few the range from P90 to P10 of the rate of return among "
      "the realisations whose draw lies in the quantity's lowest tenth and "
      "among those in its highest tenth.</p>\n";
  // The chart is asked for even without sensitivity data, so that the chart function can write its
  // note in its place.
  page += TornadoChart(d);
  // The table is left out both when the sensitivity part is absent and when it holds no rows.
  if (d.sensitivity && !d.sensitivity->empty()) {
    page += "<table id=\"table-sensitivity\">\n<tr>" +
            HeaderCell("Quantity", false) + HeaderCell("Unit", false) +
            HeaderCell("Rank correlation") +
            HeaderCell("Lowest tenth: P90 to P10") +
            HeaderCell("Highest tenth: P90 to P10") + "</tr>\n";
    for (const SensitivityRow& row : *d.sensitivity) {
      // A quantity without a correlation did not vary, so its cell says "constant" instead of a
      // number.
      std::string correlation = "constant";
      // SignedNumber puts a plus sign on positive correlations, so a correlation of 0.456 shows as
      // "+0.46".
      if (row.correlation) correlation = SignedNumber(*row.correlation, 2);
      // Both cells stay empty when the row has no tenth groups, as happens for constants and for
      // quantities outside the largest few.
      std::string low, high;
      if (row.groups) {
        low = ReportNumber(row.groups->low_p90, 3) + " to " +
              ReportNumber(row.groups->low_p10, 3);
        high = ReportNumber(row.groups->high_p90, 3) + " to " +
               ReportNumber(row.groups->high_p10, 3);
      }
      page += "<tr>" + Cell(row.name, false) + Cell(row.unit, false) +
              Cell(correlation) + Cell(low) + Cell(high) + "</tr>\n";
    }
    page += "</table>\n";
  }
  page += "</section>\n";
}

void PrecisionSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"precision\">\n<h2>Precision of P90, P50 and "
      "P10</h2>\n";
  // The sentence is written only when the page has a precision part, which is also the
  // precondition of P50PrecisionOf.
  if (d.precision) {
    page += "<p class=\"precision-sentence\">" +
            EscapeText(PrecisionSentence(P50PrecisionOf(d))) + "</p>\n";
  }
  // Called whether or not there is a precision part; the chart function decides between a chart
  // and a note.
  page += ConvergenceChart(d);
  if (d.precision && !d.precision->trace.empty()) {
    page +=
        "<table id=\"table-convergence\">\n<tr>" + HeaderCell("Realisations");
    // Each name gets two columns, the value and its 95 % interval, matching the two cells each
    // quantile adds in the rows below.
    for (const char* name : kQuantileNames) {
      page += HeaderCell(name) + HeaderCell(std::string(name) + " 95 %");
    }
    page += "</tr>\n";
    // One row per checkpoint, in the order of the trace.
    for (const Checkpoint& c : d.precision->trace) {
      page += "<tr>" + Cell(FormatCount(c.realisations));
      for (const QuantileData& q : c.quantiles) {
        page += Cell(FormatFixed(q.value, kPrecisionDecimals)) +
                Cell(IntervalText(q, kPrecisionDecimals));
      }
      page += "</tr>\n";
    }
    page += "</table>\n";
  }
  page += "</section>\n";
}

}  // namespace

std::string HtmlReport(const PageData& data) {
  // The title escapes the project file name just as the heading does. The style sheet is inserted
  // raw, since it is a constant of this file.
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>"
      "\n<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"/>\n<title>" +
      EscapeText("kestrune: " + data.project_file) + "</title>\n<style>" +
      kStyle + "</style>\n</head>\n<body>\n";
  // The sections are appended in this order, and each one closes every element it opens, so the
  // page ends balanced.
  Heading(data, page);
  WellFieldSection(data, page);
  CashFlowSection(data, page);
  RateSection(data, page);
  SensitivitySection(data, page);
  PrecisionSection(data, page);
  page += "</body>\n</html>\n";
  return page;
}

void WriteHtmlReport(const PageData& data, std::ostream& out) {
  // The whole page is built in memory first and then written in one go, so the stream gets exactly
  // the text HtmlReport returns.
  out << HtmlReport(data);
}

}  // namespace kestrune
