/*
 * Writes the sections of the comparison page: one section for each comparison of an alternative
 * against the first alternative, and one section listing the inputs that differ from it. Every
 * function takes alternatives[0] as the baseline, so it needs at least one alternative. For each
 * comparison, its paired flag selects the explanatory paragraph (PairedWords or UnpairedWords),
 * the table's columns and rows (PairedRow or UnpairedRow), and whether difference histograms are
 * drawn. Numeric cells go through Signed and SignedInterval, so finite values carry an explicit
 * sign.
 */
#include "outputs/page/difference_section.h"

#include <cmath>

#include "outputs/page/charts/chart_kit.h"
#include "outputs/page/charts/difference_histogram_chart.h"
#include "outputs/page/page_cells.h"
#include "outputs/page/svg.h"
#include "outputs/text/figure_text.h"
#include "outputs/text/number_text.h"

namespace kestrune {
namespace {

// How a paired comparison's figures are formed.
std::string PairedWords(const ComparisonPageData& d, const std::string& b,
                        const std::string& a) {
  // More than one well field selects the wording for clusters. Zero or one field selects Student's
  // t over the realisations and the exact binomial interval.
  const bool fields = d.fields > 1;
  return "They ran the same well fields from the same seeds and every "
         "realisation took as many random deviates in both, so realisation k "
         "of each is the same draw of the uncertain quantities. The figures "
         "are those of the differences " +
         b + " - " + a +
         ", realisation by realisation: their mean with its 95 % interval " +
         (fields ? "(a t interval over the " + std::to_string(d.fields) +
                       " well fields as clusters)"
                 : std::string("(Student's t over the realisations)")) +
         ", their P90, P50 and P10, and the share of the realisations in "
         "which " +
         b + " does better (a higher figure, or a rate of return where " + a +
         " has none) with its " +
         (fields ? "interval from the spread of the fields' own shares"
                 : std::string("exact binomial interval")) +
         ".";
}

// How an unpaired comparison's figures are formed.
std::string UnpairedWords(const ComparisonPageData& d, const std::string& b,
                          const std::string& a) {
  // The same split on the field count as in PairedWords, here choosing how the interval for the
  // difference of means is described.
  const std::string means =
      d.fields > 1
          ? "with an interval from the two standard errors between the well "
            "fields (the fields of each as independent clusters) combined as "
            "the root of their sum of squares, with Student's factor for one "
            "degree of freedom fewer than the fields"
          : "with Welch's 95 % interval (the variances of the two means "
            "added, with the Welch-Satterthwaite degrees of freedom)";
  return "The two are compared as independent samples: the difference of "
         "the P50s, P50 of " +
         b + " less P50 of " + a +
         ", with a 95 % half-width of sqrt(hA^2 + hB^2) from the half-widths "
         "hA and hB of the two P50s' own intervals; and the difference of "
         "the means, " +
         means + ".";
}

// Non-finite values go to FigureText, so only finite numbers reach SignedNumber.
std::string Signed(double value, int decimals) {
  if (!std::isfinite(value)) return FigureText(value, decimals);
  return SignedNumber(value, decimals);
}

std::string SignedInterval(const std::optional<Interval>& i, int decimals) {
  // The cell reads "no interval" when the interval is absent or either of its ends is NaN.
  if (!i || std::isnan(i->lower) || std::isnan(i->upper)) {
    return "no interval";
  }
  return Signed(i->lower, decimals) + " to " + Signed(i->upper, decimals);
}

void PairedRow(const std::string& name, const DifferenceData& x, int decimals,
               std::string& table) {
  table += "<tr>" + HeaderCell(name, false);
  // With no realisation that has the figure in both alternatives, one cell spans the seven columns
  // that follow the name in the paired header.
  if (x.counted == 0) {
    table += "<td colspan=\"7\">no realisation has the figure in both</td>";
  } else {
    table += Cell(Signed(x.mean, decimals)) +
             Cell(SignedInterval(x.mean_interval, decimals));
    // One cell per quantile, in the stored order, which must match the P90, P50 and P10 headers.
    for (const QuantileData& q : x.quantiles) {
      table += Cell(Signed(q.value, decimals));
    }
    // When better is unset, both share cells are left empty. Otherwise the lower end is scaled by
    // 100 and passed to FormatSignificant with 2, and the upper end goes through PercentText.
    table += Cell(x.better ? PercentText(x.better->share) : "") +
             Cell(x.better ? FormatSignificant(100 * x.better->lower, 2) +
                                 " to " + PercentText(x.better->upper)
                           : "");
  }
  table += "</tr>\n";
}

void UnpairedRow(const std::string& name, const DifferenceData& x, int decimals,
                 std::string& table) {
  // A missing P50 difference reads "none (a P50 below any rate)". The half-width is shown after a
  // plus-minus sign, or as "no interval" when it is missing.
  table += "<tr>" + HeaderCell(name, false) +
           Cell(x.p50_difference ? Signed(*x.p50_difference, decimals)
                                 : "none (a P50 below any rate)") +
           Cell(x.p50_half_width
                    ? "\u00b1" + FormatFixed(*x.p50_half_width, decimals)
                    : "no interval") +
           Cell(Signed(x.mean, decimals)) +
           Cell(SignedInterval(x.mean_interval, decimals)) + "</tr>\n";
}

void DifferenceTable(const ComparisonPageData& d, const ComparisonData& c,
                     const std::string& id, std::string& page) {
  // The first header cell names the difference, comparison minus baseline, and heads the column of
  // figure names.
  std::string table =
      "<table id=\"" + id + "\">\n<tr>" +
      HeaderCell(c.name + " - " + d.alternatives[0].name, false);
  // The NPV row names the discount rate and the unit only when a discount rate is set, otherwise
  // just "NPV".
  const std::string npv =
      d.discount_rate
          ? "NPV at " + RatePercent(*d.discount_rate) + ", million USD"
          : "NPV";
  // Paired tables have eight columns and unpaired tables five. The header and the row functions
  // must agree on this count.
  if (c.paired) {
    table += HeaderCell("Mean") + HeaderCell("95 % interval") +
             HeaderCell("P90") + HeaderCell("P50") + HeaderCell("P10") +
             HeaderCell(c.name + " does better in") +
             HeaderCell("95 % interval") + "</tr>\n";
    PairedRow("Rate of return", c.rate, kRateDecimals, table);
    if (c.npv) PairedRow(npv, *c.npv, kMoneyDecimals, table);
  } else {
    table += HeaderCell("P50 less P50") + HeaderCell("95 %") +
             HeaderCell("Mean less mean") + HeaderCell("95 % interval") +
             "</tr>\n";
    UnpairedRow("Rate of return", c.rate, kRateDecimals, table);
    if (c.npv) UnpairedRow(npv, *c.npv, kMoneyDecimals, table);
  }
  page += WideTable(table + "</table>\n");
}

void Histograms(const ComparisonPageData& d, const ComparisonData& c,
                const std::string& n, std::string& page) {
  const std::string& a = d.alternatives[0].name;
  // Unpaired alternatives have no differences per realisation, so a note takes the charts' place
  // and nothing else is drawn.
  if (!c.paired) {
    page += ChartNote(c.name + " and " + a +
                      " are not paired, so no realisation of one has a twin "
                      "in the other: there are no differences of "
                      "realisations to draw, and the figures above compare "
                      "the two as wholes.");
    return;
  }
  page +=
      "<div class=\"keep\">\n<h3>" +
      EscapeText("Differences of the rate of return, " + c.name + " - " + a) +
      "</h3>\n" +
      DifferenceHistogramChart(
          {"chart-differences-rate-" + n, "rate of return",
           c.name + " - " + a + ": rate of return, fraction per year",
           kRateDecimals, &c.rate_histogram, &c.rate}) +
      "</div>\n";
  // The NPV histogram needs both the NPV differences and their histogram. The rate histogram is
  // always drawn for paired comparisons.
  if (c.npv && c.npv_histogram) {
    const std::string at =
        d.discount_rate ? " at " + RatePercent(*d.discount_rate) : "";
    page += "<div class=\"keep\">\n<h3>" +
            EscapeText("Differences of the NPV, " + c.name + " - " + a) +
            "</h3>\n" +
            DifferenceHistogramChart(
                {"chart-differences-npv-" + n, "NPV",
                 c.name + " - " + a + ": NPV" + at + ", million USD",
                 kMoneyDecimals, &*c.npv_histogram, &*c.npv}) +
            "</div>\n";
  }
}

}  // namespace

void DifferenceSections(const ComparisonPageData& d, std::string& page) {
  const std::string& a = d.alternatives[0].name;
  for (size_t i = 0; i < d.comparisons.size(); ++i) {
    const ComparisonData& c = d.comparisons[i];
    // The 1-based index n makes the section, table and chart ids unique per comparison. For
    // example, the second comparison gets "comparison-2", "table-differences-2" and
    // "chart-differences-rate-2".
    const std::string n = std::to_string(i + 1);
    page += "<section id=\"comparison-" + n + "\">\n<h2>" +
            EscapeText(c.name + " against " + a) + "</h2>\n<p>" +
            EscapeText(c.name + " and " + a + ": " + c.pairing + ". " +
                       (c.paired ? PairedWords(d, c.name, a)
                                 : UnpairedWords(d, c.name, a))) +
            "</p>\n";
    DifferenceTable(d, c, "table-differences-" + n, page);
    Histograms(d, c, n, page);
    page += "</section>\n";
  }
}

void InputDifferencesSection(const ComparisonPageData& d, std::string& page) {
  const std::string& a = d.alternatives[0].name;
  page += "<section id=\"input-differences\">\n<h2>" +
          EscapeText("Inputs that differ from " + a) + "</h2>\n";
  // With no differing inputs, one sentence replaces the table and the section is closed here.
  if (d.inputs.empty()) {
    page += "<p>" + EscapeText("Every alternative has the inputs of " + a) +
            ".</p>\n</section>\n";
    return;
  }
  page += "<p>" +
          EscapeText(
              "Each quantity in which an alternative's inputs differ "
              "from those of " +
              a +
              ", its values as a project file holds them (a triple: "
              "mean - 1 sd, mean, mean + 1 sd).") +
          "</p>\n";
  std::string table = "<table id=\"table-input-differences\">\n<tr>" +
                      HeaderCell("Alternative", false) +
                      HeaderCell("Quantity", false) +
                      HeaderCell("Unit", false) + HeaderCell(a + "'s value") +
                      HeaderCell("Its value") + "</tr>\n";
  for (const InputDifference& x : d.inputs) {
    table += "<tr>" + Cell(x.alternative, false) + Cell(x.quantity, false) +
             Cell(x.unit, false) + Cell(x.first) + Cell(x.value) + "</tr>\n";
  }
  page += WideTable(table + "</table>\n");
  // Starts at 1 to skip the baseline. An alternative with no row in d.inputs gets a sentence
  // saying it shares the baseline's inputs, and differs scans the whole list to decide this.
  for (size_t i = 1; i < d.alternatives.size(); ++i) {
    const std::string& b = d.alternatives[i].name;
    bool differs = false;
    for (const InputDifference& x : d.inputs) differs |= x.alternative == b;
    if (!differs) {
      page += "<p>" + EscapeText(b + " has the inputs of " + a) + ".</p>\n";
    }
  }
  page += "</section>\n";
}

}  // namespace kestrune
