#include "outputs/html_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "outputs/page_fixtures_testutil.h"
#include "outputs/svg.h"

namespace kestrune {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The first fault in the nesting of the page's elements: a closing tag that
// does not close the innermost open element, or an element never closed.
// Empty when every element opened is closed in order (<meta/> and SVG
// shapes close themselves). Comments and the doctype are skipped, and the
// style sheet is taken as text.
std::string NestingFault(const std::string& page) {
  std::vector<std::string> open;
  size_t i = 0;
  while ((i = page.find('<', i)) != std::string::npos) {
    if (page.compare(i, 2, "<!") == 0) {
      i = page.find('>', i);
      if (i == std::string::npos) return "declaration not ended";
      continue;
    }
    size_t end = i + 1;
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
    std::string name = tag.substr(0, tag.find_first_of(" /\n"));
    if (tag.back() != '/') open.push_back(name);
    i = end;
    if (name == "style") i = page.find("</style>", end);
  }
  if (!open.empty()) return "<" + open.back() + "> not closed";
  return "";
}

// Attributes whose values are geometry: only digits, signs, points, blanks,
// path commands and rotate() may appear in them; and no attribute anywhere
// says NaN or Inf.
std::vector<std::string> BadAttributes(const std::string& page) {
  static const std::regex kAttribute(R"re(([a-zA-Z][\w-]*)="([^"]*)")re");
  static const std::regex kGeometry(R"re((rotate\()?[-0-9. MLZ]*\)?)re");
  static const std::regex kGeometryName(
      "x|y|x1|y1|x2|y2|cx|cy|r|width|height|d|viewBox|transform");
  std::vector<std::string> bad;
  for (std::sregex_iterator it(page.begin(), page.end(), kAttribute), last;
       it != last; ++it) {
    std::string name = (*it)[1], value = (*it)[2];
    bool geometry = std::regex_match(name, kGeometryName);
    if ((geometry && !std::regex_match(value, kGeometry)) ||
        value.find("NaN") != std::string::npos ||
        value.find("Inf") != std::string::npos) {
      bad.push_back(it->str());
    }
  }
  return bad;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t i = text.find(what); i != std::string::npos;
       i = text.find(what, i + 1)) {
    ++n;
  }
  return n;
}

// The value of attribute `name` in the first element that holds `marker`.
std::string AttributeNear(const std::string& svg, const std::string& marker,
                          const std::string& name) {
  size_t at = svg.find(marker);
  if (at == std::string::npos) return "(no " + marker + ")";
  size_t start = svg.rfind('<', at), end = svg.find('>', at);
  std::string element = svg.substr(start, end - start);
  std::smatch m;
  if (!std::regex_search(element, m,
                         std::regex(" " + name + "=\"([^\"]*)\""))) {
    return "(no " + name + ")";
  }
  return m[1];
}

// The histogram of twenty rates in five classes: midpoints 0.07 .. 0.23,
// width 0.04, P90 0.0833, P50 0.140, P10 0.2033.
PageData FiveClassPage() {
  PageData d = ExamplePage();
  d.realisations = 20;
  d.classes = 5;
  d.class_width = 0.04f;
  d.rate_classes = {{0.07f, 1, 0.95f},
                    {0.11f, 3, 0.80f},
                    {0.15f, 8, 0.40f},
                    {0.19f, 5, 0.15f},
                    {0.23f, 3, 0.0f}};
  d.p90 = 0.0833f;
  d.p50 = 0.140f;
  d.p10 = 0.2033f;
  return d;
}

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
       d.class_width = 0;
       for (RateClass& c : d.rate_classes) c = {0.12f, 0, 0.0f};
       d.rate_classes[0].count = d.realisations;
     }},
    {"rates not finite",
     [](PageData& d) {
       d.class_width = kNaN;
       d.p90 = d.p50 = d.p10 = kNaN;
     }},
    {"infinite rate",
     [](PageData& d) { d.rate_classes.back().midpoint = kInf; }},
    {"no years", [](PageData& d) { d.years.clear(); }},
    {"means not finite",
     [](PageData& d) {
       for (YearData& y : d.years) y = {kNaN, kNaN, kNaN};
     }},
    {"some spreads not finite",
     [](PageData& d) {
       d.years[3].spread = kNaN;
       d.years[20].spread = kInf;
     }},
    {"one year, marks outside it",
     [](PageData& d) {
       d.years.resize(1);
       d.commissioning_year = -3;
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
       (*d.sensitivity)[1].groups->low_p10 = kNaN;
       d.p50 = kNaN;
     }},
    {"one checkpoint", [](PageData& d) { d.precision->trace.resize(1); }},
    {"checkpoints without intervals or values",
     [](PageData& d) {
       for (Checkpoint& c : d.precision->trace) {
         c.quantiles[0].interval.reset();
         c.quantiles[1].interval->upper = std::nan("");
         c.quantiles[2].value = std::nan("");
       }
       d.precision->trace[0].realisations = 0;
       d.precision->p50_half_width.reset();
     }},
    {"hostile text",
     [](PageData& d) {
       d.project_file = "<script>alert(\"x\")</script>&\xF1.dat";
       d.version = "1' onload='x";
       (*d.sensitivity)[0].name = "</svg><b>";
       (*d.sensitivity)[0].unit = "\x01";
     }},
};

