/*
 * Checks HtmlReport against a series of pages, from the example page to degenerate and hostile
 * ones. Each page is built by applying one Variant's change to ExamplePage. Two hand-written
 * checkers do the structural work: NestingFault walks the tags with a stack of open element names,
 * and BadAttributes scans every name="value" pair with regular expressions. A separate test runs
 * those checkers on small strings. The remaining tests check the example page's charts and tables,
 * the digits in table cells and the escaping of text.
 */
#include "outputs/html_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/charts/chart_testutil.h"
#include "outputs/page_fixtures_testutil.h"

namespace kestrune {
namespace {

// The first fault in the nesting of the page's elements: a closing tag that
// does not close the innermost open element, or an element never closed.
// Empty when every element opened is closed in order (<meta/> and SVG
// shapes close themselves). Comments and the doctype are skipped, and the
// style sheet is taken as text.
std::string NestingFault(const std::string& page) {
  // A stack of the names of elements opened and not yet closed, innermost last.
  std::vector<std::string> open;
  size_t i = 0;
  while ((i = page.find('<', i)) != std::string::npos) {
    // A tag starting with "<!", such as the doctype or a comment, is skipped up to its first ">"
    // without touching the stack.
    if (page.compare(i, 2, "<!") == 0) {
      i = page.find('>', i);
      if (i == std::string::npos) return "declaration not ended";
      continue;
    }
    size_t end = i + 1;
    // Tracks whether the scan is inside a quoted attribute value. A ">" inside quotes, as in
    // x="1>2", does not end the tag.
    char quote = 0;
    for (; end < page.size(); ++end) {
      char c = page[end];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= page.size()) return "tag not ended at " + std::to_string(i);
    std::string tag = page.substr(i + 1, end - i - 1);
    // A closing tag must name the innermost open element. With "<p><b></p>", the stack top is "b",
    // so the fault reads "</p> closes <b>".
    if (tag[0] == '/') {
      std::string name = tag.substr(1);
      if (open.empty() || open.back() != name) {
        return "</" + name + "> closes <" +
               (open.empty() ? std::string("nothing") : open.back()) + ">";
      }
      open.pop_back();
      i = end;
      continue;
    }
    // The element name ends at the first space, slash or newline. So "<line x=\"1\"/>" gives
    // "line" and "<br/>" gives "br".
    std::string name = tag.substr(0, tag.find_first_of(" /\n"));
    // A tag ending in "/" closes itself and is never pushed.
    if (tag.back() != '/') open.push_back(name);
    i = end;
    // Jumps to the closing style tag, so that selectors and braces in the style sheet are never
    // read as tags. The next pass then pops "style" at "</style>".
    if (name == "style") i = page.find("</style>", end);
  }
  if (!open.empty()) return "<" + open.back() + "> not closed";
  return "";
}

// Attributes whose values are geometry: only digits, signs, points, blanks,
// path commands and rotate() may appear in them; and no attribute anywhere
// says NaN or Inf.
std::vector<std::string> BadAttributes(const std::string& page) {
  // Matches each name="value" pair anywhere on the page. A value cannot contain a double quote, so
  // each match ends at the first one.
  static const std::regex kAttribute(R"re(([a-zA-Z][\w-]*)="([^"]*)")re");
  // A geometry value may hold only digits, minus signs, points, spaces and the path letters M, L
  // and Z, optionally wrapped in "rotate(" and ")".
  static const std::regex kGeometry(R"re((rotate\()?[-0-9. MLZ]*\)?)re");
  static const std::regex kGeometryName(
      "x|y|x1|y1|x2|y2|cx|cy|r|width|height|d|viewBox|transform");
  std::vector<std::string> bad;
  for (std::sregex_iterator it(page.begin(), page.end(), kAttribute), last;
       it != last; ++it) {
    std::string name = (*it)[1], value = (*it)[2];
    bool geometry = std::regex_match(name, kGeometryName);
    // A pair is flagged either for a bad geometry value or for NaN or Inf in any attribute. For
    // example, d="M1 inf" fails the geometry pattern on its letters even though the case-sensitive
    // Inf check misses it.
    if ((geometry && !std::regex_match(value, kGeometry)) ||
        value.find("NaN") != std::string::npos ||
        value.find("Inf") != std::string::npos) {
      bad.push_back(it->str());
    }
  }
  return bad;
}

// The name labels the failures through SCOPED_TRACE. The change edits a copy of the example page
// in place.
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
       // Every class gets the same midpoint and a zero count, and then all the realisations are
       // put in the first class, so the rates have no spread to draw.
       d.class_width = 0;
       for (RateClass& c : d.rate_classes) c = {0.12f, 0, 0.0f};
       // Indexes the first class, so this variant needs an example page with at least one class.
       d.rate_classes[0].count = d.realisations;
     }},
    {"rates not finite",
     [](PageData& d) {
       d.class_width = kNaN;
       d.report_rates = std::array<float, 3>{kNaN, kNaN, kNaN};
       for (QuantileData& q : d.rates) q = {kNaN, std::nullopt};
     }},
    {"kept going: no report histogram, rates below any",
     [](PageData& d) {
       d.rate_classes.clear();
       d.report_rates.reset();
       d.last_realisation.reset();
       d.no_rate = {120, 0.12, 0.1, 0.14};
       d.rates[0] = {-kInf, Interval{-kInf, 0.01}};
       for (YearData& y : d.years) y.report_mean = y.report_spread = {};
     }},
    {"impossible draws",
     [](PageData& d) {
       d.impossible_draws = {
           {"Capacity factor", "0 to 1 fraction", 23},
           {"Plant construction time", "at least 0 years", 1}};
     }},
    {"infinite rate",
     [](PageData& d) { d.rate_classes.back().midpoint = kInf; }},
    {"no years", [](PageData& d) { d.years.clear(); }},
    {"means not finite",
     [](PageData& d) {
       for (YearData& y : d.years) {
         y = {kNaN, kNaN, kNaN, std::nullopt, kNaN, kNaN};
       }
     }},
    {"some spreads not finite",
     [](PageData& d) {
       // Writes years 4 and 21, one NaN and one infinite spread, so the example page must have at
       // least 21 years.
       d.years[3].spread = kNaN;
       d.years[20].spread = kInf;
     }},
    {"one year, marks outside it",
     [](PageData& d) {
       // Keeps only year 1. The marks are placed at negative years, so they fall outside the one
       // drawn year.
       d.years.resize(1);
       d.commissioning = YearRange{-3, -4, -2};
     }},
    {"no optional parts",
     [](PageData& d) {
       d.sensitivity.reset();
       d.precision.reset();
     }},
    {"empty sensitivity", [](PageData& d) { d.sensitivity->clear(); }},
    {"sensitivity not finite",
     [](PageData& d) {
       (*d.sensitivity)[0].correlation = std::nan("");
       (*d.sensitivity)[1].groups->low_p50.value = kNaN;
       (*d.sensitivity)[2].groups->high_p50.interval->upper = kInf;
       d.rates[1].value = kNaN;
     }},
    {"one checkpoint", [](PageData& d) { d.precision->trace.resize(1); }},
    {"checkpoints without intervals or values",
     [](PageData& d) {
       for (Checkpoint& c : d.precision->trace) {
         c.quantiles[0].interval.reset();
         c.quantiles[1].interval->upper = std::nan("");
         c.quantiles[2].value = std::nan("");
       }
       // A first checkpoint of zero realisations, combined with missing intervals and values,
       // tests the convergence chart's handling of figures it cannot place.
       d.precision->trace[0].realisations = 0;
     }},
    {"hostile text",
     [](PageData& d) {
       // Markup, double quotes, an ampersand and a raw byte escape in the file name. The version
       // carries a single quote that would end a single-quoted attribute if it were not escaped.
       d.project_file = "<script>alert(\"x\")</script>&\xF1.dat";
       d.version = "1' onload='x";
       (*d.sensitivity)[0].name = "</svg><b>";
       (*d.sensitivity)[0].high = "\x01";
       d.impossible_draws = {{"<i>", "&", 1}};
     }},
};

// Each variant starts from a fresh ExamplePage, so the changes never add up from one variant to
// the next.
TEST(HtmlPageTest, EveryPageIsWellFormedWithFiniteGeometry) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    PageData d = ExamplePage();
    v.change(d);
    std::string page = HtmlReport(d);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    // "</html>\n" is eight characters, so this compares the page's tail with it exactly.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    EXPECT_EQ(NestingFault(page), "");
    EXPECT_EQ(BadAttributes(page), std::vector<std::string>{});
    // Self-contained: nothing is fetched.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("href="), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    std::ostringstream out;
    WriteHtmlReport(d, out);
    // The stream form must give byte for byte the same page as the string form.
    EXPECT_EQ(out.str(), page);
    // The precision sentence comes with the precision part, and only then.
    EXPECT_EQ(page.find("class=\"precision-sentence\"") != std::string::npos,
              d.precision.has_value());
  }
}

