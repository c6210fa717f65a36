// Comparison page data for tests, small enough to work out by hand: three
// alternatives of one well field, "base", "high-price" (paired with base)
// and "strong-wells" (not paired), with decision figures.
#ifndef KESTRUNE_OUTPUTS_PAGE_COMPARISON_FIXTURES_TESTUTIL_H_
#define KESTRUNE_OUTPUTS_PAGE_COMPARISON_FIXTURES_TESTUTIL_H_

#include "outputs/page/comparison_page_model.h"

namespace kestrune {

// Base's four rates, 0.05, 0.10, 0.15 and 0.20, each a quarter of its
// realisations: P90 0.05, P50 0.10, P10 0.20. High-price's lie 0.05
// higher. Strong-wells' are all 0.12. The paired differences of the rate,
// high-price - base, fall in classes of 0.005 from 0.01: 5, 20, 50, 20, 4
// and 1 of 100, mean 0.02 (0.019 to 0.021), P90 0.015, P50 0.02, P10
// 0.03.
inline ComparisonPageData ThreeAlternativesPage() {
  ComparisonPageData d;
  d.version = "fixture";
  d.seed = 42;
  d.fields = 1;
  d.discount_rate = 0.1;
  d.hurdle = 0.1;
  // Builds a quantile whose interval lies half either side of value.
  auto q = [](double value, double half) {
    return QuantileData{value, Interval{value - half, value + half}};
  };
  // shift moves the rates and the exceedance points by shift itself, the NPV P50 by 300 × shift
  // and the payback by -30 × shift. For high-price (0.05) that gives an NPV P50 of 29.3 and a
  // payback of 10.8.
  auto alternative = [&](const char* name, int32_t wells, float mw,
                         double shift) {
    AlternativeData a;
    a.name = name;
    a.project_file = "Project01.dat";
    a.realisations = 100;
    a.fewest_wells = a.most_wells = wells;
    a.least_mw = a.most_mw = mw;
    a.rates = {q(0.05 + shift, 0.004), q(0.10 + shift, 0.005),
               q(0.20 + shift, 0.006)};
    a.no_rate = {0, 0, 0, 0.0362};
    // Four points 0.05 apart, each with its value, the share at or above it and the share above
    // it: from (0.05, 1, 0.75) down to (0.20, 0.25, 0).
    for (int k = 0; k < 4; ++k) {
      a.rate_exceedance.push_back(
          {0.05 + shift + 0.05 * k, 1 - 0.25 * k, 0.75 - 0.25 * k});
    }
    AlternativeDecision decision;
    decision.npv_p50 = q(14.3 + 300 * shift, 2.1);
    decision.npv_below_zero = {26, 0.26, 0.178, 0.355};
    decision.levelised_cost_p50 = q(0.0493, 0.0005);
    decision.payback_p50 = q(12.3 - 30 * shift, 0.2);
    decision.below_hurdle = {27, 0.27, 0.187, 0.366};
    a.decision = decision;
    return a;
  };
  d.alternatives = {alternative("base", 16, 66.0f, 0),
                    alternative("high-price", 16, 66.0f, 0.05),
                    alternative("strong-wells", 13, 66.2f, 0)};
  // Strong-wells is overwritten after it is built: a single point and three rates of 0.12 with
  // intervals of zero width.
  AlternativeData& strong = d.alternatives[2];
  strong.rate_exceedance = {{0.12, 1, 0}};
  strong.rates = {q(0.12, 0), q(0.12, 0), q(0.12, 0)};

  ComparisonData paired;
  paired.name = "high-price";
  paired.paired = true;
  paired.pairing = "paired (common random numbers)";
  paired.rate.paired = true;
  paired.rate.counted = 100;
  paired.rate.mean = 0.02;
  paired.rate.mean_interval = Interval{0.019, 0.021};
  paired.rate.quantiles = {QuantileData{0.015, std::nullopt},
                           QuantileData{0.02, std::nullopt},
                           QuantileData{0.03, std::nullopt}};
  paired.rate.better = ShareData{100, 1.0, 0.9638, 1.0};
  // The classes start at 0.01 and are 0.005 wide, and their counts add up to 100, matching
  // counted.
  paired.rate_histogram = {0.01, 0.005, {5, 20, 50, 20, 4, 1}, 0};
  // Copied from the rate so that paired, counted and better carry over; the mean and quantiles are
  // then replaced.
  DifferenceData npv = paired.rate;
  npv.mean = 15;
  npv.mean_interval = Interval{14.5, 15.5};
  npv.quantiles = {QuantileData{10, std::nullopt},
                   QuantileData{15, std::nullopt},
                   QuantileData{20, std::nullopt}};
  paired.npv = npv;
  // Classes from 5 in steps of 5, with counts that again add up to 100.
  paired.npv_histogram = FigureClasses{5, 5, {10, 40, 40, 10}, 0};

  ComparisonData unpaired;
  unpaired.name = "strong-wells";
  unpaired.pairing =
      "not paired, because the well field takes 34 deviates in "
      "strong-wells and 40 in base (13 and 16 production wells, 8 and 8 "
      "reinjection wells)";
  // The unpaired comparison carries a P50 difference and its half-width in place of quantiles, and
  // leaves paired at its default.
  unpaired.rate.mean = 0.008;
  unpaired.rate.mean_interval = Interval{0.004, 0.012};
  unpaired.rate.p50_difference = 0.02;
  unpaired.rate.p50_half_width = 0.0071;
  DifferenceData unpaired_npv;
  unpaired_npv.mean = 4.25;
  unpaired_npv.mean_interval = Interval{-1.5, 10};
  unpaired_npv.p50_difference = 3.5;
  unpaired_npv.p50_half_width = 2.97;
  unpaired.npv = unpaired_npv;
  d.comparisons = {paired, unpaired};
  // Each entry names an alternative and the input in which it differs.
  d.inputs = {
      {"high-price", "price", "USD per kWh", "0.04 0.05 0.06", "0.09 0.1 0.11"},
      {"strong-wells", "wellmw", "MW", "4 6 8", "5 7 9"}};
  return d;
}

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_COMPARISON_FIXTURES_TESTUTIL_H_
