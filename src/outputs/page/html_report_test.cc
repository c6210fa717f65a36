/*
 * Tests the HTML report page against the example fixtures. Each entry of a table of changes is
 * applied to a fresh example page, and the result must keep well-formed nesting and finite
 * geometry, fetch nothing, repeat no id, and match what the stream writer produces. Further tests
 * check the checkers themselves, the rounding of digits in the tables, escaping of text, and the
 * rows of the decision table. The last test covers a study over several well fields, which pools
 * its intervals and leaves out the text report's figures. Every test renders with HtmlReport and
 * searches the returned string for exact substrings.
 */
#include "outputs/page/html_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/page/charts/chart_testutil.h"
#include "outputs/page/html_checks_testutil.h"
#include "outputs/page/page_fixtures_testutil.h"

namespace kestrune {
namespace {

// A named change to a page; the name labels each failure through SCOPED_TRACE, so a failing
// variant can be told apart from the others in the loop.
struct Variant {
  const char* name;
  std::function<void(PageData&)> change;
};

// Pages the program can be asked to write, from ordinary to degenerate.
const Variant kVariants[] = {
    {"example", [](PageData&) {}},
    {"one realisation", [](PageData& d) { d = OneRealisationPage(); }},
    {"all rates equal",
     [](PageData& d) {
       // Every class is set to the same midpoint and a zero count, and then the first class gets
       // every realisation: a histogram of zero width with a single non-empty class.
       d.class_width = 0;
       for (RateClass& c : d.rate_classes) c = {0.12f, 0, 0.0f};
       d.rate_classes[0].count = d.realisations;
     }},
    {"rates not finite",
     [](PageData& d) {
       // The class width, the report's three rates and every sample quantile become NaN, and no
       // quantile keeps an interval.
       d.class_width = kNaN;
       d.report_rates = std::array<float, 3>{kNaN, kNaN, kNaN};
       for (QuantileData& q : d.rates) q = {kNaN, std::nullopt};
     }},
    {"kept going: no report histogram, rates below any",
     [](PageData& d) {
       // With no classes and no report rates, only the sample quantiles remain; the first quantile
       // is minus infinity with an interval that starts at minus infinity.
       d.rate_classes.clear();
       d.report_rates.reset();
       d.last_realisation.reset();
       // The same count, share and interval bounds the decision test later shows as "12 % (120 of
       // 1,000)" and "10 to 14 %".
       d.no_rate = {120, 0.12, 0.1, 0.14};
       d.rates[0] = {-kInf, Interval{-kInf, 0.01}};
       // Each year loses its report mean and spread, since this run has no text report figures.
       for (YearData& y : d.years) y.report_mean = y.report_spread = {};
     }},
    {"impossible draws",
     [](PageData& d) {
       // Two input quantities whose draws fell outside their range, each with a count.
       d.impossible_draws = {
           {"Capacity factor", "0 to 1 fraction", 23},
           {"Plant construction time", "at least 0 years", 1}};
     }},
    {"infinite rate",
     [](PageData& d) { d.rate_classes.back().midpoint = kInf; }},
    {"no years", [](PageData& d) { d.years.clear(); }},
    {"means not finite",
     [](PageData& d) {
       // All six figures of every year are NaN, and the optional slot is left empty.
       for (YearData& y : d.years) {
         y = {kNaN, kNaN, kNaN, std::nullopt, kNaN, kNaN};
       }
     }},
    {"some spreads not finite",
     [](PageData& d) {
       // Only two years are broken, one with a NaN spread and one with an infinite spread, so the
       // other years still draw around them.
       d.years[3].spread = kNaN;
       d.years[20].spread = kInf;
     }},
    {"one year, marks outside it",
     [](PageData& d) {
       // A single year, while all three commissioning marks sit at negative years outside it.
       d.years.resize(1);
       d.commissioning = YearRange{-3, -4, -2};
     }},
    {"no optional parts",
     [](PageData& d) {
       // With both optional parts gone, the first test also expects no precision sentence.
       d.sensitivity.reset();
       d.precision.reset();
     }},
    {"empty sensitivity", [](PageData& d) { d.sensitivity->clear(); }},
    {"sensitivity not finite",
     [](PageData& d) {
       (*d.sensitivity)[0].correlation = std::nan("");
       (*d.sensitivity)[1].groups->low_p50.value = kNaN;
       (*d.sensitivity)[2].groups->high_p50.interval->upper = kInf;
       // Also makes the second rate quantile NaN, alongside the broken sensitivity rows.
       d.rates[1].value = kNaN;
     }},
    {"one checkpoint", [](PageData& d) { d.precision->trace.resize(1); }},
    {"checkpoints without intervals or values",
     [](PageData& d) {
       // Every checkpoint loses its first interval, gets a NaN upper end on the second interval
       // and a NaN value on the third; the first checkpoint also has zero realisations.
       for (Checkpoint& c : d.precision->trace) {
         c.quantiles[0].interval.reset();
         c.quantiles[1].interval->upper = std::nan("");
         c.quantiles[2].value = std::nan("");
       }
       d.precision->trace[0].realisations = 0;
     }},
    {"no decision figures", [](PageData& d) { d.decision.reset(); }},
    {"decision figures not finite",
     [](PageData& d) {
       DecisionData& m = *d.decision;
       // The same breakage goes into each of the three figures: mean, quantiles, class width and
       // the first sensitivity row's low-group P50.
       for (FigureData* f : {&m.npv, &m.levelised_cost, &m.payback}) {
         f->mean = kNaN;
         for (QuantileData& q : f->quantiles) q = {kNaN, std::nullopt};
         f->classes.width = kNaN;
         (*f).sensitivity[0].groups->low_p50.value = kInf;
       }
       m.npv_exceedance[3].value = kInf;
       // The fifth cumulative point mixes NaN with both infinities.
       m.cumulative[4] = {kNaN, kInf, -kInf};
       m.price_mean = kNaN;
       m.npv_shortfall = kNaN;
     }},
    {"no energy sold, paybacks never come",
     [](PageData& d) {
       DecisionData& m = *d.decision;
       // An empty levelised cost with every realisation counted as not finite, which is how a run
       // that sold no energy looks.
       m.levelised_cost = FigureData{};
       m.levelised_cost.classes.not_finite = d.realisations;
       for (FigureData* f : {&m.payback, &m.discounted_payback}) {
         f->finite = 0;
         for (QuantileData& q : f->quantiles) {
           q = {kInf, Interval{kInf, kInf}};
         }
         f->classes = {0, 0, {}, d.realisations};
       }
       // The payback that never comes covers all 1,000 realisations, a share of 1.
       m.never_paid_back = m.never_discounted_paid_back = {1000, 1, 0.9963, 1};
     }},
    {"three well fields", [](PageData& d) { d = ThreeFieldPage(); }},
    {"three well fields, little known",
     [](PageData& d) {
       d = ThreeFieldPage();
       // A three-field study with no splits, no pooled rates, only one overlap entry, a NaN P50 in
       // each field and no decision figures.
       d.fields->rate_split.reset();
       d.fields->npv_split.reset();
       d.fields->overlapping = {1};
       d.fields->pooled_rates.clear();
       for (FieldData& f : d.fields->rows) f.p50 = {kNaN, std::nullopt};
       d.decision.reset();
     }},
    {"hostile text",
     [](PageData& d) {
       // Markup, quotes, an ampersand and raw bytes in every free text the page prints, which must
       // neither break the nesting nor add a script.
       d.project_file = "<script>alert(\"x\")</script>&\xF1.dat";
       d.version = "1' onload='x";
       (*d.sensitivity)[0].name = "</svg><b>";
       (*d.sensitivity)[0].high = "\x01";
       d.impossible_draws = {{"<i>", "&", 1}};
     }},
};

// Each variant starts again from ExamplePage, so the changes never add up from one variant to the
// next.
TEST(HtmlPageTest, EveryPageIsWellFormedWithFiniteGeometry) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    PageData d = ExamplePage();
    v.change(d);
    std::string page = HtmlReport(d);
    // rfind at position 0 tests only for a prefix: the page must begin with the doctype and the
    // html tag.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    // The last 8 characters must be exactly "</html>\n".
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    // NestingFault is empty when every tag closes in order; BadAttributes lists each attribute
    // whose value holds NaN or inf.
    EXPECT_EQ(NestingFault(page), "");
    EXPECT_EQ(BadAttributes(page), std::vector<std::string>{});
    // Self-contained: nothing is fetched.
    EXPECT_EQ(page.find("src="), std::string::npos);
    // No href and no script tag either, so the page loads nothing from outside.
    EXPECT_EQ(page.find("href="), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // Streaming the page through WriteHtmlReport must give the same bytes as HtmlReport.
    std::ostringstream out;
    WriteHtmlReport(d, out);
    EXPECT_EQ(out.str(), page);
    // The precision sentence comes with the precision part, and only then.
    EXPECT_EQ(page.find("class=\"precision-sentence\"") != std::string::npos,
              d.precision.has_value());
    // RepeatedIds looks across the whole page, so the same id inside two separate svg elements
    // still counts as repeated.
    EXPECT_EQ(RepeatedIds(page), std::vector<std::string>{});
  }
}

// Checks the checkers, so that a pass in the test above means something: crossed tags, an unclosed
// div, and a ">" inside an attribute value that must not be read as the end of a tag.
TEST(HtmlPageTest, TheNestingCheckFindsFaults) {
  EXPECT_EQ(NestingFault("<p><b></p></b>"), "</p> closes <b>");
  EXPECT_EQ(NestingFault("<div><p>text</p>"), "<div> not closed");
  EXPECT_EQ(NestingFault("<svg><line x=\"1>2\"/></svg>"), "");
  EXPECT_EQ(RepeatedIds("<svg id=\"a\"><pattern id=\"h\"/></svg><svg "
                        "id=\"b\"><pattern id=\"h\"/></svg>"),
            std::vector<std::string>{"h"});
  EXPECT_EQ(BadAttributes("<line x1=\"NaN\" y1=\"3\"/><path d=\"M1 inf\"/>"),
            (std::vector<std::string>{"x1=\"NaN\"", "d=\"M1 inf\""}));
}

TEST(HtmlPageTest, ExamplePageHasEveryChartAndTable) {
  std::string page = HtmlReport(ExamplePage());
  for (const char* id :
       {"id=\"chart-cash-flow\"", "id=\"chart-rate-histogram\"",
        "id=\"chart-tornado\"", "id=\"chart-convergence\"",
        "id=\"table-cash-flow\"", "id=\"table-histogram\"",
        "id=\"table-thresholds\"", "id=\"table-sensitivity\"",
        "id=\"table-convergence\"", "id=\"table-decision\"",
        "id=\"chart-npv-exceedance\"", "id=\"chart-cumulative\"",
        "id=\"chart-levelised-cost\"", "id=\"chart-tornado-npv\"",
        "id=\"chart-tornado-levelised-cost\"", "id=\"chart-tornado-payback\"",
        "id=\"table-sensitivity-npv\"",
        "id=\"table-sensitivity-levelised-cost\"",
        "id=\"table-sensitivity-payback\""}) {
    // Count counts exact substrings, so each id must appear exactly once: present, and not
    // duplicated.
    EXPECT_EQ(Count(page, id), 1u) << id;
  }
  // A note appears only when something stands in for a part; the example page has every part, so
  // it has none.
  EXPECT_EQ(Count(page, "class=\"note\""), 0u);
  EXPECT_NE(page.find("<h1>Monte Carlo results: Project01.dat</h1>"),
            std::string::npos);
  EXPECT_NE(page.find("P50 is known to \u00b10.0012 (95 %); about 5,300 "
                      "realisations would reach \u00b10.0005."),
            std::string::npos);
}

TEST(HtmlPageTest, TablesCarryTheirDigits) {
  PageData d = FiveClassPage();
  // Numbers chosen to fall exactly on rounding ties, so the expected cells show which way the page
  // rounds.
  d.wells = {12, 55.5f, 150.25f, 4, 612.7f};
  d.years = {
      {-12.3125, -12.3125, 3.1, Interval{-12.75, -11.8125}, -12.345f, 3.1f},
      {0.5, 0.375, kNaN, std::nullopt, 0.375f, kNaN},
      {-0.0, -0.0, 7.89, std::nullopt, std::nullopt, std::nullopt}};
  // Gives the cells "0.125", "37" and "0.850" in the histogram table.
  d.rate_classes[0] = {0.125f, 37, 0.85f};
  // The report's rates go to three decimals, for example 0.1234f gives "0.123".
  d.report_rates = std::array<float, 3>{0.0812f, 0.1234f, 0.2f};
  d.rates = {QuantileData{0.08125, Interval{0.0801, 0.0832}},
             QuantileData{0.125, std::nullopt},
             QuantileData{0.2, Interval{0.19, 0.21}}};
  std::string page = HtmlReport(d);
  // Builds the expected text of a row made only of numeric cells.
  auto row = [](std::vector<std::string> cells) {
    std::string r = "<tr>";
    for (const std::string& c : cells) r += "<td class=\"num\">" + c + "</td>";
    return r + "</tr>";
  };
  // Exact binary ties go to the even digit: -12.3125 gives -12.31, -11.8125 gives -11.81 and 0.375
  // gives 0.38; -12.345f is not exact and so gives -12.35; -0.0 keeps its sign.
  for (const std::string& expected :
       {// 150.25 is an exact tie and goes to the even 150.2.
        std::string("<td class=\"num\">12</td><td class=\"num\">55.5</td>"
                    "<td class=\"num\">150.2</td>"),
        std::string("<td class=\"num\">612.7</td>"),
        // The exact figures to two decimals, then the report's own.
        row({"1", "-12.31", "-12.75 to -11.81", "3.10", "-12.31", "-12.35",
             "3.10"}),
        // A spread that is not a number reads as in the report.
        row({"2", "0.38", "no interval", "NaN", "0.50", "0.38", "NaN"}),
        row({"3", "-0.00", "no interval", "7.89", "-0.00", "", ""}),
        row({"0.125", "37", "0.850"}),
        // The sample quantiles to four decimals, then the report's three.
        row({"0.0813", "0.1250", "0.2000"}),
        row({"0.0801 to 0.0832", "no interval", "0.1900 to 0.2100"}),
        row({"0.081", "0.123", "0.200"})}) {
    std::string found = expected;
    // The rows of the thresholds' table start with a header cell.
    size_t at = page.find(found.substr(4));
    // Prints the expected text when it is missing, so a failure shows which row it was.
    EXPECT_NE(at, std::string::npos) << expected;
  }
}

TEST(HtmlPageTest, TextIsEscaped) {
  PageData d = ExamplePage();
  d.project_file = "<b>a&b</b>.dat";
  (*d.sensitivity)[0].name = "price <\"USD\">";
  std::string page = HtmlReport(d);
  // Any raw <b> on the page would mean the project file's name reached the page without escaping.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Monte Carlo results: &lt;b&gt;a&amp;b&lt;/b&gt;"
                      ".dat</h1>"),
            std::string::npos);
  // Double quotes also become &quot; in the escaped text.
  EXPECT_NE(page.find("price &lt;&quot;USD&quot;&gt;"), std::string::npos);
}

