/*
 * Builds three HTML sections of the report page by appending to the caller's `page` string: a
 * summary table of decision figures, a section of definitions and charts, and a sensitivity
 * section of tornado charts with their tables. DecisionSummarySection assembles one table string
 * by calling RateRows, ValueRows, PaybackRows, ShortfallRows and SettingRows in that order, and
 * each of them writes its rows through Row. The charts and sensitivity sections write nothing when
 * PageData has no decision figures. The summary writes nothing only when there are neither ranked
 * rates nor decision figures. Headings and prose passed through Figure and Definitions are
 * escaped, while chart markup is appended as it comes.
 */
#include "outputs/page/decision_section.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "outputs/page/charts/cumulative_chart.h"
#include "outputs/page/charts/levelised_cost_chart.h"
#include "outputs/page/charts/npv_exceedance_chart.h"
#include "outputs/page/charts/tornado_chart.h"
#include "outputs/page/page_cells.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"
#include "outputs/text/precision_text.h"

namespace kestrune {
namespace {

// Appends one four-column row that matches the header built in DecisionSummarySection: figure
// name, value, 95 % interval and definition. Callers pass an empty string as the interval for
// figures that have none, such as means and settings.
void Row(std::string& table, std::string_view name, std::string_view value,
         std::string_view interval, std::string_view definition) {
  table += "<tr>" + HeaderCell(name, false) + Cell(value) + Cell(interval) +
           Cell(definition, false) + "</tr>\n";
}

// "27 % (267 of 1,000)".
std::string ShareText(const ShareData& s, int64_t realisations) {
  return PercentText(s.share) + " (" + FormatCount(s.count) + " of " +
         FormatCount(realisations) + ")";
}

// The two ends go through different helpers: the lower through PercentDigits and the upper through
// PercentText, joined by " to ".
std::string ShareInterval(const ShareData& s) {
  return PercentDigits(s.lower) + " to " + PercentText(s.upper);
}

std::string WithUnit(const std::string& value, std::string_view unit) {
  // A value already rendered as the word "never" comes back bare, so a payback that never comes
  // does not read "never years".
  if (value == "never") return value;
  return value + " " + std::string(unit);
}

void RateRows(const PageData& d, std::string& table) {
  // Index q picks the same quantile in kQuantileNames, d.rates and meanings, so all three must
  // stay in one order. By these meanings, q = 0 is the sample 10 % quantile and q = 2 is the 90 %
  // quantile.
  const char* meanings[3] = {
      ("fraction per year exceeded by 90 % of the realisations (sample 10 % "
       "quantile)"),
      "exceeded by half of them (sample median)",
      "exceeded by 10 % of them (sample 90 % quantile)"};
  for (int q = 0; q < 3; ++q) {
    Row(table, std::string("Rate of return ") + kQuantileNames[q],
        FigureText(d.rates[q].value, kRateDecimals),
        IntervalText(d.rates[q], kRateDecimals), meanings[q]);
  }
  // When report_rates is set, one extra row lists its three values in index order 0, 1, 2, each
  // through ReportNumber with 3. The row has no interval, because these rates are interpolated by
  // the report and are not sample quantiles.
  if (d.report_rates) {
    const std::array<float, 3>& r = *d.report_rates;
    Row(table, "The report's P90, P50, P10",
        ReportNumber(r[0], 3) + ", " + ReportNumber(r[1], 3) + ", " +
            ReportNumber(r[2], 3),
        "",
        "interpolated in the text report's classes: about half a class "
        "below the sample quantiles");
  }
}

void ValueRows(const PageData& page, const DecisionData& d,
               std::string& table) {
  // Shared suffix of the row names, for example " at 10 %" when RatePercent gives "10 %".
  const std::string at = " at " + RatePercent(d.discount_rate);
  // Index 1 of the three quantiles is the middle one, the P50 named in the row.
  const QuantileData& npv = d.npv.quantiles[1];
  Row(table, "NPV" + at + ", P50",
      WithUnit(FigureText(npv.value, kMoneyDecimals), "million USD"),
      IntervalText(npv, kMoneyDecimals),
      "net cash flow discounted as the rate of return is (see below); "
      "sample median");
  // The mean goes through FormatFixed rather than FigureText and carries no interval.
  Row(table, "NPV" + at + ", mean",
      WithUnit(FormatFixed(d.npv.mean, kMoneyDecimals), "million USD"), "",
      "mean over the realisations");
  // ShareText uses page.realisations as the denominator, giving text such as "27 % (267 of
  // 1,000)". The definition ends with the sentence on how the share intervals were formed.
  Row(table, "P(NPV < 0)", ShareText(d.npv_below_zero, page.realisations),
      ShareInterval(d.npv_below_zero),
      "share of the realisations with a loss; " + ShareIntervalWords(page));
  Row(table, "P(rate of return < " + RatePercent(d.hurdle) + ")",
      ShareText(d.below_hurdle, page.realisations),
      ShareInterval(d.below_hurdle),
      "share below the hurdle rate; " + ShareIntervalWords(page));
  const QuantileData& cost = d.levelised_cost.quantiles[1];
  // When counted is 0, no realisation has a levelised cost. The value then reads "none (no energy
  // sold)" and the interval cell is left empty instead of formatting an unset quantile.
  Row(table, "Levelised cost" + at + ", P50",
      d.levelised_cost.counted > 0
          ? WithUnit(FigureText(cost.value, kCostDecimals), "USD per kWh")
          : "none (no energy sold)",
      d.levelised_cost.counted > 0 ? IntervalText(cost, kCostDecimals) : "",
      "present value of the costs over that of the energy sold; sample "
      "median");
}

void PaybackRows(const PageData& page, const DecisionData& d,
                 std::string& table) {
  // A payback P50 that never comes keeps no unit, through WithUnit.
  const QuantileData& payback = d.payback.quantiles[1];
  Row(table, "Payback, P50",
      WithUnit(FigureText(payback.value, kYearDecimals), "years"),
      IntervalText(payback, kYearDecimals),
      "years from the start until the cumulative net cash flow stays at "
      "or above 0; sample median");
  Row(table, "Payback never comes",
      ShareText(d.never_paid_back, page.realisations),
      ShareInterval(d.never_paid_back),
      "share whose cumulative flow ends below 0");
  const QuantileData& discounted = d.discounted_payback.quantiles[1];
  Row(table, "Discounted payback, P50",
      WithUnit(FigureText(discounted.value, kYearDecimals), "years"),
      IntervalText(discounted, kYearDecimals),
      "the same of the discounted flows");
  Row(table, "Discounted payback never comes",
      ShareText(d.never_discounted_paid_back, page.realisations),
      ShareInterval(d.never_discounted_paid_back),
      "share whose discounted cumulative flow ends below 0");
}

// The same explanatory text serves both rows, since each is the mean over the same worst tenth of
// the n realisations.
void ShortfallRows(const PageData& page, const DecisionData& d,
                   std::string& table) {
  const int64_t n = page.realisations;
  // (n + 9) / 10 is ceil(n / 10) in integer arithmetic. For example, n = 1,000 gives 100 and n =
  // 1,005 gives 101.
  const std::string worst = "expected shortfall: mean of the " +
                            FormatCount((n + 9) / 10) + " lowest of " +
                            FormatCount(n);
  // When rate_shortfall is unset, the row reads "below any rate" in place of a number.
  Row(table, "Worst tenth: mean rate of return",
      d.rate_shortfall ? FormatFixed(*d.rate_shortfall, kRateDecimals)
                       : "below any rate",
      "", worst);
  Row(table, "Worst tenth: mean NPV",
      WithUnit(FormatFixed(d.npv_shortfall, kMoneyDecimals), "million USD"), "",
      worst);
}

// d is null when only ranked rates exist. The discount, hurdle and money rows need decision
// figures, but the row for realisations without a rate depends only on page.no_rate.count. That
// row can therefore appear in a table that otherwise holds only the rates.
void SettingRows(const PageData& page, const DecisionData* d,
                 std::string& table) {
  if (d != nullptr) {
    Row(table, "Discount rate", RatePercent(d->discount_rate), "",
        "of the NPV, the levelised cost and the discounted payback "
        "(--discount)");
    Row(table, "Hurdle rate", RatePercent(d->hurdle), "",
        "the rate of return compared with (--hurdle)");
  }
  if (page.no_rate.count > 0) {
    Row(table, "Realisations without a rate of return",
        ShareText(page.no_rate, page.realisations), ShareInterval(page.no_rate),
        "none within the solver's interval: below any rate, their flows "
        "counted");
  }
  if (d != nullptr) {
    Row(table, "Money", "of the day (nominal)", "",
        "the price and the O&M cost escalate: nominal figures");
  }
}

}  // namespace

void DecisionSummarySection(const PageData& data, std::string& page) {
  // The rate rows are shown only when precision is set, and d points into the optional decision
  // figures or is null.
  const bool ranked = data.precision.has_value();
  const DecisionData* d = data.decision ? &*data.decision : nullptr;
  if (!ranked && d == nullptr) return;
  page +=
      "<section id=\"decision\">\n<h2>Decision figures</h2>\n<p>The figures "
      "a decision rests on, over " +
      RealisationsText(data.realisations) +
      ". P90, P50 and P10 are the values exceeded with 90 %, 50 % and 10 % "
      "probability: sample quantiles of the realisations (for a cost or a "
      "payback, where less is better, P90 is the favourable end). Every 95 % "
      "interval on this page is the Monte Carlo error of " +
      (data.fields ? "the study's" : "this run's") + " realisations. " +
      EscapeText(IntervalsSentence(data)) + "</p>\n";
  std::string table = "<table id=\"table-decision\">\n<tr>" +
                      HeaderCell("Figure", false) + HeaderCell("Value") +
                      HeaderCell("95 % interval") +
                      HeaderCell("What it is", false) + "</tr>\n";
  // Row order in the table: rates, then value, payback and shortfall figures, then the settings.
  if (ranked) RateRows(data, table);
  if (d != nullptr) {
    ValueRows(data, *d, table);
    PaybackRows(data, *d, table);
    ShortfallRows(data, *d, table);
  }
  SettingRows(data, d, table);
  page += WideTable(table + "</table>\n") + "</section>\n";
}

// How the shares' intervals are formed.
std::string ShareDefinition(const PageData& data) {
  // Without fields, each share has an exact per-run interval. With fields, the sentence names the
  // field count from FieldCount and describes the interval between clusters. Definitions appends
  // its own sentence after this one.
  if (!data.fields) {
    return "Shares of the realisations, each with its exact "
           "(Clopper-Pearson) 95 % interval.";
  }
  return "Shares of the pooled realisations, each with a 95 % interval from "
         "how the " +
         std::to_string(FieldCount(data)) +
         " fields' own shares spread about the pooled share (the standard "
         "error between the fields as clusters, with Student's factor for "
         "one degree of freedom fewer than the fields).";
}

// What each decision figure is, at the discount rate `at` ("10 %").
void Definitions(const PageData& data, const std::string& at,
                 std::string& page) {
  // Each pair is a term and its meaning, built around the rate text `at`. The loop below escapes
  // every pair into a dt/dd entry in array order, so reordering the array reorders the page.
  const std::pair<std::string, std::string> terms[] = {
      {"NPV at " + at,
       "The net cash flow of years 1 to the realisation's own last year, "
       "year i divided by (1 + " +
           at +
           ")^(i - 1): year 1 is not "
           "discounted, as the rate of return is solved. The flows are those "
           "the rate of return is solved from (the report's deduction only "
           "changes its means). The NPV at a realisation's own rate of return "
           "is therefore 0, and for a flow that changes sign once the NPV is "
           "below 0 exactly when the rate of return is below " +
           at + "."},
      {"Levelised cost at " + at,
       "The present value at " + at +
           " of every flow that is not "
           "electricity revenue (preparation, drilling, the plant, make-up "
           "wells, operation and maintenance, the penalty for late "
           "commissioning), counted as a positive cost, over the present value "
           "at " +
           at +
           " of the energy sold; USD per kWh, the unit of the "
           "price."},
      {"Payback and discounted payback",
       "Years from the start to the first point from which the cumulative "
       "net cash flow (not discounted; discounted at " +
           at +
           ") stays at "
           "or above 0 to the end of the realisation, linear within a year; "
           "never when the cumulative flow ends below 0. Quantiles count never "
           "as later than any year."},
      {"P(NPV < 0) and P(rate of return < hurdle)",
       ShareDefinition(data) +
           " A realisation without a rate of return counts as below any "
           "hurdle; its NPV counts as it is."},
      {"Worst tenth (expected shortfall)",
       "The mean rate of return and the mean NPV of the worst tenth of the "
       "realisations: the ceil(n / 10) lowest of n."},
      {"Money of the day",
       "The price and the O&M cost escalate, so the flows are nominal: the "
       "NPV at a nominal discount rate and the levelised cost so formed are "
       "nominal figures."}};
  page += "<dl class=\"definitions\">\n";
  for (const auto& [term, meaning] : terms) {
    page += "<dt>" + EscapeText(term) + "</dt>\n<dd>" + EscapeText(meaning) +
            "</dd>\n";
  }
  page += "</dl>\n";
}

// A chart under a heading of its own, kept together in print.
std::string Figure(std::string_view heading, const std::string& text,
                   const std::string& chart) {
  // The heading and the prose are escaped, but the chart is already markup and goes in unchanged.
  // The "keep" div wraps all three.
  return "<div class=\"keep\">\n<h3>" + EscapeText(heading) + "</h3>\n<p>" +
         EscapeText(text) + "</p>\n" + chart + "</div>\n";
}

// Writes the definitions first, then three figures in a fixed order: the NPV exceedance curve, the
// cumulative cash flow and the levelised cost histogram. Each chart function receives the whole
// PageData.
void DecisionChartsSection(const PageData& data, std::string& page) {
  if (!data.decision) return;
  const DecisionData& d = *data.decision;
  const std::string at = RatePercent(d.discount_rate);
  page += "<section id=\"value\">\n<h2>Value, payback and cost</h2>\n";
  Definitions(data, at, page);
  page += Figure(
      "NPV at " + at,
      "The share of the realisations whose NPV exceeds each value, read "
      "from their sorted NPVs (a large run is drawn through at most 500 of "
      "them, spread evenly over the ranks, which keeps the curve within a "
      "pixel). At 0 the curve lies below 1 by the chance of a loss, "
      "P(NPV < 0), marked with its 95 % interval; P90, P50 and P10 are "
      "where it crosses 0.9, 0.5 and 0.1.",
      NpvExceedanceChart(data));
  page += Figure(
      "Cumulative cash flow and payback",
      "The cumulative net cash flow (not discounted) at the end of each "
      "year: the median and the band from the 10 % to the 90 % quantile "
      "over the realisations, year by year (the band joins figures of "
      "different realisations, not one realisation's path). The vertical "
      "lines are the payback's P90, P50 and P10, counted in years from the "
      "start as the axis is; a payback that never comes counts as later "
      "than any year.",
      CumulativeChart(data));
  // The price's mean is formatted with kCostDecimals, the same decimals as the levelised cost
  // beside it.
  page += Figure(
      "Levelised cost of electricity at " + at,
      "The histogram of the realisations' levelised costs, with their P90, "
      "P50 and P10 and the electricity price's mean (the project's middle "
      "value, " +
          FormatFixed(d.price_mean, kCostDecimals) +
          " USD per kWh before escalation) marked. The price escalates over "
          "the years while the cost is levelised over them, so the two are "
          "not like for like: a cost below the price does not by itself "
          "make the project pay.",
      LevelisedCostChart(data));
  page += "</section>\n";
}

// For each of NPV, levelised cost and payback, writes one tornado chart in a "keep" div, followed
// by its sensitivity table when it has rows.
void DecisionSensitivitySection(const PageData& data, std::string& page) {
  if (!data.decision) return;
  const DecisionData& d = *data.decision;
  const std::string at = " at " + RatePercent(d.discount_rate);
  page +=
      "<section id=\"decision-sensitivity\">\n<h2>What moves the NPV, the "
      "levelised cost and the payback</h2>\n<p>For each figure, as for the "
      "rate of return: the rank correlation of each input's draw with the "
      "figure, and the figure's sample P50 among the realisations whose "
      "draw lies in the input's lowest tenth and among those in its highest "
      "tenth, with their 95 % intervals and counts; the inputs come in "
      "order of the swing between the two. A payback that never comes "
      "counts as later than any year, and a tenth whose P50 never comes "
      "gets no bar. " +
      EscapeText(IntervalsSentence(data)) + "</p>\n";
  // The data field refers to a FigureData inside d, so a Part is valid only while d is, which here
  // means within this call.
  struct Part {
    const char* heading;
    const char* id;
    const char* table_id;
    std::string figure;
    std::string axis;
    int decimals;
    const FigureData& data;
  };
  // Each entry fixes a figure's chart id, table id, label, axis title, decimals and source data,
  // with the axis title carrying the discount rate suffix.
  const Part parts[] = {
      {"NPV", "chart-tornado-npv", "table-sensitivity-npv", "NPV",
       "NPV" + at + ", million USD", kMoneyDecimals, d.npv},
      {"Levelised cost", "chart-tornado-levelised-cost",
       "table-sensitivity-levelised-cost", "levelised cost",
       "levelised cost" + at + ", USD per kWh", kCostDecimals,
       d.levelised_cost},
      {"Payback", "chart-tornado-payback", "table-sensitivity-payback",
       "payback", "payback, years from the start", kYearDecimals, d.payback},
  };
  for (const Part& part : parts) {
    // An empty sensitivity list becomes a null pointer. TornadoChart still receives the figure,
    // but no table follows it.
    const std::vector<SensitivityRow>* rows =
        part.data.sensitivity.empty() ? nullptr : &part.data.sensitivity;
    // With no counted realisation, the P50 is passed as NaN rather than reading a quantile that
    // was never set.
    double p50 = part.data.counted > 0 ? part.data.quantiles[1].value : NAN;
    page += "<div class=\"keep\">\n<h3>" + std::string(part.heading) +
            "</h3>\n" +
            TornadoChart(TornadoFigure{part.id, part.figure, part.axis,
                                       part.decimals, rows, p50}) +
            "</div>\n";
    if (rows != nullptr) {
      page += SensitivityTable(*rows, part.table_id, part.decimals);
    }
  }
  page += "</section>\n";
}

}  // namespace kestrune