TEST(HtmlPageTest, TheNestingCheckFindsFaults) {
  EXPECT_EQ(NestingFault("<p><b></p></b>"), "</p> closes <b>");
  EXPECT_EQ(NestingFault("<div><p>text</p>"), "<div> not closed");
  // The ">" inside the quoted value does not end the tag, and the self-closing line leaves only
  // svg to close, so no fault is found.
  EXPECT_EQ(NestingFault("<svg><line x=\"1>2\"/></svg>"), "");
  EXPECT_EQ(BadAttributes("<line x1=\"NaN\" y1=\"3\"/><path d=\"M1 inf\"/>"),
            (std::vector<std::string>{"x1=\"NaN\"", "d=\"M1 inf\""}));
}

TEST(HtmlPageTest, ExamplePageHasEveryChartAndTable) {
  std::string page = HtmlReport(ExamplePage());
  // Each chart and table id must appear exactly once, which rules out a section being written
  // twice.
  for (const char* id :
       {"id=\"chart-cash-flow\"", "id=\"chart-rate-histogram\"",
        "id=\"chart-tornado\"", "id=\"chart-convergence\"",
        "id=\"table-cash-flow\"", "id=\"table-histogram\"",
        "id=\"table-thresholds\"", "id=\"table-sensitivity\"",
        "id=\"table-convergence\""}) {
    EXPECT_EQ(Count(page, id), 1u) << id;
  }
  // The example page is drawable throughout, so none of its charts falls back to a note.
  EXPECT_EQ(Count(page, "class=\"note\""), 0u);
  EXPECT_NE(page.find("<h1>Monte Carlo results: Project01.dat</h1>"),
            std::string::npos);
  EXPECT_NE(page.find("P50 is known to \u00b10.0012 (95 %); about 5,300 "
                      "realisations would reach \u00b10.0005."),
            std::string::npos);
}