// The row of the decision table named `name`: its value and its interval.
std::string DecisionRow(const std::string& name, const std::string& value,
                        const std::string& interval) {
  // Stops after the interval cell and leaves the row open, so a row that has more cells still
  // matches.
  return "<tr><th>" + name + "</th><td class=\"num\">" + value +
         "</td><td class=\"num\">" + interval + "</td>";
}

TEST(HtmlPageTest, DecisionFiguresComeFirstEachWithItsInterval) {
  std::string page = HtmlReport(ExamplePage());
  // The decision section must come before the section of the well field.
  const size_t decision = page.find("<section id=\"decision\">");
  ASSERT_NE(decision, std::string::npos);
  EXPECT_LT(decision, page.find("<section id=\"well-field\">"));
  // Limits the search to the decision section: from its start up to the first "</section>" after
  // it.
  const std::string table =
      page.substr(decision, page.find("</section>", decision) - decision);
  for (const std::string& row :
       {DecisionRow("Rate of return P90", "0.0834", "0.0812 to 0.0853"),
        DecisionRow("The report&#39;s P90, P50, P10", "0.083, 0.109, 0.138",
                    ""),
        DecisionRow("NPV at 10 %, P50", "14.3 million USD", "12.2 to 16.4"),
        DecisionRow("NPV at 10 %, mean", "16.4 million USD", ""),
        DecisionRow("P(NPV &lt; 0)", "26 % (258 of 1,000)", "23 to 29 %"),
        DecisionRow("P(rate of return &lt; 10 %)", "27 % (267 of 1,000)",
                    "24 to 30 %"),
        DecisionRow("Levelised cost at 10 %, P50", "0.0493 USD per kWh",
                    "0.0488 to 0.0498"),
        DecisionRow("Payback, P50", "12.3 years", "12.1 to 12.5"),
        DecisionRow("Payback never comes", "0 % (0 of 1,000)", "0 to 0.37 %"),
        DecisionRow("Discounted payback, P50", "24.0 years", "23.3 to 24.7"),
        DecisionRow("Discounted payback never comes", "27 % (267 of 1,000)",
                    "24 to 30 %"),
        DecisionRow("Worst tenth: mean rate of return", "0.0785", ""),
        DecisionRow("Worst tenth: mean NPV", "-24.9 million USD", ""),
        DecisionRow("Discount rate", "10 %", ""),
        DecisionRow("Hurdle rate", "10 %", ""),
        DecisionRow("Money", "of the day (nominal)", "")}) {
    EXPECT_NE(table.find(row), std::string::npos) << row;
  }
  EXPECT_NE(table.find("mean of the 100 lowest of 1,000"), std::string::npos);
  EXPECT_NE(table.find("The intervals hold for the one well field this run "
                       "drew"),
            std::string::npos);
  // The example run did not keep going, so it has no row for realisations without a rate.
  EXPECT_EQ(table.find("Realisations without a rate of return"),
            std::string::npos);

  // A run that kept going: the realisations without a rate, and a worst
  // tenth below any rate.
  PageData kept = ExamplePage();
  // 0.1005 and 0.1418 round to the "10 to 14 %" shown below; a discount rate of 0.075 reads "7.5
  // %", both in the NPV row's name and in the discount rate row.
  kept.no_rate = {120, 0.12, 0.1005, 0.1418};
  kept.decision->rate_shortfall.reset();
  kept.decision->discount_rate = 0.075;
  page = HtmlReport(kept);
  for (const std::string& row :
       {DecisionRow("Realisations without a rate of return",
                    "12 % (120 of 1,000)", "10 to 14 %"),
        DecisionRow("Worst tenth: mean rate of return", "below any rate", ""),
        DecisionRow("NPV at 7.5 %, P50", "14.3 million USD", "12.2 to 16.4"),
        DecisionRow("Discount rate", "7.5 %", "")}) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }

  // Without decision figures the table holds the rates alone; without
  // those as well, there is no table.
  PageData rates_only = ExamplePage();
  // With no decision figures, the rate rows remain but no NPV row does; once precision is gone as
  // well, the whole table goes.
  rates_only.decision.reset();
  page = HtmlReport(rates_only);
  EXPECT_NE(page.find(DecisionRow("Rate of return P50", "0.1089",
                                  "0.1077 to 0.1100")),
            std::string::npos);
  EXPECT_EQ(page.find("NPV at"), std::string::npos);
  rates_only.precision.reset();
  EXPECT_EQ(HtmlReport(rates_only).find("id=\"table-decision\""),
            std::string::npos);
}

