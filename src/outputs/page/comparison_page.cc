/*
 * Builds the comparison page as one HTML string by appending to it in a fixed order: the document
 * head with its inline styles, the heading, the headline table, the chart of rate-of-return
 * curves, the differences and the differing inputs. Each section helper takes the page by
 * reference and appends its own closed markup, so each section ends up where its call falls in
 * ComparisonPage. The overloads that take a comparison's results first turn them into
 * ComparisonPageData and then render that, so they produce the same page as rendering that data.
 * The headline table has one header row and then one cell per alternative in every row, so its
 * columns stay aligned.
 */
#include "outputs/page/comparison_page.h"

#include <cmath>
#include <functional>
#include <string_view>

#include "outputs/page/charts/alternatives_chart.h"
#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/comparison_page_data.h"
#include "outputs/page/difference_section.h"
#include "outputs/page/page_cells.h"
#include "outputs/page/page_style.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// "A, B and C".
std::string NameList(const ComparisonPageData& d) {
  // Joins the alternatives' names: with three it takes ", " before the second and " and " before
  // the last, giving "A, B and C"; with two it gives "A and B", with one just the name and with
  // none an empty string.
  std::string names;
  for (size_t i = 0; i < d.alternatives.size(); ++i) {
    if (i > 0) names += i + 1 == d.alternatives.size() ? " and " : ", ";
    names += d.alternatives[i].name;
  }
  return names;
}

const std::string& FirstName(const ComparisonPageData& d) {
  // Needs at least one alternative, because front() on an empty vector is undefined; the first
  // alternative is the one every other is set against.
  return d.alternatives.front().name;
}

// "0.1089 (0.1077 to 0.1100)", "never (24.5 to never)".
std::string WithInterval(const QuantileData& q, int decimals) {
  return FigureText(q.value, decimals) + " (" + IntervalText(q, decimals) + ")";
}

// "27 % (24 to 30 %)".
std::string ShareWithInterval(const ShareData& s) {
  // Only the upper bound carries the percent sign, so the lower bound is written as a bare number
  // with two significant digits: a share of 0.0075 with bounds 0.0015 and 0.0218 gives "0.75 %
  // (0.15 to 2.2 %)".
  return PercentText(s.share) + " (" + FormatSignificant(100 * s.lower, 2) +
         " to " + PercentText(s.upper) + ")";
}

// Writes the header: the title, a table of the run settings and each alternative's project file,
// then one list item per comparison stating how it pairs with the first alternative.
void Heading(const ComparisonPageData& d, std::string& page) {
  page += "<header>\n<h1>" +
          EscapeText("Comparison of alternatives: " + NameList(d)) +
          "</h1>\n<table class=\"heading\">\n";
  // Captures page by reference, so each call appends one finished table row in the order the calls
  // are made.
  auto row = [&](std::string_view name, std::string_view value) {
    page += "<tr>" + HeaderCell(name, false) + Cell(value, false) + "</tr>\n";
  };
  row("Program", "kestrune");
  row("Program version", d.version);
  row("Seed", std::to_string(d.seed) + " (every alternative)");
  row("Well fields", std::to_string(d.fields) + " for every alternative");
  // Only shown when the metrics were computed, which is when a discount rate is present.
  if (d.discount_rate) row("Discount rate", RatePercent(*d.discount_rate));
  row("Hurdle rate", RatePercent(d.hurdle));
  for (const AlternativeData& a : d.alternatives) {
    row("Alternative " + a.name, a.project_file);
  }
  page += "</table>\n<ul id=\"pairing\">\n";
  for (const ComparisonData& c : d.comparisons) {
    page += "<li>" +
            EscapeText(c.name + " against " + FirstName(d) + ": " + c.pairing) +
            "</li>\n";
  }
  page += "</ul>\n</header>\n";
}

// The rows of the headline table: a name and one cell per alternative.
void HeadlineRow(
    const ComparisonPageData& d, std::string& table, const std::string& name,
    const std::function<std::string(const AlternativeData&)>& cell) {
  // Writes one cell per alternative, in the same order as the header row from HeadlineSection, so
  // every row is as wide as the header.
  table += "<tr>" + HeaderCell(name, false);
  for (const AlternativeData& a : d.alternatives) table += Cell(cell(a));
  table += "</tr>\n";
}

void DecisionRows(const ComparisonPageData& d, std::string& table) {
  // Dereferences the discount rate without a check, so this must only be called when one is
  // present, as HeadlineSection ensures.
  const std::string at = " at " + RatePercent(*d.discount_rate);
  using Get = std::function<std::string(const AlternativeDecision&)>;
  auto row = [&](const std::string& name, const Get& get) {
    HeadlineRow(d, table, name, [&](const AlternativeData& a) {
      // An alternative without decision figures gets "not computed" instead of an empty cell, so
      // the row still has a cell for every column.
      return a.decision ? get(*a.decision) : std::string("not computed");
    });
  };
  row("NPV" + at + ", P50, million USD", [](const AlternativeDecision& x) {
    return WithInterval(x.npv_p50, kMoneyDecimals);
  });
  row("P(NPV < 0)", [](const AlternativeDecision& x) {
    return ShareWithInterval(x.npv_below_zero);
  });
  row("Levelised cost" + at + ", P50, USD per kWh",
      [](const AlternativeDecision& x) {
        // This is empty when no realisation sold energy, and the cell then says so.
        return x.levelised_cost_p50
                   ? WithInterval(*x.levelised_cost_p50, kCostDecimals)
                   : std::string("none (no energy sold)");
      });
  row("Payback, P50, years from the start", [](const AlternativeDecision& x) {
    return WithInterval(x.payback_p50, kYearDecimals);
  });
  row("P(rate of return < " + RatePercent(d.hurdle) + ")",
      [](const AlternativeDecision& x) {
        return ShareWithInterval(x.below_hurdle);
      });
}

