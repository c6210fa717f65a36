/*
 * Renders hand-built page data, from ThreeAlternativesPage, and checks the HTML. Each variant
 * changes a fresh copy of the data: no metrics, nothing to draw, figures that are not finite,
 * seven alternatives and names containing markup. Every result must be well-formed, have finite
 * attributes, unique ids and no scripts or external references. The other tests look for exact
 * fragments of the heading, the headline rows, the paired and unpaired sections, the wording used
 * over several well fields and the table of differing inputs.
 */
#include "outputs/page/comparison_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/comparison_fixtures_testutil.h"
#include "outputs/page/html_checks_testutil.h"

namespace kestrune {
namespace {

// A named change applied to a fresh copy of the fixture's data before it is rendered.
struct Variant {
  const char* name;
  std::function<void(ComparisonPageData&)> change;
};

const Variant kVariants[] = {
    {"three alternatives", [](ComparisonPageData&) {}},
    {"no metrics",
     [](ComparisonPageData& d) {
       // Removes every metric field together, so the data is consistent with the metrics never
       // having been computed.
       d.discount_rate.reset();
       for (AlternativeData& a : d.alternatives) a.decision.reset();
       for (ComparisonData& c : d.comparisons) {
         c.npv.reset();
         c.npv_histogram.reset();
       }
     }},
    {"nothing to draw",
     [](ComparisonPageData& d) {
       for (AlternativeData& a : d.alternatives) a.rate_exceedance.clear();
       d.comparisons[0].rate_histogram = {};
       // A NaN lower edge and width with one count cannot be drawn, so the page must show a note
       // in place of that chart.
       d.comparisons[0].npv_histogram = FigureClasses{kNaN, kNaN, {3}, 0};
     }},
    {"figures not finite",
     [](ComparisonPageData& d) {
       // Infinite and NaN values that must reach the text without ever putting a number that is
       // not finite into an attribute.
       d.alternatives[0].rates[1] = {-kInf, Interval{-kInf, 0.1}};
       d.alternatives[1].decision->payback_p50 = {kInf, std::nullopt};
       d.alternatives[2].decision->levelised_cost_p50.reset();
       d.alternatives[2].ranked = false;
       d.comparisons[0].rate.mean = kNaN;
       d.comparisons[0].rate.counted = 0;
       d.comparisons[1].rate.p50_difference.reset();
       d.comparisons[1].rate.mean_interval = Interval{kNaN, kInf};
     }},
    {"seven alternatives, none differing in inputs",
     [](ComparisonPageData& d) {
       // Pads with copies of the second alternative and of the first comparison, keeping one
       // comparison for each alternative after the first.
       d.alternatives.resize(7, d.alternatives[1]);
       d.comparisons.resize(6, d.comparisons[0]);
       d.inputs.clear();
     }},
    {"hostile names",
     [](ComparisonPageData& d) {
       // Names holding markup; the check that no "<b>" appears in the page shows they were
       // escaped.
       d.alternatives[0].name = "<b>\"a\"&";
       d.alternatives[1].project_file = "</td>\xF1";
       d.comparisons[1].pairing = "not paired, because <script>";
       d.inputs[0].first = "<i>";
     }},
};

TEST(ComparisonPageTest, EveryPageIsWellFormedWithFiniteGeometry) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    ComparisonPageData d = ThreeAlternativesPage();
    v.change(d);
    const std::string page = ComparisonPage(d);
    // The page must open with the doctype and end with the closing html tag, so nothing is written
    // after it.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    EXPECT_EQ(NestingFault(page), "");
    EXPECT_EQ(BadAttributes(page), std::vector<std::string>{});
    EXPECT_EQ(RepeatedIds(page), std::vector<std::string>{});
    // A self-contained page loads nothing from elsewhere and carries no script.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("href="), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
  }
}

// A row of cells after its header cell.
std::string Row(const std::string& name,
                const std::vector<std::string>& cells) {
  // Builds a headline row exactly as the page writes it: a plain header cell, then numeric cells.
  std::string row = "<tr><th>" + name + "</th>";
  for (const std::string& c : cells) row += "<td class=\"num\">" + c + "</td>";
  return row + "</tr>";
}

