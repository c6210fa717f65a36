// Page data for tests and for the pages the browser check renders: one
// shaped like the example project's report (seed 42, 1,000 realisations,
// 20 classes) with sensitivity and precision figures of the same scale, the
// same with a histogram small enough to work out by hand, and one of a
// single realisation, where nothing has a spread.
#ifndef KESTRUNE_OUTPUTS_PAGE_FIXTURES_TESTUTIL_H_
#define KESTRUNE_OUTPUTS_PAGE_FIXTURES_TESTUTIL_H_

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "outputs/page_model.h"

namespace kestrune {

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
  return d;
}

}  // namespace kestrune

#endif  // KESTRUNE_OUTPUTS_PAGE_FIXTURES_TESTUTIL_H_