std::string WellsText(const AlternativeData& a) {
  if (a.fewest_wells == a.most_wells) return std::to_string(a.fewest_wells);
  return std::to_string(a.fewest_wells) + " to " + std::to_string(a.most_wells);
}

std::string OutputText(const AlternativeData& a) {
  if (a.least_mw == a.most_mw) return ReportNumber(a.least_mw, 1);
  return ReportNumber(a.least_mw, 1) + " to " + ReportNumber(a.most_mw, 1);
}

void HeadlineSection(const ComparisonPageData& d, std::string& page) {
  page +=
      "<section id=\"headline\">\n<h2>Headline figures</h2>\n<p>" +
      EscapeText(
          "Each alternative's own figures, from its own realisations: P90, "
          "P50 and P10 are the values exceeded with 90 %, 50 % and 10 % "
          "probability (sample quantiles), each with its 95 % interval in "
          "brackets; shares with their 95 % intervals. " +
          std::string(d.fields > 1
                          ? "Over " + std::to_string(d.fields) +
                                " well fields each alternative's figures pool "
                                "its fields, and the intervals treat the "
                                "fields as independent clusters; the wells "
                                "are the fewest and the most of its fields."
                          : IntervalsSentence(1))) +
      "</p>\n";
  std::string table =
      "<table id=\"table-alternatives\">\n<tr>" + HeaderCell("Figure", false);
  for (const AlternativeData& a : d.alternatives) table += HeaderCell(a.name);
  table += "</tr>\n";
  HeadlineRow(d, table, "Production wells", WellsText);
  HeadlineRow(d, table, "Their output, MW", OutputText);
  HeadlineRow(d, table, "Realisations", [](const AlternativeData& a) {
    return FormatCount(a.realisations);
  });
  // q runs over 0, 1 and 2, picking P90, P50 and P10 both from kQuantileNames and from each
  // alternative's rates.
  for (int q = 0; q < 3; ++q) {
    HeadlineRow(d, table, std::string("Rate of return ") + kQuantileNames[q],
                [q](const AlternativeData& a) {
                  // An unranked alternative has no quantiles of its rate of return, so its cell
                  // shows "not ranked".
                  return a.ranked ? WithInterval(a.rates[q], kRateDecimals)
                                  : std::string("not ranked");
                });
  }
  // The row is added when at least one alternative has realisations without a rate; it then shows
  // every alternative, including the zero shares.
  bool without = false;
  for (const AlternativeData& a : d.alternatives) {
    without = without || a.no_rate.count > 0;
  }
  if (without) {
    HeadlineRow(
        d, table, "Without a rate of return",
        [](const AlternativeData& a) { return ShareWithInterval(a.no_rate); });
  }
  // The decision rows appear only with a discount rate, which DecisionRows itself requires.
  if (d.discount_rate) DecisionRows(d, table);
  page += WideTable(table + "</table>\n") + "</section>\n";
}

// Fixed explanatory text followed by a single chart that draws every alternative's exceedance
// curve.
void CurvesSection(const ComparisonPageData& d, std::string& page) {
  page +=
      "<section id=\"curves\">\n<h2>Rate of return of each "
      "alternative</h2>\n<p>For each alternative, the share of its "
      "realisations whose rate of return exceeds each value, stepping at "
      "their rates (a large run is drawn through at most 500 of them); the "
      "markers stand where each curve crosses 0.9, 0.5 and 0.1: its P90, "
      "P50 and P10. A curve further right does better.</p>\n" +
      AlternativesChart(d) + "</section>\n";
}

}  // namespace

// The sections are appended in reading order, so changing the order of these calls changes the
// order of the page.
std::string ComparisonPage(const ComparisonPageData& data) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>"
      "\n<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\"/>\n<title>" +
      EscapeText("kestrune: comparison of " + NameList(data)) +
      "</title>\n<style>" + kPageStyle + kStudyStyle +
      "</style>\n</head>\n<body>\n";
  Heading(data, page);
  HeadlineSection(data, page);
  CurvesSection(data, page);
  DifferenceSections(data, page);
  InputDifferencesSection(data, page);
  page += "</body>\n</html>\n";
  return page;
}

std::string ComparisonPage(const ComparisonResults& results,
                           const char* version) {
  // Turns the results into page data and renders that, so the page is the same as rendering
  // ComparisonPageDataOf directly.
  return ComparisonPage(ComparisonPageDataOf(results, version));
}

void WriteComparisonPage(const ComparisonResults& results, const char* version,
                         std::ostream& out) {
  out << ComparisonPage(results, version);
}

}  // namespace kestrune