TEST(ComparisonPageTest, TheHeadingAndTheHeadlineFiguresSideBySide) {
  const std::string page = ComparisonPage(ThreeAlternativesPage());
  for (const std::string& part :
       {std::string("<h1>Comparison of alternatives: base, high-price and "
                    "strong-wells</h1>"),
        std::string("<tr><th>Seed</th><td>42 (every alternative)</td></tr>"),
        std::string("<tr><th>Discount rate</th><td>10 %</td></tr>"),
        std::string("<tr><th>Hurdle rate</th><td>10 %</td></tr>"),
        std::string("<li>high-price against base: paired (common random "
                    "numbers)</li>"),
        std::string("<li>strong-wells against base: not paired, because the "
                    "well field takes 34 deviates"),
        std::string("<tr><th>Figure</th><th class=\"num\">base</th><th "
                    "class=\"num\">high-price</th><th "
                    "class=\"num\">strong-wells</th></tr>"),
        Row("Production wells", {"16", "16", "13"}),
        Row("Their output, MW", {"66.0", "66.0", "66.2"}),
        Row("Rate of return P50",
            {"0.1000 (0.0950 to 0.1050)", "0.1500 (0.1450 to 0.1550)",
             "0.1200 (0.1200 to 0.1200)"}),
        Row("NPV at 10 %, P50, million USD",
            {"14.3 (12.2 to 16.4)", "29.3 (27.2 to 31.4)",
             "14.3 (12.2 to 16.4)"}),
        Row("P(NPV &lt; 0)",
            {"26 % (18 to 36 %)", "26 % (18 to 36 %)", "26 % (18 to 36 %)"}),
        Row("Payback, P50, years from the start",
            {"12.3 (12.1 to 12.5)", "10.8 (10.6 to 11.0)",
             "12.3 (12.1 to 12.5)"}),
        Row("P(rate of return &lt; 10 %)",
            {"27 % (19 to 37 %)", "27 % (19 to 37 %)", "27 % (19 to 37 %)"})}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // No alternative lacks a rate, so there is no row for them.
  EXPECT_EQ(page.find("Without a rate of return"), std::string::npos);
  EXPECT_EQ(Count(page, "id=\"chart-alternatives\""), 1u);
  // Every alternative's figures come from its one well field.
  EXPECT_NE(page.find("The intervals hold for the one well field this run "
                      "drew"),
            std::string::npos);

  ComparisonPageData fields = ThreeAlternativesPage();
  // Four fields, with wider ranges for strong-wells and three realisations without a rate for
  // high-price, which makes the no-rate row appear for every column.
  fields.fields = 4;
  fields.alternatives[2].fewest_wells = 11;
  fields.alternatives[2].least_mw = 61.5f;
  fields.alternatives[1].no_rate = {3, 0.0075, 0.0015, 0.0218};
  const std::string over_fields = ComparisonPage(fields);
  EXPECT_NE(over_fields.find(Row("Production wells", {"16", "16", "11 to 13"})),
            std::string::npos);
  EXPECT_NE(over_fields.find(
                Row("Their output, MW", {"66.0", "66.0", "61.5 to 66.2"})),
            std::string::npos);
  EXPECT_NE(over_fields.find(Row("Without a rate of return",
                                 {"0 % (0 to 3.6 %)", "0.75 % (0.15 to 2.2 %)",
                                  "0 % (0 to 3.6 %)"})),
            std::string::npos);
  EXPECT_NE(over_fields.find("<tr><th>Well fields</th><td>4 for every "
                             "alternative</td></tr>"),
            std::string::npos);
  // The page escapes the apostrophe as &#39;.
  EXPECT_NE(over_fields.find("Over 4 well fields each alternative&#39;s "
                             "figures pool its fields"),
            std::string::npos);
}

TEST(ComparisonPageTest,
     PairedDifferencesWithTheirHistogramsUnpairedWithANote) {
  const std::string page = ComparisonPage(ThreeAlternativesPage());
  // Cuts the page between the two comparison sections so that each can be checked on its own.
  const size_t paired = page.find("<section id=\"comparison-1\">");
  const size_t unpaired = page.find("<section id=\"comparison-2\">");
  ASSERT_NE(paired, std::string::npos);
  ASSERT_NE(unpaired, std::string::npos);
  const std::string one = page.substr(paired, unpaired - paired);
  const std::string two =
      page.substr(unpaired, page.find("</section>", unpaired) - unpaired);
  EXPECT_NE(one.find("<h2>high-price against base</h2>\n<p>high-price and "
                     "base: paired (common random numbers). They ran the "
                     "same well fields"),
            std::string::npos);
  EXPECT_NE(one.find("their mean with its 95 % interval (Student&#39;s t "
                     "over the realisations)"),
            std::string::npos);
  EXPECT_NE(one.find(Row("Rate of return",
                         {"+0.0200", "+0.0190 to +0.0210", "+0.0150", "+0.0200",
                          "+0.0300", "100 %", "96 to 100 %"})),
            std::string::npos);
  EXPECT_NE(one.find(Row("NPV at 10 %, million USD",
                         {"+15.0", "+14.5 to +15.5", "+10.0", "+15.0", "+20.0",
                          "100 %", "96 to 100 %"})),
            std::string::npos);
  EXPECT_EQ(Count(one, "id=\"chart-differences-rate-1\""), 1u);
  EXPECT_EQ(Count(one, "id=\"chart-differences-npv-1\""), 1u);
  // The paired section draws both histograms and so has no note.
  EXPECT_EQ(Count(one, "class=\"note\""), 0u);

  EXPECT_NE(two.find("strong-wells and base: not paired, because the well "
                     "field takes 34 deviates in strong-wells and 40 in base"),
            std::string::npos);
  EXPECT_NE(two.find("with a 95 % half-width of sqrt(hA^2 + hB^2) from the "
                     "half-widths hA and hB of the two P50s&#39; own "
                     "intervals; and the difference of the means, with "
                     "Welch&#39;s 95 % interval"),
            std::string::npos);
  EXPECT_NE(two.find(Row("Rate of return", {"+0.0200", "\u00b10.0071",
                                            "+0.0080", "+0.0040 to +0.0120"})),
            std::string::npos);
  EXPECT_NE(two.find(Row("NPV at 10 %, million USD",
                         {"+3.5", "\u00b13.0", "+4.2", "-1.5 to +10.0"})),
            std::string::npos);
  // The unpaired section has no chart, only the note that follows.
  EXPECT_EQ(two.find("<svg"), std::string::npos);
  EXPECT_NE(two.find("<p class=\"note\">strong-wells and base are not "
                     "paired, so no realisation of one has a twin in the "
                     "other"),
            std::string::npos);

  // Over several fields the intervals are the fields'.
  ComparisonPageData fields = ThreeAlternativesPage();
  // Over several fields the intervals are cluster intervals over the fields, so the wording
  // changes and Welch's interval is no longer mentioned.
  fields.fields = 5;
  const std::string over_fields = ComparisonPage(fields);
  EXPECT_NE(over_fields.find("(a t interval over the 5 well fields as "
                             "clusters)"),
            std::string::npos);
  EXPECT_NE(over_fields.find("with an interval from the two standard errors "
                             "between the well fields"),
            std::string::npos);
  EXPECT_EQ(over_fields.find("Welch"), std::string::npos);
}

TEST(ComparisonPageTest, TheInputsThatDifferFromTheFirst) {
  ComparisonPageData d = ThreeAlternativesPage();
  std::string page = ComparisonPage(d);
  EXPECT_NE(page.find("<tr><th>Alternative</th><th>Quantity</th><th>Unit</th>"
                      "<th class=\"num\">base&#39;s value</th><th "
                      "class=\"num\">Its value</th></tr>\n<tr><td>high-price"
                      "</td><td>price</td><td>USD per kWh</td><td "
                      "class=\"num\">0.04 0.05 0.06</td><td class=\"num\">0.09 "
                      "0.1 0.11</td></tr>"),
            std::string::npos);
  EXPECT_EQ(page.find("has the inputs of base"), std::string::npos);
  // Removing the last input row leaves strong-wells with no differences, and the page says so;
  // clearing every row replaces the table with a single sentence.
  d.inputs.pop_back();
  page = ComparisonPage(d);
  EXPECT_NE(page.find("<p>strong-wells has the inputs of base.</p>"),
            std::string::npos);
  d.inputs.clear();
  page = ComparisonPage(d);
  EXPECT_NE(page.find("<p>Every alternative has the inputs of base.</p>"),
            std::string::npos);
  EXPECT_EQ(page.find("table-input-differences"), std::string::npos);
}

}  // namespace
}  // namespace kestrune
