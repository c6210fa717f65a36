// The figures a scripted run adds to the report, checked from its own data
// files: rows that give back their own rates, realisations without a rate
// counted, impossible draws warned of, yearly means that agree with an
// exact recomputation from the rows, and a page that states the decision
// figures of the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "economics/cash_flow.h"
#include "economics/solver.h"
#include "outputs/text/number_text.h"
#include "program_runner.h"
#include "project_files.h"
#include "textio/scratch_dir_testutil.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using e2e::CopyProjectWith;
using e2e::Fields;
using e2e::RunProgram;
using e2e::RunResult;
using e2e::SplitLines;

// Runs `args` in `work` with no console input.
RunResult RunIn(const fs::path& work, const std::vector<std::string>& args) {
  WriteBytes(work / "empty", "");
  return RunProgram(work, work / "empty", RLIM_INFINITY, args);
}

// The column of `name` in a CSV header.
size_t Column(const std::vector<std::string>& header, const std::string& name) {
  auto at = std::find(header.begin(), header.end(), name);
  EXPECT_NE(at, header.end()) << name;
  return static_cast<size_t>(at - header.begin());
}

// Every row holds its own year count and every one of its years; solved in
// order, carrying the rate interval from row to row as the run does, each
// row's flows give back its own rate of return to the bit.
TEST(FiguresTest, CsvRowsGiveBackTheirOwnRates) {
  const ScratchDir work;
  CopyProjectWith(e2e::kExampleProject, work.path(), "p.dat", {{43, "3000"}});
  RunResult run =
      RunIn(work.path(), {"--seed", "5", "-q", "--csv", "rows.csv", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
  ASSERT_EQ(rows.size(), 3001u);
  const std::vector<std::string> header = Fields(rows[0]);
  const size_t first_year = Column(header, "year_1_musd");
  const size_t years = Column(header, "years");
  RateInterval interval{0.05f, 0.25f};
  int shortest = 60, longest = 0;
  for (size_t k = 1; k < rows.size(); ++k) {
    const std::vector<std::string> f = Fields(rows[k]);
    ASSERT_EQ(f.size(), header.size());
    CashFlow block1;
    block1.nyear = std::stoi(f[years]);
    shortest = std::min(shortest, block1.nyear);
    longest = std::max(longest, block1.nyear);
    for (size_t i = first_year; i < first_year + 60 && i < f.size(); ++i) {
      const auto year = static_cast<int>(i - first_year) + 1;
      if (header[i] != "year_" + std::to_string(year) + "_musd") break;
      // Cells past the row's own years are empty.
      EXPECT_EQ(f[i].empty(), year > block1.nyear) << k << " " << year;
      if (year <= block1.nyear)
        block1.cf[year - 1] = std::strtof(f[i].c_str(), nullptr);
    }
    SolveResult solved =
        SolveRateOfReturn(block1, interval.r1, interval.r2, 0.0001f);
    ASSERT_FALSE(solved.not_feasible) << k;
    EXPECT_EQ(std::bit_cast<uint32_t>(solved.irr),
              std::bit_cast<uint32_t>(std::strtof(f[1].c_str(), nullptr)))
        << "row " << k;
  }
  // The year counts vary, or the test shows nothing.
  EXPECT_LT(shortest, longest);
  EXPECT_EQ(header[first_year + longest - 1],
            "year_" + std::to_string(longest) + "_musd");
}

// A wide electricity price: some realisations have no rate of return in
// the interval. Without --keep-going the run ends there, as before; with
// it, they are counted, with an exact interval for their share.
TEST(FiguresTest, KeepGoingCountsRealisationsWithoutARate) {
  const ScratchDir work;
  CopyProjectWith(e2e::kExampleProject, work.path(), "p.dat",
                  {{38, "0.02 0.05 0.08"}, {43, "10000"}});
  RunResult stopped = RunIn(work.path(), {"--seed", "1", "-q", "p.dat"});
  EXPECT_EQ(stopped.status, 5);
  EXPECT_NE(stopped.err.find("has no rate of return in the interval: the "
                             "project is not feasible"),
            std::string::npos);

  RunResult going =
      RunIn(work.path(), {"--seed", "1", "--keep-going", "--json", "out.json",
                          "--csv", "rows.csv", "p.dat"});
  ASSERT_EQ(going.status, 0) << going.err;
  nlohmann::json json = nlohmann::json::parse(ReadBytes(work / "out.json"));
  const nlohmann::json& without = json["rate_of_return"]["without_rate"];
  const int64_t count = without["count"].get<int64_t>();
  EXPECT_GT(count, 0);
  EXPECT_DOUBLE_EQ(without["share"].get<double>(), count / 10000.0);
  EXPECT_LT(without["lower"].get<double>(), without["share"].get<double>());
  EXPECT_GT(without["upper"].get<double>(), without["share"].get<double>());
  EXPECT_TRUE(json["keep_going"].get<bool>());
  // No histogram: the report's needs every rate.
  EXPECT_FALSE(json.contains("histogram"));
  // The rows without a rate have an empty rate cell.
  std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
  int64_t empty = 0;
  for (size_t k = 1; k < rows.size(); ++k) empty += Fields(rows[k])[1].empty();
  EXPECT_EQ(empty, count);
  // Standard output: the heading and the well field (as the dialogue shows
  // before it stops), then the figures, with a line for the realisations
  // without a rate.
  std::vector<std::string> out = SplitLines(going.out);
  ASSERT_EQ(out.size(), 10u) << going.out;
  EXPECT_NE(out[3].find("production wells"), std::string::npos);
  EXPECT_EQ(
      out[6].rfind(std::to_string(count) + " of 10,000 realisations (", 0), 0u)
      << out[6];
  EXPECT_NE(going.err.find(std::to_string(count) +
                           " of 10000 realisations have no rate of return in "
                           "the interval; the report's tables need every rate "
                           "and are not written\n"),
            std::string::npos);
}

// A capacity factor whose upper value lies above 1: the draws above 1 are
// counted, warned of once, and kept as drawn.
TEST(FiguresTest, ImpossibleDrawsAreWarnedOfOncePerQuantity) {
  const ScratchDir work;
  CopyProjectWith(e2e::kExampleProject, work.path(), "p.dat",
                  {{32, "0.8 0.95 1.05"}, {43, "500"}});
  RunResult run = RunIn(work.path(), {"--seed", "3", "-q", "--json", "out.json",
                                      "--csv", "rows.csv", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
  const size_t column = Column(Fields(rows[0]), "capacity_factor_fraction");
  int64_t above_one = 0;
  for (size_t k = 1; k < rows.size(); ++k) {
    above_one += std::strtof(Fields(rows[k])[column].c_str(), nullptr) > 1.0f;
  }
  EXPECT_GT(above_one, 100);
  const std::string line =
      "kestrune: p.dat: Capacity factor: " + std::to_string(above_one) +
      " of 500 realisations drew a value outside its physical range (0 to 1 "
      "fraction); the draws are not clipped\n";
  EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Capacity factor"), run.err.rfind("Capacity factor"));
  nlohmann::json json = nlohmann::json::parse(ReadBytes(work / "out.json"));
  for (const nlohmann::json& q : json["impossible_draws"]) {
    if (q["quantity"] == "capacity_factor") {
      EXPECT_EQ(q["realisations"].get<int64_t>(), above_one);
    }
  }
}

// Each row's NPV and paybacks, recomputed from its own flows at the
// discount rate given, agree with the row to 1e-9 relative.
TEST(FiguresTest, CsvMetricsGiveBackFromTheirOwnFlows) {
  const ScratchDir work;
  CopyProjectWith(e2e::kExampleProject, work.path(), "p.dat", {{43, "2000"}});
  RunResult run = RunIn(work.path(), {"--seed", "8", "-q", "--discount", "0.07",
                                      "--csv", "rows.csv", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
  const std::vector<std::string> header = Fields(rows[0]);
  const size_t first_year = Column(header, "year_1_musd");
  const size_t years = Column(header, "years");
  const size_t npv = Column(header, "npv_musd");
  const size_t payback = Column(header, "payback_years");
  const size_t discounted = Column(header, "discounted_payback_years");
  for (size_t k = 1; k < rows.size(); ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    const std::vector<std::string> f = Fields(rows[k]);
    const int n = std::stoi(f[years]);
    long double value = 0, scale = 0, cumulative = 0, discounted_sum = 0;
    double paid = 0, discounted_paid = 0;  // the last year end below 0
    long double at_paid = 0, at_discounted = 0;
    std::vector<long double> flow(n), present(n);
    for (int y = 1; y <= n; ++y) {
      // The cell is the shortest decimal of a single: read it as one.
      flow[y - 1] = std::strtof(f[first_year + y - 1].c_str(), nullptr);
      present[y - 1] = flow[y - 1] / std::pow(1.07L, y - 1);
      value += present[y - 1];
      scale += std::fabs(present[y - 1]);
      cumulative += flow[y - 1];
      discounted_sum += present[y - 1];
      if (cumulative < 0) {
        paid = y;
        at_paid = cumulative;
      }
      if (discounted_sum < 0) {
        discounted_paid = y;
        at_discounted = discounted_sum;
      }
    }
    EXPECT_NEAR(std::strtod(f[npv].c_str(), nullptr),
                static_cast<double>(value), 1e-9 * scale);
    auto expected = [n, &flow, &present](double last, long double at,
                                         bool discount) -> double {
      if (last == n) return -1;  // never: an empty cell
      if (last == 0) return 0;
      long double next = discount ? present[static_cast<int>(last)]
                                  : flow[static_cast<int>(last)];
      return static_cast<double>(last + -at / next);
    };
    for (auto [column, last, at, discount] :
         {std::tuple{payback, paid, at_paid, false},
          std::tuple{discounted, discounted_paid, at_discounted, true}}) {
      const double want = expected(last, at, discount);
      if (want < 0) {
        EXPECT_EQ(f[column], "");
      } else {
        EXPECT_NEAR(std::strtod(f[column].c_str(), nullptr), want,
                    1e-9 * std::max(want, 1.0));
      }
    }
  }
}

// The page's decision table holds the JSON's figures at the run's discount
// and hurdle rates, and its NPV curve steps at the NPVs of the rows (700
// of them, drawn through 500).
TEST(FiguresTest, PageStatesTheDecisionFiguresOfTheData) {
  const ScratchDir work;
  CopyProjectWith(e2e::kExampleProject, work.path(), "p.dat", {{43, "700"}});
  RunResult run = RunIn(
      work.path(), {"--seed", "4", "-q", "--discount", "0.07", "--hurdle",
                    "0.12", "--json", "out.json", "--html", "p.html", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json m =
      nlohmann::json::parse(ReadBytes(work / "out.json"))["metrics"];
  const std::string page = ReadBytes(work / "p.html");
  auto row = [&page](const std::string& name) {
    size_t at = page.find("<tr><th>" + name + "</th>");
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos
               ? std::string()
               : page.substr(at, page.find("</tr>", at) - at);
  };
  const nlohmann::json& npv = m["npv_musd"]["p50"];
  EXPECT_NE(row("NPV at 7 %, P50")
                .find(FormatFixed(npv["value"].get<double>(), 1) +
                      " million USD</td><td class=\"num\">" +
                      FormatFixed(npv["interval"]["lower"].get<double>(), 1) +
                      " to " +
                      FormatFixed(npv["interval"]["upper"].get<double>(), 1)),
            std::string::npos);
  EXPECT_NE(
      row("P(NPV &lt; 0)")
          .find("(" + std::to_string(m["npv_below_zero"]["count"].get<int>()) +
                " of 700)"),
      std::string::npos);
  EXPECT_NE(
      row("P(rate of return &lt; 12 %)")
          .find("(" +
                std::to_string(m["rate_below_hurdle"]["count"].get<int>()) +
                " of 700)"),
      std::string::npos);
  EXPECT_NE(row("Payback, P50")
                .find(FormatFixed(
                          m["payback_years"]["p50"]["value"].get<double>(), 1) +
                      " years"),
            std::string::npos);
  // The project's price, 0.04 0.05 0.06 USD per kWh, marked at its mean.
  EXPECT_NE(page.find(">price&#39;s mean 0.0500</text>"), std::string::npos);
  // The curve steps down at 500 of the 700 NPVs and meets the plot's two
  // edges: its corners lie at 502 places across, fewer where two NPVs fall
  // within a hundredth of a pixel.
  const std::string start = "<path class=\"exceedance\" d=\"";
  size_t curve = page.find(start, page.find("id=\"chart-npv-exceedance\""));
  ASSERT_NE(curve, std::string::npos);
  curve += start.size();
  std::istringstream path(page.substr(curve, page.find('"', curve) - curve));
  std::set<std::string> across;
  std::string x, y;
  while (path >> x >> y) across.insert(x.substr(1));
  EXPECT_LE(across.size(), 502u);
  EXPECT_GE(across.size(), 490u);
}

// A million realisations: the report's single-precision sums drift, the
// data outputs' yearly means and spreads agree with a double-precision
// recomputation from the rows to 1e-9 relative.
TEST(LongRunTest, YearlyFiguresAgreeWithTheRowsOfAMillionRealisations) {
  const ScratchDir work;
  constexpr int kRealisations = 1000000;
  CopyProjectWith(e2e::kExampleProject, work.path(), "p.dat",
                  {{43, std::to_string(kRealisations)}});
  RunResult run = RunIn(work.path(), {"--seed", "1", "-q", "--json", "out.json",
                                      "--csv", "rows.csv", "p.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json json = nlohmann::json::parse(ReadBytes(work / "out.json"));
  const nlohmann::json& years = json["cash_flow_musd"];
  const size_t count = years.size();
  std::vector<double> sum(count, 0), sum_sq(count, 0);
  std::vector<std::vector<float>> flows(count);
  {
    std::vector<std::string> rows = SplitLines(ReadBytes(work / "rows.csv"));
    ASSERT_EQ(rows.size(), kRealisations + 1u);
    const size_t first = Column(Fields(rows[0]), "year_1_musd");
    for (std::vector<float>& f : flows) f.reserve(kRealisations);
    for (size_t k = 1; k < rows.size(); ++k) {
      const std::vector<std::string> f = Fields(rows[k]);
      for (size_t i = 0; i < count; ++i) {
        // An empty cell: the project has ended, a flow of 0.
        flows[i].push_back(std::strtof(f[first + i].c_str(), nullptr));
      }
    }
  }
  int drifting = 0;
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("year " + std::to_string(i + 1));
    double s = 0;
    for (float x : flows[i]) s += x;
    const double mean = s / kRealisations;
    double sq = 0;
    for (float x : flows[i]) sq += (x - mean) * (x - mean);
    const double spread = std::sqrt(sq / (kRealisations - 1));
    const double exact = years[i]["mean_before_deduction"].get<double>();
    EXPECT_NEAR(exact, mean, 1e-9 * std::fabs(mean));
    EXPECT_NEAR(years[i]["spread"].get<double>(), spread, 1e-9 * spread);
    if (years[i].contains("report")) {
      const double single =
          years[i]["report"]["mean_before_deduction"].get<double>();
      drifting += std::fabs(single - mean) > 1e-5 * std::fabs(mean);
    }
  }
  // The report's own sums drift in several years, which is what the exact
  // figures are for.
  EXPECT_GT(drifting, 3);
}

}  // namespace
}  // namespace kestrune
