/*
 * Builds the whole report as one HTML string. HtmlReport writes the head, with the study style
 * sheet added only when d.fields is set. It then calls the section writers in a fixed order, each
 * appending to the same string, and closes the body. Whether d.fields is set decides many parts of
 * the page. It picks the heading's rows and the fields section over the single well field section.
 * It also picks the cash-flow sums text, the report's columns, the histogram or per-field
 * exceedance chart, and the well-fields column of the convergence table. Optional members such as
 * precision, report_rates, sensitivity and decision leave out their rows or tables when absent.
 */
#include "outputs/page/html_report.h"

#include <cmath>
#include <string_view>

#include "outputs/page/charts/cash_flow_chart.h"
#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/charts/convergence_chart.h"
#include "outputs/page/charts/field_exceedance_chart.h"
#include "outputs/page/charts/rate_histogram_chart.h"
#include "outputs/page/charts/tornado_chart.h"
#include "outputs/page/decision_section.h"
#include "outputs/page/fields_section.h"
#include "outputs/page/inputs_section.h"
#include "outputs/page/page_cells.h"
#include "outputs/page/page_style.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"
#include "outputs/text/precision_text.h"

namespace kestrune {
namespace {

// Figures of the precision part carry four decimals: one more than the
// report's rates, so that intervals a few thousandths wide show.
constexpr int kPrecisionDecimals = 4;

// The project file appears escaped in the page title and h1, then again as the first row of the
// heading table.
void Heading(const PageData& d, std::string& page) {
  page += "<header>\n<h1>Monte Carlo results: " + EscapeText(d.project_file) +
          "</h1>\n<table class=\"heading\">\n";
  // Each row is a header cell for the name and a cell for the value, both passed false as their
  // second argument, unlike the table cells elsewhere.
  auto row = [&](std::string_view name, std::string_view value) {
    page += "<tr>" + HeaderCell(name, false) + Cell(value, false) + "</tr>\n";
  };
  row("Project file", d.project_file);
  row("Seed", std::to_string(d.seed));
  // A study shows its field count and its realisations both per field and in total; a one-field
  // run shows only the total.
  if (d.fields) {
    row("Well fields", std::to_string(FieldCount(d)) +
                           " (each field's own seed in the table of the well "
                           "fields)");
    row("Realisations", FormatCount(d.fields->realisations_per_field) +
                            " per field, " + FormatCount(d.realisations) +
                            " in all");
  } else {
    row("Realisations", FormatCount(d.realisations));
  }
  // The classes are those of the text report's histogram, which belongs to
  // a run of one well field.
  if (!d.fields) row("Histogram classes", std::to_string(d.classes));
  row("Share deducted from positive mean yearly cash flows",
      ReportNumber(d.deduct, 2));
  row("Program version", d.version);
  page += "</table>\n</header>\n";
}

void WellFieldSection(const PageData& d, std::string& page) {
  const WellFieldData& w = d.wells;
  // One production row and one reinjection row. The reinjection row puts its capacity in the brine
  // column and leaves the output cell empty.
  page += "<section id=\"well-field\">\n<h2>Well field</h2>\n<table>\n<tr>" +
          HeaderCell("Wells", false) + HeaderCell("Count") +
          HeaderCell("Output, MW") + HeaderCell("Brine, t/h") + "</tr>\n";
  page += "<tr>" + Cell("production", false) +
          Cell(std::to_string(w.production_wells)) +
          Cell(ReportNumber(w.total_mw, 1)) + Cell(ReportNumber(w.brine, 1)) +
          "</tr>\n";
  page += "<tr>" + Cell("reinjection (capacity)", false) +
          Cell(std::to_string(w.reinjection_wells)) + Cell("") +
          Cell(ReportNumber(w.reinjection_capacity, 1)) + "</tr>\n";
  page += "</table>\n</section>\n";
}

// When the schedule happens, over the realisations, and in the report.
std::string ScheduleText(const PageData& d) {
  // Returns an empty string when the run has neither a commissioning range nor a last-realisation
  // schedule, and CashFlowSection then writes no schedule paragraph.
  std::string text;
  if (d.commissioning) {
    const YearRange& c = *d.commissioning;
    text += "Over the realisations, commissioning comes in year " +
            std::to_string(c.median) + " (median; from year " +
            std::to_string(c.low) + " to year " + std::to_string(c.high) +
            " between the 10 % and 90 % quantiles), and the make-up wells "
            "are drilled 7 and 15 years later. ";
  }
  if (d.last_realisation) {
    // The four entries are read as commissioning year, the two make-up years, and the well count
    // of the last batch, in that order.
    const std::array<int32_t, 4>& l = *d.last_realisation;
    text +=
        "The text report gives the schedule of its last realisation: "
        "commissioning in year " +
        std::to_string(l[0]) + ", make-up wells in years " +
        std::to_string(l[1]) + " and " + std::to_string(l[2]) + " (" +
        std::to_string(l[3]) + " wells in the last batch).";
  }
  return text;
}

// The report's columns only for a run of one well field, whose report it
// is.
void CashFlowTable(const PageData& d, std::string& page) {
  // The report's mean and spread columns appear only for a one-field run; a study's table has five
  // columns instead of seven.
  const bool report = !d.fields;
  std::string table = "<table id=\"table-cash-flow\">\n<tr>" +
                      HeaderCell("Year") + HeaderCell("Mean, million USD") +
                      HeaderCell("95 % interval") + HeaderCell("Spread") +
                      HeaderCell("Mean before the deduction");
  if (report) {
    table += HeaderCell("Report: mean") + HeaderCell("Report: spread");
  }
  table += "</tr>\n";
  for (size_t i = 0; i < d.years.size(); ++i) {
    const YearData& y = d.years[i];
    // Years are numbered from 1 by their position in d.years.
    table += "<tr>" + Cell(std::to_string(i + 1)) +
             Cell(FormatFixed(y.mean, 2)) + Cell(IntervalText(y.interval, 2)) +
             Cell(FormatFixed(y.spread, 2)) +
             Cell(FormatFixed(y.mean_before_deduction, 2));
    if (report) {
      // A year with no report figure gets an empty cell, so the columns stay aligned.
      table += Cell(y.report_mean ? ReportNumber(*y.report_mean, 2) : "") +
               Cell(y.report_spread ? ReportNumber(*y.report_spread, 2) : "");
    }
    table += "</tr>\n";
  }
  page += WideTable(table + "</table>\n");
}

// How the cash flow's figures are summed and their intervals formed (text
// without markup characters).
std::string CashFlowSums(const PageData& d) {
  if (!d.fields) {
    return "These figures are summed without losing digits; the text report "
           "sums in single precision, and its figures are shown beside them. "
           "The 95 % interval of each mean allows for the skewness of the "
           "year's flows. ";
  }
  return "These figures are summed without losing digits over the "
         "realisations of every field; the text report belongs to a run of "
         "one well field and is not shown. The 95 % interval of each mean is "
         "a t interval over the well fields, from how their totals spread. ";
}

void CashFlowSection(const PageData& d, std::string& page) {
  // The paragraph inserts CashFlowSums without escaping it, which relies on that text holding no
  // markup characters. It is followed by the fan chart, the optional schedule and the table.
  page +=
      "<section id=\"cash-flow\">\n<h2>Yearly cash flow</h2>\n<p>Mean net "
      "cash flow of each project year over " +
      RealisationsText(d.realisations) +
      ", in million USD, with one spread (sample standard deviation) on "
      "either side; a realisation whose project has ended counts with 0. "
      "The band is drawn about the mean before the deduction, the mean "
      "whose spread it is; a positive mean is reported reduced by the "
      "deducted share (" +
      ReportNumber(d.deduct, 2) + "). " + CashFlowSums(d) +
      EscapeText(IntervalsSentence(d)) + "</p>\n";
  page += CashFlowChart(d);
  std::string schedule = ScheduleText(d);
  if (!schedule.empty()) page += "<p>" + EscapeText(schedule) + "</p>\n";
  CashFlowTable(d, page);
  page += "</section>\n";
}

void RateTable(const PageData& d, std::string& page) {
  page += "<table id=\"table-thresholds\">\n<tr>" + HeaderCell("", false) +
          HeaderCell("P90") + HeaderCell("P50") + HeaderCell("P10") + "</tr>\n";
  // The sample-quantile and interval rows come only with precision figures, and the report's row
  // only with report rates. With neither, the table is just its header row.
  if (d.precision) {
    page += "<tr>" + HeaderCell("sample quantile", false);
    // One cell per entry of d.rates, which must hold the three rates in the header's P90, P50, P10
    // order.
    for (const QuantileData& q : d.rates) {
      page += Cell(FigureText(q.value, kPrecisionDecimals));
    }
    page += "</tr>\n<tr>" + HeaderCell("95 % interval", false);
    for (const QuantileData& q : d.rates) {
      page += Cell(IntervalText(q, kPrecisionDecimals));
    }
    page += "</tr>\n";
  }
  if (d.report_rates) {
    page +=
        "<tr>" + HeaderCell("as interpolated in the report's classes", false);
    for (float r : *d.report_rates) page += Cell(ReportNumber(r, 3));
    page += "</tr>\n";
  }
  page += "</table>\n";
}

void HistogramTable(const PageData& d, std::string& page) {
  page +=
      "<h3>The report's histogram</h3>\n<table id=\"table-histogram\">\n"
      "<tr>" +
      HeaderCell("Class midpoint") + HeaderCell("Realisations") +
      HeaderCell("Probability of exceeding") + "</tr>\n";
  for (const RateClass& c : d.rate_classes) {
    page += "<tr>" + Cell(ReportNumber(c.midpoint, 3)) +
            Cell(std::to_string(c.count)) +
            Cell(ReportNumber(c.exceedance, 3)) + "</tr>\n";
  }
  page += "</table>\n";
}

// What the rate section's figures are (text without markup characters).
std::string RateIntro(const PageData& d) {
  // Shared opening of both texts. The quantile rule picks the k-th smallest with k = ceil(n p), so
  // n = 300 and p = 0.1 give k = 30. RateIntro's text is inserted unescaped.
  const std::string quantiles =
      "P90, P50 and P10 are the rates of return (fraction per year) exceeded "
      "with 90 %, 50 % and 10 % probability (pessimistic, conservative and "
      "speculative): the sample quantiles of ";
  if (!d.fields) {
    return quantiles +
           "the realisations' rates (the k-th smallest of n, k = ceil(n p) "
           "with p = 0.1, 0.5 and 0.9), with 95 % intervals from order "
           "statistics. The text report interpolates its own P90, P50 and "
           "P10 in its histogram, pairing each class's midpoint with the "
           "share of rates above the class's upper bound, which puts them "
           "about half a class below the sample quantiles; they are shown as "
           "the report's. ";
  }
  return quantiles +
         "the rates of every field's realisations pooled (the k-th smallest "
         "of n, k = ceil(n p) with p = 0.1, 0.5 and 0.9), each with "
         "Woodruff's 95 % interval: the interval of the share of "
         "realisations below it, its standard error from how the fields' own "
         "shares spread, turned back into rates through the pooled "
         "quantiles. The chart sets each field's own exceedance curve beside "
         "the pooled one: how far they lie apart is the well-field risk "
         "that a run of one field hides. ";
}

void RateSection(const PageData& d, std::string& page) {
  page += "<section id=\"rate-of-return\">\n<h2>Rate of return</h2>\n<p>" +
          RateIntro(d) + EscapeText(IntervalsSentence(d)) + "</p>\n";
  // The note appears only when some realisation has no rate of return.
  if (d.no_rate.count > 0) {
    page += "<p class=\"note\">" +
            EscapeText(FormatCount(d.no_rate.count) + " of " +
                       RealisationsText(d.realisations) + " (" +
                       PercentText(d.no_rate.share) + ", 95 % " +
                       PercentText(d.no_rate.lower) + " to " +
                       PercentText(d.no_rate.upper) +
                       ") have no rate of return in the interval; they count "
                       "as below any rate.") +
            "</p>\n";
  }
  // In a study, a note and the per-field exceedance chart replace the report's histogram chart.
  if (d.fields) {
    page += ChartNote(
        "The text report's histogram and its P90, P50 and P10 interpolated "
        "in its classes belong to a run of one well field: over " +
        std::to_string(FieldCount(d)) +
        " fields they are left out, and the pooled sample quantiles stand in "
        "their place.");
    page += FieldExceedanceChart(d);
  } else {
    page += RateHistogramChart(d);
  }
  page += "<div class=\"tables\">\n<div>\n";
  RateTable(d, page);
  page += "</div>\n";
  // The histogram table is written only when there are rate classes, inside its own div beside the
  // thresholds table.
  if (!d.rate_classes.empty()) {
    page += "<div>\n";
    HistogramTable(d, page);
    page += "</div>\n";
  }
  page += "</div>\n</section>\n";
}

void SensitivitySection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"sensitivity\">\n<h2>What moves the rate of "
      "return</h2>\n<p>One row for each source of uncertainty (a stage's "
      "duration and cost come from one draw, and so are one input): the "
      "rank correlation of its draw with the rate of return, and the sample "
      "P50 of the rate of return among the realisations whose draw lies in "
      "the input's lowest tenth and among those in its highest tenth, with "
      "their 95 % intervals and counts. The swing is the difference of the "
      "two; the inputs come in order of its size. \"High draws\" says what "
      "a draw in the highest tenth means for this project: a negative "
      "correlation means such draws lower the rate of return. A tenth holds "
      "every realisation tied at its edge, so an input drawn from a triple "
      "with one flat side can put half of all realisations in one "
      "tenth. " +
      EscapeText(IntervalsSentence(d)) + "</p>\n";
  page += TornadoChart(d);
  // The tornado chart is always appended, while the table needs at least one sensitivity row.
  if (d.sensitivity && !d.sensitivity->empty()) {
    page += SensitivityTable(*d.sensitivity, "table-sensitivity", 3);
  }
  page += "</section>\n";
}

void ImpossibleDrawsNote(const PageData& d, std::string& page) {
  // Writes nothing when no draw fell outside its physical range.
  if (d.impossible_draws.empty()) return;
  page +=
      "<div class=\"note\" id=\"impossible-draws\">\n<p>Some draws "
      "lie outside their quantity's physical range (the draws are not "
      "clipped):</p>\n<ul>\n";
  for (const ImpossibleDraw& draw : d.impossible_draws) {
    page += "<li>" +
            EscapeText(draw.name + ": " + FormatCount(draw.realisations) +
                       " of " + RealisationsText(d.realisations) + " (range " +
                       draw.range + ")") +
            "</li>\n";
  }
  page += "</ul>\n</div>\n";
}

// The running quantiles at each checkpoint, with their intervals.
void ConvergenceTable(const std::vector<Checkpoint>& trace, bool fields,
                      std::string& page) {
  // A study adds a leading well-fields column. Each quantile name gets two columns, its value and
  // its 95 % interval, so each checkpoint's quantiles must match kQuantileNames in count and
  // order.
  std::string table = "<table id=\"table-convergence\">\n<tr>";
  if (fields) table += HeaderCell("Well fields");
  table += HeaderCell("Realisations");
  for (const char* name : kQuantileNames) {
    table += HeaderCell(name) + HeaderCell(std::string(name) + " 95 %");
  }
  table += "</tr>\n";
  for (const Checkpoint& c : trace) {
    table += "<tr>";
    if (fields) table += Cell(FormatCount(c.fields));
    table += Cell(FormatCount(c.realisations));
    for (const QuantileData& q : c.quantiles) {
      table += Cell(FormatFixed(q.value, kPrecisionDecimals)) +
               Cell(IntervalText(q, kPrecisionDecimals));
    }
    table += "</tr>\n";
  }
  page += WideTable(table + "</table>\n");
}

void PrecisionSection(const PageData& d, std::string& page) {
  page +=
      "<section id=\"precision\">\n<h2>Precision of P90, P50 and "
      "P10</h2>\n";
  // The precision sentence and the convergence table come only with precision figures. The chart
  // is always appended, and the table also needs a non-empty trace.
  if (d.precision) {
    page += "<p class=\"precision-sentence\">" +
            EscapeText(d.precision->sentence) + "</p>\n";
  }
  page += ConvergenceChart(d);
  if (d.precision && !d.precision->trace.empty()) {
    ConvergenceTable(d.precision->trace, d.fields.has_value(), page);
  }
  page += "</section>\n";
}

}  // namespace

std::string HtmlReport(const PageData& data) {
  // The style sheets are inlined in the head, so the page loads no outside resource.
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>"
      "\n<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"/>\n<title>" +
      EscapeText("kestrune: " + data.project_file) + "</title>\n<style>" +
      kPageStyle + (data.fields ? kStudyStyle : "") +
      "</style>\n</head>\n<body>\n";
  // The order of these calls is the order of the sections on the page; each writer appends and
  // reads only data.
  Heading(data, page);
  DecisionSummarySection(data, page);
  ImpossibleDrawsNote(data, page);
  if (data.fields) {
    FieldsSection(data, page);
  } else {
    WellFieldSection(data, page);
  }
  CashFlowSection(data, page);
  RateSection(data, page);
  DecisionChartsSection(data, page);
  SensitivitySection(data, page);
  DecisionSensitivitySection(data, page);
  PrecisionSection(data, page);
  InputsSection(data, page);
  page += "</body>\n</html>\n";
  return page;
}

void WriteHtmlReport(const PageData& data, std::ostream& out) {
  // The whole page is built in memory before any of it is written to the stream.
  out << HtmlReport(data);
}

}  // namespace kestrune