TEST(HtmlPageTest, EveryPageIsWellFormedWithFiniteGeometry) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.name);
    PageData d = ExamplePage();
    v.change(d);
    std::string page = HtmlReport(d);
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    EXPECT_EQ(NestingFault(page), "");
    EXPECT_EQ(BadAttributes(page), std::vector<std::string>{});
    // Self-contained: nothing is fetched.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("href="), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    std::ostringstream out;
    WriteHtmlReport(d, out);
    EXPECT_EQ(out.str(), page);
  }
}

TEST(HtmlPageTest, TheNestingCheckFindsFaults) {
  EXPECT_EQ(NestingFault("<p><b></p></b>"), "</p> closes <b>");
  EXPECT_EQ(NestingFault("<div><p>text</p>"), "<div> not closed");
  EXPECT_EQ(NestingFault("<svg><line x=\"1>2\"/></svg>"), "");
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
        "id=\"table-convergence\""}) {
    EXPECT_EQ(Count(page, id), 1u) << id;
  }
  EXPECT_EQ(Count(page, "class=\"note\""), 0u);
  EXPECT_NE(page.find("<h1>Monte Carlo results: Project01.dat</h1>"),
            std::string::npos);
  EXPECT_NE(page.find("P50 is known to \u00b10.0011 (95 %); about 5,300 "
                      "realisations would reach \u00b10.0005."),
            std::string::npos);
}

TEST(HtmlPageTest, TablesCarryTheReportsDigits) {
  PageData d = FiveClassPage();
  d.wells = {12, 55.5f, 150.25f, 4, 612.7f};
  d.years = {{-12.345f, -12.345f, 3.1f},
             {0.125f, 0.375f, kNaN},
             {-0.0f, -0.0f, 7.89f}};
  d.rate_classes[0] = {0.125f, 37, 0.85f};
  d.p90 = 0.0812f;
  d.p50 = 0.1234f;
  d.p10 = 0.2f;
  std::string page = HtmlReport(d);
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
        row({"1", "-12.35", "3.10", "-12.35"}),
        // A spread that is not a number reads as in the report.
        row({"2", "0.38", "NaN", "0.12"}), row({"3", "-0.00", "7.89", "-0.00"}),
        row({"0.125", "37", "0.850"})}) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected;
  }
  EXPECT_NE(page.find("<td class=\"num\">0.081</td><td class=\"num\">0.123</td>"
                      "<td class=\"num\">0.200</td>"),
            std::string::npos);
}

TEST(HtmlPageTest, TextIsEscaped) {
  PageData d = ExamplePage();
  d.project_file = "<b>a&b</b>.dat";
  (*d.sensitivity)[0].name = "price <\"USD\">";
  std::string page = HtmlReport(d);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Monte Carlo results: &lt;b&gt;a&amp;b&lt;/b&gt;"
                      ".dat</h1>"),
            std::string::npos);
  EXPECT_NE(page.find("price &lt;&quot;USD&quot;&gt;"), std::string::npos);
}