TEST(HtmlPageTest, PaybacksThatNeverComeAndCostsWithoutEnergySaySo) {
  PageData d = ExamplePage();
  DecisionData& m = *d.decision;
  // An infinite P50 reads "never", and an infinite upper end reads "24.5 to never".
  m.payback.quantiles[1] = {kInf, Interval{24.5, kInf}};
  m.levelised_cost = FigureData{};
  std::string page = HtmlReport(d);
  EXPECT_NE(page.find(DecisionRow("Payback, P50", "never", "24.5 to never")),
            std::string::npos);
  EXPECT_NE(page.find(DecisionRow("Levelised cost at 10 %, P50",
                                  "none (no energy sold)", "")),
            std::string::npos);
}

// A study over several well fields: every part that would say its intervals
// hold for the one field a run drew says instead that they are pooled over
// the fields as clusters; the text report's figures, which belong to one
// field, give way to the pooled ones; the fields get a section and charts
// of their own.
TEST(HtmlPageTest, AStudyOverFieldsPoolsItsIntervalsAndLeavesOutTheReport) {
  // The text IntervalsSentence gives for 3 fields.
  const std::string pooled =
      "The intervals are pooled over the 3 well fields of this study and "
      "treat the fields as independent clusters of realisations.";
  const std::string page = HtmlReport(ThreeFieldPage());
  // Decision figures, cash flow, rate of return and both sensitivity parts.
  EXPECT_EQ(Count(page, pooled), 5u);
  EXPECT_EQ(Count(page, "one well field this run drew"), 0u);
  EXPECT_NE(page.find("Monte Carlo error of the study's realisations."),
            std::string::npos);
  // The share wording that ShareIntervalWords gives for a study; neither name of the binomial
  // interval may appear.
  EXPECT_NE(page.find("share of the realisations with a loss; interval from "
                      "the spread of the fields&#39; own shares"),
            std::string::npos);
  EXPECT_EQ(page.find("exact binomial"), std::string::npos);
  EXPECT_EQ(page.find("Clopper-Pearson"), std::string::npos);
  for (const char* id :
       {"id=\"well-fields\"", "id=\"table-fields\"", "id=\"chart-field-p50\"",
        "id=\"chart-field-exceedance\"", "id=\"table-thresholds\"",
        "id=\"chart-tornado\"", "id=\"chart-convergence\""}) {
    EXPECT_EQ(Count(page, id), 1u) << id;
  }
  for (const char* gone :
       {"id=\"well-field\"", "id=\"chart-rate-histogram\"",
        "id=\"table-histogram\"", "Report: mean", "Histogram classes",
        "as interpolated in the report", "The report&#39;s P90"}) {
    EXPECT_EQ(page.find(gone), std::string::npos) << gone;
  }
  // The setup rows give the number of fields and the realisations both per field and in total.
  EXPECT_NE(page.find("<tr><th>Well fields</th><td>3 (each field&#39;s own "
                      "seed in the table of the well fields)</td></tr>\n<tr>"
                      "<th>Realisations</th><td>300 per field, 900 in "
                      "all</td></tr>"),
            std::string::npos);
  // In place of the report's histogram, one note and the fields' curves.
  EXPECT_EQ(Count(page, "class=\"note\""), 1u);
  // The single note, which stands in for the report's histogram, comes before the fields'
  // exceedance chart.
  EXPECT_LT(page.find("<p class=\"note\">The text report&#39;s histogram"),
            page.find("id=\"chart-field-exceedance\""));
  // The convergence trace over fields.
  EXPECT_NE(page.find("<tr><td class=\"num\">2</td><td class=\"num\">600"
                      "</td>"),
            std::string::npos);
  // The charts' classes come with the study's part of the style sheet,
  // which a run of one field does without.
  EXPECT_NE(page.find(".pooled-curve {"), std::string::npos);
  // A run of one field prints the one-field sentence in the same five parts, and has no pooled
  // style.
  const std::string one = HtmlReport(ExamplePage());
  EXPECT_EQ(one.find(".pooled-curve {"), std::string::npos);
  EXPECT_EQ(Count(one,
                  "The intervals hold for the one well field this run "
                  "drew"),
            5u);
  EXPECT_EQ(one.find("pooled over"), std::string::npos);
}

}  // namespace
}  // namespace kestrune
