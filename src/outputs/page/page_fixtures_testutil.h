// Page data for tests and for the pages the browser check renders: one
// shaped like the example project's report (seed 42, 1,000 realisations,
// 20 classes) with sensitivity, precision and decision figures of the same
// scale, the same with a histogram small enough to work out by hand, and
// one of a single realisation, where nothing has a spread.
#ifndef KESTRUNE_OUTPUTS_PAGE_PAGE_FIXTURES_TESTUTIL_H_
#define KESTRUNE_OUTPUTS_PAGE_PAGE_FIXTURES_TESTUTIL_H_

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "outputs/page/page_model.h"

namespace kestrune {

// Decision figures of the example project's scale at a discount rate of
// 0.1: its NPV, levelised cost and payback, their drivers, the cumulative
// fan and the shares, as a run of 1,000 realisations gives them. The NPV's
// exceedance curve is that of 500 NPVs spread like the run's, v(u) = 14.3
// + s ln(u / (1 - u)) / 1.7 at u = (j + 0.5) / 500 (s = 23 below the
// median, 27 above): 129 of them lie below 0.
inline DecisionData ExampleDecision() {
  DecisionData d;
  auto figure = [](double value, double half) {
    return QuantileData{value, Interval{value - half, value + half}};
  };
  // Rows of a driver: its name, what high draws mean, its correlation and
  // the P50 of its lowest and highest tenth, each +- half.
  struct Row {
    const char* name;
    const char* high;
    double correlation, low, high_p50;
  };
  auto rows = [&](std::vector<Row> list, double half) {
    std::vector<SensitivityRow> out;
    for (const Row& r : list) {
      out.push_back({r.name, r.high, r.correlation,
                     TenthGroups{100, figure(r.low, half), 100,
                                 figure(r.high_p50, half)}});
    }
    return out;
  };
  const char* kPlant = "Power plant (construction time and cost)";
  const char* kPreparation = "Preparation stage (duration and cost)";
  const char* kSecond = "Wells of the second sequence (time and cost)";
  const char* kDearer = "longer and dearer";
  d.npv.counted = d.npv.finite = 1000;
  d.npv.mean = 16.4;
  d.npv.quantiles = {figure(-15.4, 3.0), figure(14.3, 2.1), figure(49.2, 2.6)};
  d.npv.classes = {-54.77,
                   7.8246,
                   {3,   4,  13, 25, 51, 71, 100, 109, 138, 113,
                    104, 73, 81, 50, 37, 11, 8,   2,   5,   2},
                   0};
  d.npv.sensitivity =
      rows({{"Electricity price escalation", "faster", 0.60, -6.6, 48.3},
            {kPlant, kDearer, -0.55, 39.4, -15.1},
            {"Capacity factor", "higher", 0.36, 2.3, 29.6},
            {"Electricity price", "higher", 0.27, 3.9, 26.6},
            {kPreparation, kDearer, -0.12, 22.8, 9.3},
            {kSecond, kDearer, -0.07, 16.3, 7.3},
            {"O&M cost escalation", "faster", -0.04, 21.4, 13.1},
            {"O&M cost", "dearer", 0.00, 12.4, 17.8}},
           5.0);
  d.levelised_cost.counted = d.levelised_cost.finite = 1000;
  d.levelised_cost.mean = 0.0499;
  d.levelised_cost.quantiles = {figure(0.0433, 0.0005), figure(0.0493, 0.0005),
                                figure(0.0576, 0.0007)};
  d.levelised_cost.classes = {0.036978,
                              0.0017994,
                              {7,  16, 53, 68, 133, 123, 120, 119, 109, 77,
                               48, 48, 36, 12, 11,  9,   5,   3,   1,   2},
                              0};
  d.levelised_cost.sensitivity =
      rows({{kPlant, kDearer, 0.83, 0.0424, 0.0589},
            {"Capacity factor", "higher", -0.46, 0.0541, 0.0454},
            {kPreparation, kDearer, 0.17, 0.0472, 0.0520},
            {kSecond, kDearer, 0.11, 0.0477, 0.0504},
            {"O&M cost escalation", "faster", 0.06, 0.0485, 0.0506},
            {"Electricity price escalation", "faster", 0.04, 0.0484, 0.0501}},
           0.0012);
  d.payback.counted = d.payback.finite = 1000;
  d.payback.mean = 12.3;
  d.payback.quantiles = {figure(10.2, 0.16), figure(12.3, 0.16),
                         figure(14.6, 0.2)};
  d.payback.classes = {7.5675,
                       0.56759,
                       {2,  1,  21, 36, 83, 105, 86, 135, 122, 119,
                        95, 83, 47, 33, 13, 7,   5,  2,   4,   1},
                       0};
  d.payback.sensitivity =
      rows({{kPlant, kDearer, 0.66, 10.2, 14.4},
            {kPreparation, kDearer, 0.38, 10.9, 13.5},
            {"Capacity factor", "higher", -0.31, 13.4, 11.4},
            {"Electricity price", "higher", -0.22, 13.0, 11.7},
            {"Electricity price escalation", "faster", -0.23, 12.8, 11.8}},
           0.3);
  d.discounted_payback.counted = 1000;
  d.discounted_payback.finite = 733;
  d.discounted_payback.mean = 21.7;
  d.discounted_payback.quantiles = {
      figure(16.1, 0.5), figure(24.0, 0.7),
      QuantileData{INFINITY, Interval{INFINITY, INFINITY}}};
  d.never_paid_back = {0, 0.0, 0.0, 0.0037};
  d.never_discounted_paid_back = {267, 0.267, 0.2398, 0.2956};
  d.below_hurdle = {267, 0.267, 0.2398, 0.2956};
  d.npv_below_zero = {258, 0.258, 0.2311, 0.2863};
  d.rate_shortfall = 0.0785;
  d.npv_shortfall = -24.9;
  for (int j = 0; j < 500; ++j) {
    double u = (j + 0.5) / 500;
    double v = 14.3 + (u < 0.5 ? 23 : 27) * std::log(u / (1 - u)) / 1.7;
    d.npv_exceedance.push_back({v, 1 - j / 500.0, 1 - (j + 1) / 500.0});
  }
  d.cumulative = {{-5.5, -5.0, -4.7},       {-51.1, -10.0, -9.5},
                  {-117.5, -77.7, -33.7},   {-153.2, -130.6, -100.5},
                  {-165.8, -135.0, -105.5}, {-154.6, -116.9, -86.0},
                  {-135.1, -97.2, -64.8},   {-115.6, -77.6, -44.8},
                  {-95.4, -58.1, -23.5},    {-77.7, -39.6, -4.2},
                  {-58.2, -19.8, 16.2},     {-39.3, -4.3, 33.7},
                  {-25.6, 11.9, 52.6},      {-9.6, 32.6, 75.4},
                  {7.9, 53.1, 99.4},        {26.7, 73.6, 122.9},
                  {45.8, 92.7, 147.4},      {63.5, 114.0, 171.7},
                  {81.8, 134.7, 195.4},     {97.7, 151.5, 216.7},
                  {109.4, 168.5, 243.3},    {124.6, 188.7, 269.1},
                  {141.7, 209.5, 296.5},    {158.9, 231.2, 326.1},
                  {175.3, 252.5, 356.4},    {190.5, 273.1, 384.5},
                  {205.7, 294.6, 413.2},    {220.4, 315.9, 445.7},
                  {238.0, 339.0, 479.9},    {250.9, 361.8, 514.2},
                  {264.7, 383.1, 544.2},    {277.7, 405.3, 578.0},
                  {292.4, 426.2, 615.7},    {305.8, 443.9, 639.6},
                  {312.1, 451.0, 647.1},    {312.3, 451.5, 647.7},
                  {312.3, 451.5, 647.7}};
  d.price_mean = 0.05f;
  return d;
}

// Reported means and spreads of the years, and histogram classes
// (midpoint, count, exceedance), as the example report lists them; the
// mean before the deduction of a positive year is the reported one
// divided by (1 - deduct).
inline PageData ExamplePage() {
  PageData d;
  d.project_file = "Project01.dat";
  d.seed = 42;
  d.realisations = 1000;
  d.classes = 20;
  d.version = "fixture";
  d.wells = {16, 66.0f, 1699.8f, 8, 1904.4f};
  d.deduct = 0.3f;
  const std::pair<float, float> years[] = {
      {-5.21f, 1.79f},  {-17.31f, 17.71f}, {-54.26f, 18.12f}, {-51.51f, 21.60f},
      {-7.15f, 28.99f}, {11.90f, 9.79f},   {13.63f, 4.97f},   {13.82f, 4.74f},
      {13.92f, 4.92f},  {13.51f, 4.93f},   {13.79f, 5.42f},   {11.63f, 6.84f},
      {11.64f, 6.65f},  {13.81f, 6.27f},   {14.49f, 5.72f},   {14.60f, 6.04f},
      {14.56f, 6.26f},  {14.77f, 6.24f},   {14.68f, 6.47f},   {12.34f, 8.18f},
      {12.33f, 8.12f},  {14.54f, 7.82f},   {15.33f, 7.96f},   {15.48f, 7.91f},
      {15.44f, 8.39f},  {15.83f, 8.27f},   {15.78f, 8.92f},   {15.94f, 9.18f},
      {15.88f, 9.53f},  {16.31f, 10.01f},  {16.58f, 10.82f},  {16.41f, 10.70f},
      {16.29f, 11.30f}, {13.13f, 12.38f},  {5.02f, 10.71f}};
  for (auto [mean, spread] : years) {
    double before = mean > 0 ? mean / (1 - d.deduct) : mean;
    double half = 1.96 * spread / std::sqrt(1000.0);
    d.years.push_back({before, mean, spread, Interval{mean - half, mean + half},
                       mean, spread});
  }
  d.commissioning = YearRange{6, 6, 7};
  d.last_realisation = std::array<int32_t, 4>{6, 13, 21, 3};
  // Midpoints 0.053725 + j * 0.0077776 print as the report's 0.054,
  // 0.062, 0.069, ..., 0.201.
  d.class_width = 0.0077776f;
  const std::pair<int32_t, float> classes[] = {
      {1, 0.999f},   {5, 0.994f},   {13, 0.981f},  {32, 0.949f},  {62, 0.887f},
      {111, 0.776f}, {107, 0.669f}, {158, 0.511f}, {137, 0.374f}, {103, 0.271f},
      {102, 0.169f}, {81, 0.088f},  {39, 0.049f},  {26, 0.023f},  {9, 0.014f},
      {11, 0.003f},  {1, 0.002f},   {1, 0.001f},   {0, 0.001f},   {1, 0.000f}};
  for (int j = 0; j < 20; ++j) {
    float midpoint = static_cast<float>(0.053725 + j * 0.0077776);
    d.rate_classes.push_back({midpoint, classes[j].first, classes[j].second});
  }
  d.report_rates = std::array<float, 3>{0.083f, 0.109f, 0.138f};

  auto figure = [](double value, double lower, double upper) {
    return QuantileData{value, Interval{lower, upper}};
  };
  d.rates = {figure(0.0834, 0.0812, 0.0853), figure(0.1089, 0.1077, 0.1100),
             figure(0.1383, 0.1366, 0.1404)};
  // Low and high tenth's P50 of the rate, each with an interval 0.006 wide,
  // 100 realisations in each tenth.
  auto groups = [&](double low, double high) {
    return TenthGroups{100, figure(low, low - 0.003, low + 0.003), 100,
                       figure(high, high - 0.003, high + 0.003)};
  };
  d.sensitivity = std::vector<SensitivityRow>{
      {"Electricity price", "higher", 0.71, groups(0.080, 0.135)},
      {"Power plant (construction time and cost)", "longer and dearer", -0.52,
       groups(0.124, 0.092)},
      {"Capacity factor", "higher", 0.22, groups(0.100, 0.117)},
      {"Electricity price escalation", "faster", 0.19, groups(0.101, 0.116)},
      {"Wells of the second sequence (time and cost)", "longer and dearer",
       -0.15, groups(0.114, 0.103)},
      {"O&M cost", "dearer", -0.12, groups(0.113, 0.104)},
      {"Preparation stage (duration and cost)", "longer and dearer", -0.09,
       groups(0.112, 0.105)},
      {"Make-up wells (output and cost)", "more output and dearer", 0.04,
       groups(0.108, 0.110)},
      {"O&M cost escalation", "faster", -0.02, groups(0.109, 0.109)},
      {"Wells of the first sequence (time and cost)", "", std::nullopt,
       std::nullopt}};

  PrecisionData precision;
  precision.sentence =
      "P50 is known to \u00b10.0012 (95 %); about 5,300 realisations would "
      "reach \u00b10.0005.";
  precision.trace = {
      {100,
       {figure(0.0851, 0.0771, 0.0902), figure(0.1102, 0.1051, 0.1149),
        figure(0.1371, 0.1302, 0.1452)}},
      {200,
       {figure(0.0822, 0.0779, 0.0868), figure(0.1079, 0.1049, 0.1113),
        figure(0.1392, 0.1349, 0.1443)}},
      {500,
       {figure(0.0839, 0.0808, 0.0861), figure(0.1094, 0.1074, 0.1111),
        figure(0.1377, 0.1350, 0.1406)}},
      {1000,
       {figure(0.0834, 0.0812, 0.0853), figure(0.1089, 0.1077, 0.1100),
        figure(0.1383, 0.1366, 0.1404)}}};
  d.precision = precision;
  d.decision = ExampleDecision();
  return d;
}

// The histogram of twenty rates in five classes: midpoints 0.07 .. 0.23,
// width 0.04, P90 0.0833, P50 0.140, P10 0.2033.
inline PageData FiveClassPage() {
  PageData d = ExamplePage();
  d.realisations = 20;
  d.classes = 5;
  d.class_width = 0.04f;
  d.rate_classes = {{0.07f, 1, 0.95f},
                    {0.11f, 3, 0.80f},
                    {0.15f, 8, 0.40f},
                    {0.19f, 5, 0.15f},
                    {0.23f, 3, 0.0f}};
  d.report_rates = std::array<float, 3>{0.0833f, 0.140f, 0.2033f};
  d.rates = {QuantileData{0.09, std::nullopt}, QuantileData{0.15, std::nullopt},
             QuantileData{0.21, std::nullopt}};
  return d;
}

// A run of one realisation: every spread is not a number, the histogram's
// width is 0 with the one rate in class 1, no quantity has a correlation,
// and no quantile has an interval or a checkpoint.
inline PageData OneRealisationPage() {
  PageData d;
  d.project_file = "one.dat";
  d.seed = 5;
  d.realisations = 1;
  d.classes = 20;
  d.version = "fixture";
  d.wells = {15, 72.3f, 1525.5f, 7, 1738.6f};
  d.deduct = 0.3f;
  const float means[] = {
      -5.49f, -48.52f, -66.92f, -0.05f, 14.79f, 19.35f, 7.07f,  9.08f,  20.31f,
      15.57f, 15.80f,  2.77f,   8.91f,  13.35f, 8.06f,  10.35f, 18.82f, 12.90f,
      10.31f, 9.13f,   14.13f,  6.43f,  9.22f,  8.58f,  7.36f,  8.70f,  11.08f,
      9.49f,  12.90f,  12.39f,  14.81f, 13.10f, 7.26f,  3.23f};
  for (float mean : means) {
    double before = mean > 0 ? mean / (1 - d.deduct) : mean;
    d.years.push_back(
        {before, mean, std::nan(""), std::nullopt, mean, std::nanf("")});
  }
  d.commissioning = YearRange{5, 5, 5};
  d.last_realisation = std::array<int32_t, 4>{5, 12, 20, 2};
  d.class_width = 0;
  for (int j = 0; j < 20; ++j) {
    d.rate_classes.push_back({0.120f, j == 0 ? 1 : 0, 0.0f});
  }
  d.report_rates = std::array<float, 3>{0.120f, 0.120f, 0.120f};
  d.rates = {QuantileData{0.1203, std::nullopt},
             QuantileData{0.1203, std::nullopt},
             QuantileData{0.1203, std::nullopt}};
  d.sensitivity = std::vector<SensitivityRow>{
      {"Electricity price", "higher", std::nullopt, std::nullopt},
      {"Power plant (construction time and cost)", "longer and dearer",
       std::nullopt, std::nullopt}};
  PrecisionData precision;
  precision.sentence =
      "With 1 realisation P50 has no 95 % interval: there are too few "
      "realisations to bound it.";
  d.precision = precision;

  // Its one NPV, cost and paybacks, and its cumulative flow as the fan.
  DecisionData decision;
  auto one = [](double value) {
    FigureData f;
    f.counted = f.finite = 1;
    f.mean = value;
    f.quantiles = {QuantileData{value, std::nullopt},
                   QuantileData{value, std::nullopt},
                   QuantileData{value, std::nullopt}};
    f.classes = {value, 0, {1}, 0};
    f.sensitivity = {
        {"Electricity price", "higher", std::nullopt, std::nullopt}};
    return f;
  };
  decision.npv = one(35.2);
  decision.levelised_cost = one(0.0452);
  decision.payback = one(11.4);
  decision.discounted_payback = one(19.8);
  const ShareData none_of_one = {0, 0.0, 0.0, 0.975};
  decision.never_paid_back = decision.never_discounted_paid_back = none_of_one;
  decision.below_hurdle = decision.npv_below_zero = none_of_one;
  decision.rate_shortfall = 0.1203;
  decision.npv_shortfall = 35.2;
  decision.npv_exceedance = {{35.2, 1.0, 0.0}};
  double total = 0;
  for (const YearData& y : d.years) {
    total += y.mean_before_deduction;
    decision.cumulative.push_back({total, total, total});
  }
  decision.price_mean = 0.05f;
  d.decision = decision;
  return d;
}

// A study over three well fields of 300 realisations each, small enough to
// work out by hand: field 1 has 14 production wells and its P50 is 0.11
// (0.10 to 0.12), fields 2 and 3 have 16 and P50s of 0.13 (0.12 to 0.14)
// and 0.12 (no interval). Field k's rate at the p % level is 0.03 + 0.02 k
// + 0.001 p, except that field 1's five lowest lie below any rate. The
// pooled curve steps down a quarter at each of 0.05, 0.10, 0.15 and 0.20;
// the pooled P90, P50 and P10 are 0.05, 0.10 and 0.20, P50 with the
// interval 0.09 to 0.13. A quarter of the rate's variance and a tenth of
// NPV's lie between the fields.
inline PageData ThreeFieldPage() {
  PageData d = ExamplePage();
  d.realisations = 900;
  d.rate_classes.clear();
  d.report_rates.reset();
  d.last_realisation.reset();
  for (YearData& y : d.years) y.report_mean = y.report_spread = {};
  FieldsData f;
  f.realisations_per_field = 300;
  const int32_t wells[3] = {14, 16, 16};
  const QuantileData p50[3] = {QuantileData{0.11, Interval{0.10, 0.12}},
                               QuantileData{0.13, Interval{0.12, 0.14}},
                               QuantileData{0.12, std::nullopt}};
  for (int k = 0; k < 3; ++k) {
    FieldData field;
    field.field = k + 1;
    field.seed = 42 + k * 1000;
    field.production_wells = wells[k];
    field.output_mw = 64.25f + k;
    field.brine = 1500.5f + 10 * k;
    field.reinjection_wells = 8 - k;
    field.realisations = 300;
    field.p50 = p50[k];
    for (int p = 1; p <= 99; ++p) {
      field.percentiles[p - 1] = 0.03 + 0.02 * (k + 1) + 0.001 * p;
    }
    f.rows.push_back(field);
  }
  for (int p = 0; p < 5; ++p) f.rows[0].percentiles[p] = -INFINITY;
  f.pooled_rates = {
      {0.05, 1.0, 0.75}, {0.10, 0.75, 0.5}, {0.15, 0.5, 0.25}, {0.20, 0.25, 0}};
  f.rate_split = VarianceShare{0.25, 0.3, 75.75};
  f.npv_split = VarianceShare{0.1, 0.12, 30.9};
  d.fields = f;
  d.rates = {QuantileData{0.05, Interval{0.04, 0.06}},
             QuantileData{0.10, Interval{0.09, 0.13}},
             QuantileData{0.20, Interval{0.19, 0.21}}};
  d.precision->trace = {
      {600,
       {QuantileData{0.05, std::nullopt}, QuantileData{0.1, std::nullopt},
        QuantileData{0.2, std::nullopt}},
       2},
      {900, d.rates, 3}};
  return d;
}

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_PAGE_FIXTURES_TESTUTIL_H_