TEST(HtmlPageTest, TablesCarryTheirDigits) {
  PageData d = FiveClassPage();
  d.wells = {12, 55.5f, 150.25f, 4, 612.7f};
  d.years = {
      {-12.3125, -12.3125, 3.1, Interval{-12.75, -11.8125}, -12.345f, 3.1f},
      {0.5, 0.375, kNaN, std::nullopt, 0.375f, kNaN},
      {-0.0, -0.0, 7.89, std::nullopt, std::nullopt, std::nullopt}};
  d.rate_classes[0] = {0.125f, 37, 0.85f};
  d.report_rates = std::array<float, 3>{0.0812f, 0.1234f, 0.2f};
  d.rates = {QuantileData{0.08125, Interval{0.0801, 0.0832}},
             QuantileData{0.125, std::nullopt},
             QuantileData{0.2, Interval{0.19, 0.21}}};
  std::string page = HtmlReport(d);
  // Builds the expected row as a run of number cells, in the same form that Cell writes.
  auto row = [](std::vector<std::string> cells) {
    std::string r = "<tr>";
    for (const std::string& c : cells) r += "<td class=\"num\">" + c + "</td>";
    return r + "</tr>";
  };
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
    EXPECT_NE(at, std::string::npos) << expected;
  }
}

TEST(HtmlPageTest, TextIsEscaped) {
  PageData d = ExamplePage();
  d.project_file = "<b>a&b</b>.dat";
  (*d.sensitivity)[0].name = "price <\"USD\">";
  std::string page = HtmlReport(d);
  // Any literal "<b>" would mean the file name reached the page unescaped.
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Monte Carlo results: &lt;b&gt;a&amp;b&lt;/b&gt;"
                      ".dat</h1>"),
            std::string::npos);
  // Double quotes in the sensitivity name are escaped as well, as &quot;, not only the angle
  // brackets.
  EXPECT_NE(page.find("price &lt;&quot;USD&quot;&gt;"), std::string::npos);
}

}  // namespace
}  // namespace kestrune
