/*
 * Checks the plain-text lines of a comparison and the words for pairing. Helpers build one
 * alternative's figures, wrap them in a study of a single well field, and make one paired and one
 * unpaired rate difference. The main test puts three alternatives, one differing input and two
 * comparisons into ComparisonResults, then matches every line ComparisonLines writes. The first
 * alternative is the base that each later one is compared with.
 */
#include "outputs/text/comparison_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/quantities.h"

namespace kestrune {
namespace {

// Fills 500 realisations, none without a rate, so the table has no row for missing rates. Setting
// `decision` makes the NPV, levelised-cost, payback and hurdle rows appear. 25 of 500 shows as
// "5.0 %" in both probability rows.
RunAnalysis Analysis(double p90, double p50, double p10, double npv_p50) {
  RunAnalysis a;
  a.realisations = 500;
  a.no_rate = FigureProportion(0, 500);
  a.rates.p90.value = p90;
  a.rates.p50.value = p50;
  // The interval is uneven around P50: for base, 0.113 gives bounds 0.112 and 0.1145, printed with
  // four decimals as "0.1120 to 0.1145".
  a.rates.p50.interval = QuantileInterval{p50 - 0.001, p50 + 0.0015, {}};
  a.rates.p10.value = p10;
  DecisionFigures d;
  d.discount_rate = 0.08;
  d.hurdle = 0.08;
  d.npv.quantiles.p50.value = npv_p50;
  d.npv_below_zero = FigureProportion(25, 500);
  d.levelised_cost.counted = 500;
  d.levelised_cost.quantiles.p50.value = 0.04271;
  d.payback.quantiles.p50.value = 12.34;
  d.below_hurdle = FigureProportion(25, 500);
  a.decision = d;
  return a;
}

// The results of a study of one well field of `wells` production wells
// of `mw`, whose figures are `a`.
StudyResults OneField(int32_t wells, float mw, const RunAnalysis& a) {
  StudyResults results;
  results.project_path = "p.dat";
  results.request.seed = 42;
  results.project.nreal = 500;
  // nprod and totmw feed the "Production wells" and "Their output, MW" rows; 56.31 shows with one
  // decimal as "56.3".
  FieldRun field{1, 42, ProjectRun{Outcomes(1)}};
  field.run.field.nprod = wells;
  field.run.field.totmw = mw;
  results.study.fields.push_back(std::move(field));
  results.run_analysis = a;
  return results;
}

// A paired difference: its mean's interval bounds 0.0118 and 0.0122 print signed as "+0.0118 to
// +0.0122". `better` at 500 of 500 gives "100 %" with "99 to 100 %" as its interval.
Difference Paired() {
  Difference d;
  d.paired = true;
  d.counted = 500;
  d.mean = 0.012;
  d.mean_interval = MeanInterval{0.0001, 1.96, 0.0118, 0.0122};
  d.quantiles.p90.value = 0.01;
  d.quantiles.p50.value = 0.012;
  d.quantiles.p10.value = 0.014;
  d.better = FigureProportion(500, 500);
  return d;
}

// Without `paired`, the line gives the P50 difference with its half-width ("-0.0052 (+/-0.0021, 95
// %)") and the mean with a Welch interval, instead of quantiles of the differences.
Difference Independent() {
  Difference d;
  d.mean = -0.0049;
  d.mean_interval = MeanInterval{0.001, 1.97, -0.0069, -0.0029};
  d.p50_difference = -0.0052;
  d.p50_half_width = 0.0021;
  return d;
}

TEST(ComparisonTextTest, TableThenDifferencesThenInputs) {
  ComparisonResults r;
  r.request.seed = 42;
  r.request.discount = 0.08;
  // The column order follows this push order; "base" comes first and so is the reference in every
  // "X - base" line.
  r.alternatives.push_back(
      {"base",
       OneField(14, 56.31f, Analysis(0.0871, 0.113, 0.1417, 45.83)),
       {}});
  r.alternatives.push_back(
      {"high price",
       OneField(14, 56.31f, Analysis(0.0991, 0.125, 0.1537, 58.1)),
       {}});
  r.alternatives.push_back(
      {"large",
       OneField(17, 71.5f, Analysis(0.0822, 0.1078, 0.1399, 40.05)),
       {}});
  // Only "high price" gets a differing entry: the quantity, then base's values, then its own. This
  // gives "price 0.06 0.08 0.1 (base 0.05 0.07 0.09)". "large" has none, so its line says it has
  // the inputs of base.
  const ProjectQuantity& price = *FindQuantity("price");
  r.alternatives[1].differing.push_back(
      {&price, {{0.05f, 0.07f, 0.09f}, 0}, {{0.06f, 0.08f, 0.1f}, 0}});
  AlternativeComparison paired;
  paired.pairing.paired = true;
  paired.rate = Paired();
  AlternativeComparison independent;
  independent.pairing.reason =
      "the well field takes 40 deviates in large and 34 in base";
  independent.rate = Independent();
  // The comparisons line up with alternatives 1 and 2 in order; the unpaired one's reason is
  // quoted verbatim after "not paired, because".
  r.comparisons = {paired, independent};

  // The figures are rounded to each row's decimals: NPV 45.83 shows as "45.8", levelised cost
  // 0.04271 as "0.0427" and payback 12.34 as "12.3".
  const std::vector<std::string> expected = {
      "Comparison of 3 alternatives from seed 42, 500 realisations each, one "
      "well field",
      "                                            base        high price  "
      "           large",
      "Production wells                              14                14      "
      "          17",
      "Their output, MW                            56.3              56.3      "
      "        71.5",
      "Rate of return P90                        0.0871            0.0991      "
      "      0.0822",
      "Rate of return P50                        0.1130            0.1250      "
      "      0.1078",
      "  P50's 95 % interval           0.1120 to 0.1145  0.1240 to 0.1265  "
      "0.1068 to 0.1093",
      "Rate of return P10                        0.1417            0.1537      "
      "      0.1399",
      "NPV P50 at 8 %, MUSD                        45.8              58.1      "
      "        40.0",
      "P(NPV < 0)                                 5.0 %             5.0 %     "
      "        5.0 %",
      "Levelised cost P50, USD/kWh               0.0427            0.0427      "
      "      0.0427",
      "Payback P50, years                          12.3              12.3      "
      "        12.3",
      "P(rate < 8 %)                              5.0 %             5.0 %     "
      "        5.0 %",
      "high price - base: paired (common random numbers); differences "
      "realisation by realisation.",
      "  Rate of return: mean +0.0120 (95 % +0.0118 to +0.0122); of the "
      "differences P90 +0.0100, P50 +0.0120, P10 +0.0140; high price does "
      "better in 100 % (95 % 99 to 100 %) of the realisations.",
      "large - base: not paired, because the well field takes 40 deviates in "
      "large and 34 in base; compared as independent samples, the P50s' "
      "half-widths combined as the root of their sum of squares.",
      "  Rate of return: P50 -0.0052 (+/-0.0021, 95 %); mean -0.0049 (95 % "
      "-0.0069 to -0.0029, Welch).",
      "Inputs of high price that differ from base: price 0.06 0.08 0.1 (base "
      "0.05 0.07 0.09).",
      "Inputs: large has the inputs of base.",
  };
  EXPECT_EQ(ComparisonLines(r), expected);
}

TEST(ComparisonTextTest, PairingWords) {
  EXPECT_EQ(PairingWords({true, ""}), "paired (common random numbers)");
  // The reason follows "not paired, because " word for word, with nothing added after it.
  EXPECT_EQ(PairingWords({false,
                          "realisation 3 takes 131 deviates in B and "
                          "128 in A"}),
            "not paired, because realisation 3 takes 131 deviates in B and "
            "128 in A");
}

}  // namespace
}  // namespace kestrune