TEST(RateHistogramChartTest, ThresholdMarksSitAtTheirRates) {
  // The axis runs from 0.05 to 0.25 over pixels 80..880, 4000 pixels per
  // unit of rate; the probability axis from 0 at 340 to 1 at 56.
  std::string svg = RateHistogramChart(FiveClassPage());
  EXPECT_EQ(AttributeNear(svg, "p-line p-P90", "x1"), "213.2");  // 0.0833
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "x1"), "440");    // 0.140
  EXPECT_EQ(AttributeNear(svg, "p-line p-P10", "x1"), "693.2");  // 0.2033
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "y1"), "56");
  EXPECT_EQ(AttributeNear(svg, "p-line p-P50", "y2"), "340");
  // Each mark meets the exceedance curve at its probability: P50 at 0.5.
  EXPECT_NE(svg.find("<circle class=\"p-dot\" cx=\"440\" cy=\"198\""),
            std::string::npos);
  // The labels carry the report's digits.
  EXPECT_NE(svg.find(">P90 0.083</text>"), std::string::npos);
  EXPECT_NE(svg.find(">P50 0.140</text>"), std::string::npos);
  EXPECT_NE(svg.find(">P10 0.203</text>"), std::string::npos);
  // One bar per class; the third, of 8, reaches the top of a 0..8 axis.
  EXPECT_EQ(Count(svg, "<rect class=\"bar\""), 6u);  // and the legend's
  EXPECT_NE(svg.find("<rect class=\"bar\" x=\"400\" y=\"56\" width=\"160\" "
                     "height=\"284\"/>"),
            std::string::npos);
}

TEST(CashFlowChartTest, MarksConstructionCommissioningAndMakeUp) {
  // 35 years over pixels 80..880: year y at 80 + (y - 0.5) * 800 / 35.
  std::string svg = CashFlowChart(ExamplePage());
  EXPECT_NE(svg.find("<line class=\"mark-commissioning\" x1=\"205.71\""),
            std::string::npos);  // year 6
  // Construction: years 1 to 5, up to year 5.5.
  EXPECT_NE(svg.find("<rect class=\"construction\" x=\"80\""),
            std::string::npos);
  EXPECT_EQ(
      AttributeNear(svg, "<rect class=\"construction\" x=\"80\"", "width"),
      "114.29");
  EXPECT_EQ(Count(svg, "class=\"mark-makeup\""), 3u);  // legend, 13, 21
  EXPECT_NE(svg.find(">make-up, year 21 (3 wells)</text>"), std::string::npos);
  EXPECT_EQ(Count(svg, "<path class=\"band\""), 1u);
  EXPECT_EQ(Count(svg, "class=\"mean-dot\""), 36u);  // 35 years and legend

  // Spreads missing in two years split the band in three.
  PageData d = ExamplePage();
  d.years[3].spread = kNaN;
  d.years[20].spread = kInf;
  EXPECT_EQ(Count(CashFlowChart(d), "<path class=\"band\""), 3u);

  // Marks beyond the last year are left out; the years are still drawn.
  d.years.resize(10);
  svg = CashFlowChart(d);
  EXPECT_EQ(Count(svg, "class=\"mark-makeup\""), 1u);  // the legend's
  EXPECT_EQ(Count(svg, "class=\"mean-dot\""), 11u);
}

// Each degenerate input gives a note that says why, where a chart would be.
TEST(ChartNotesTest, DegenerateDataGivesANote) {
  struct Case {
    const char* name;
    std::function<void(PageData&)> change;
    std::function<std::string(const PageData&)> chart;
    std::string note;  // "" when the chart is drawn with no note
  };
  const Case cases[] = {
      {"example fan", [](PageData&) {}, CashFlowChart, ""},
      {"no years", [](PageData& d) { d.years.clear(); }, CashFlowChart,
       "No cash-flow years to draw"},
      {"means not finite",
       [](PageData& d) {
         for (YearData& y : d.years) y.mean = kNaN;
       },
       CashFlowChart, "The yearly means are not finite numbers"},
      {"one realisation fan", [](PageData& d) { d = OneRealisationPage(); },
       CashFlowChart, "band of one spread is left out"},
      {"example histogram", [](PageData&) {}, RateHistogramChart, ""},
      {"one realisation histogram",
       [](PageData& d) { d = OneRealisationPage(); }, RateHistogramChart,
       "A single realisation has one rate of return, 0.120; a histogram "
       "needs at least two realisations."},
      {"all rates equal",
       [](PageData& d) {
         d.class_width = 0;
         for (RateClass& c : d.rate_classes) c.midpoint = 0.12f;
       },
       RateHistogramChart,
       "All 1,000 realisations have the same rate of return, 0.120, so "
       "there is no spread to draw."},
      {"width not finite", [](PageData& d) { d.class_width = kNaN; },
       RateHistogramChart, "not all finite numbers"},
      {"no classes", [](PageData& d) { d.rate_classes.clear(); },
       RateHistogramChart, "The histogram has no classes."},
      {"example tornado", [](PageData&) {}, TornadoChart, ""},
      {"no sensitivity", [](PageData& d) { d.sensitivity.reset(); },
       TornadoChart, "Sensitivity figures were not computed for this run."},
      {"empty sensitivity", [](PageData& d) { d.sensitivity->clear(); },
       TornadoChart, "no uncertain quantities"},
      {"all constant", [](PageData& d) { d = OneRealisationPage(); },
       TornadoChart, "Every quantity kept one value"},
      {"no groups",
       [](PageData& d) {
         for (SensitivityRow& row : *d.sensitivity) row.groups.reset();
       },
       TornadoChart, "No quantity has figures for its lowest and highest"},
      {"example convergence", [](PageData&) {}, ConvergenceChart, ""},
      {"no precision", [](PageData& d) { d.precision.reset(); },
       ConvergenceChart, "Precision figures were not computed for this run."},
      {"no checkpoints", [](PageData& d) { d = OneRealisationPage(); },
       ConvergenceChart, "at least two checkpoints; this run has none."},
      {"one checkpoint", [](PageData& d) { d.precision->trace.resize(1); },
       ConvergenceChart, "at least two checkpoints; this run has one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageData d = ExamplePage();
    c.change(d);
    std::string chart = c.chart(d);
    if (c.note.empty()) {
      EXPECT_EQ(chart.rfind("<svg ", 0), 0u);
      EXPECT_EQ(chart.find("class=\"note\""), std::string::npos);
    } else {
      size_t note = chart.find("<p class=\"note\">");
      ASSERT_NE(note, std::string::npos);
      EXPECT_NE(chart.find(c.note, note), std::string::npos) << chart;
    }
  }
}

TEST(TornadoChartTest, LargestCorrelationsFirstAndAtMostEight) {
  PageData d = ExamplePage();
  const double correlations[] = {0.1, -0.9, 0.5, 0.3,  -0.2, 0.05,
                                 0.6, -0.7, 0.4, 0.35, 0.0};
  d.sensitivity->clear();
  for (double r : correlations) {
    d.sensitivity->push_back(
        {"q" + FormatFixed(r, 2), "",
         r == 0.0 ? std::nullopt : std::optional<double>(r),
         TenthGroups{0.08f, 0.12f, 0.10f, 0.14f}});
  }
  std::string svg = TornadoChart(d);
  const char* order[] = {"q-0.90", "q-0.70", "q0.60", "q0.50",
                         "q0.40",  "q0.35",  "q0.30", "q-0.20"};
  size_t at = 0;
  for (const char* name : order) {
    size_t next = svg.find(std::string(">") + name + "</text>");
    ASSERT_NE(next, std::string::npos) << name;
    EXPECT_GT(next, at) << name;
    at = next;
  }
  for (const char* left_out : {"q0.10", "q0.05", "q0.00"}) {
    EXPECT_EQ(svg.find(std::string(">") + left_out + "<"), std::string::npos);
  }
  EXPECT_EQ(Count(svg, "<rect class=\"low-bar\""), 9u);  // 8 and the legend
  EXPECT_NE(svg.find(">-0.90</text>"), std::string::npos);
  EXPECT_NE(svg.find(">+0.60</text>"), std::string::npos);
}

TEST(TornadoChartTest, BarsSpanEachGroupsP90ToP10) {
  PageData d = ExamplePage();
  d.p50 = 0.1f;
  // P90 0.08 .. P10 0.12 for the lowest tenth; a highest tenth whose P90
  // and P10 coincide still shows, two pixels wide. The axis: 0.08 .. 0.12
  // over pixels 380..920, 13,500 pixels per unit of rate.
  d.sensitivity = std::vector<SensitivityRow>{
      {"price", "USD/kWh", 0.5, TenthGroups{0.12f, 0.08f, 0.1f, 0.1f}}};
  std::string svg = TornadoChart(d);
  EXPECT_NE(svg.find("<rect class=\"low-bar\" x=\"380\" y=\""),
            std::string::npos);
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"low-bar\" x=\"380\"", "width"),
            "540");
  EXPECT_EQ(AttributeNear(svg, "<rect class=\"high-bar\" x=\"649\"", "width"),
            "2");
  EXPECT_EQ(AttributeNear(svg, "<line class=\"p50-line\" x1=\"650\"", "x2"),
            "650");
  EXPECT_NE(svg.find(">price, USD/kWh</text>"), std::string::npos);
}

TEST(TornadoChartTest, LongNamesTakeTwoLinesAndAreCutShort) {
  PageData d = ExamplePage();
  (*d.sensitivity)[0].name =
      "Drilling of the wells of the second sequence taken together with "
      "their make-up wells and every other well drilled in the field";
  (*d.sensitivity)[0].unit = "years";
  std::string svg = TornadoChart(d);
  // 274 pixels of room hold 35 characters at an estimated 7.8 each.
  EXPECT_NE(svg.find(">Drilling of the wells of the second</text>"),
            std::string::npos);
  EXPECT_NE(svg.find(">sequence taken together with their\u2026</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find("in the field"), std::string::npos);
}

TEST(PrecisionSentenceTest, SaysHowWellP50IsKnown) {
  struct Case {
    int32_t realisations;
    std::optional<double> half_width;
    std::optional<int64_t> needed;
    double target;
    std::string sentence;
  };
  const Case cases[] = {
      {1000, 0.0008, 2560, 0.0005,
       "P50 is known to \u00b10.00080 (95 %); about 2,600 realisations "
       "would reach \u00b10.0005."},
      // The estimate is rounded up to two significant digits.
      {10000, 0.000834, 39713, 0.0005,
       "P50 is known to \u00b10.00083 (95 %); about 40,000 realisations "
       "would reach \u00b10.0005."},
      {1000, 0.0011, 1210, 0.001,
       "P50 is known to \u00b10.0011 (95 %); about 1,300 realisations would "
       "reach \u00b10.001."},
      {1000, 0.0004, 160, 0.001,
       "P50 is known to \u00b10.00040 (95 %); the 1,000 realisations of this "
       "run already reach \u00b10.001."},
      {1000, 0.0004, std::nullopt, 0.001,
       "P50 is known to \u00b10.00040 (95 %)."},
      {1, std::nullopt, std::nullopt, 0.001,
       "With 1 realisation P50 has no 95 % interval: there are too few "
       "realisations to bound it."},
      {2, std::nan(""), 5, 0.001,
       "With 2 realisations P50 has no 95 % interval: there are too few "
       "realisations to bound it."},
  };
  for (const Case& c : cases) {
    PageData d = ExamplePage();
    d.realisations = c.realisations;
    d.precision->p50_half_width = c.half_width;
    d.precision->realisations_needed = c.needed;
    d.precision->target = c.target;
    EXPECT_EQ(PrecisionSentence(d), c.sentence);
  }
  PageData d = ExamplePage();
  d.precision.reset();
  EXPECT_EQ(PrecisionSentence(d), "");
}

TEST(ConvergenceChartTest, LogarithmicAxisAndIntervalBands) {
  // Checkpoints 100 .. 1,000 over pixels 80..880: 500 at
  // 80 + 800 * log10(5), 200 at 80 + 800 * log10(2).
  std::string svg = ConvergenceChart(ExamplePage());
  for (const char* label :
       {">100</text>", ">200</text>", ">500</text>", ">1,000</text>"}) {
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  }
  EXPECT_NE(svg.find("<circle class=\"dot-p50\" cx=\"639.18\""),
            std::string::npos);
  EXPECT_NE(svg.find("<circle class=\"dot-p50\" cx=\"320.82\""),
            std::string::npos);
  for (const char* band :
       {"<path class=\"cband-p90\"", "<path class=\"cband-p50\"",
        "<path class=\"cband-p10\""}) {
    EXPECT_EQ(Count(svg, band), 1u) << band;
  }
  // An interval missing at the second checkpoint splits that band.
  PageData d = ExamplePage();
  d.precision->trace[1].quantiles[1].interval.reset();
  svg = ConvergenceChart(d);
  EXPECT_EQ(Count(svg, "<path class=\"cband-p50\""), 1u);  // 500..1,000
  EXPECT_EQ(Count(svg, "<path class=\"cband-p90\""), 1u);
}

}  // namespace
}  // namespace kestrune
