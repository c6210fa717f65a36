#include "analysis/yearly.h"

#include <cmath>
#include <utility>

namespace kestrune {

void ExactSum::Add(double x) {
  const double t = sum_ + x;
  // Whichever of the two is larger in magnitude keeps its digits in t; the
  // digits of the other that t lost are recovered exactly.
  if (std::fabs(sum_) >= std::fabs(x)) {
    compensation_ += (sum_ - t) + x;
  } else {
    compensation_ += (x - t) + sum_;
  }
  sum_ = t;
}

std::optional<MeanInterval> FigureSkewedMean(double mean, double spread,
                                             double skewness, std::size_t n) {
  if (n < 2 || !std::isfinite(mean) || !std::isfinite(spread) || spread < 0 ||
      !std::isfinite(skewness)) {
    return std::nullopt;
  }
  const double root_n = std::sqrt(static_cast<double>(n));
  MeanInterval m;
  m.standard_error = spread / root_n;
  m.factor = StudentQuantile975(n - 1);
  const double a = skewness / (3 * root_n);
  const double b = skewness / (6 * root_n);
  // g^-1, with its limit y for a = 0.
  auto inverse = [a](double y) {
    if (a == 0) return y;
    return (std::cbrt(1 + 3 * a * y) - 1) / a;
  };
  // |g(T)| <= factor, T = (mean - mu) / se, g rising: mu runs from
  // mean - se g^-1(factor - b) to mean - se g^-1(-factor - b).
  m.lower = mean - m.standard_error * inverse(m.factor - b);
  m.upper = mean - m.standard_error * inverse(-m.factor - b);
  return m;
}

namespace {

// The figures from the sums of one year.
YearStatistics Finish(double mean, double sum_sq, double sum_cube,
                      std::size_t n, double deduct) {
  YearStatistics year;
  year.mean = mean;
  const double m2 = sum_sq / static_cast<double>(n);
  year.spread = std::sqrt(sum_sq / (static_cast<double>(n) - 1));
  year.skewness =
      m2 > 0 ? sum_cube / static_cast<double>(n) / std::pow(m2, 1.5) : 0;
  double scale = 1;
  if (mean > 0) scale = 1 - deduct;
  year.reported_mean = mean * scale;
  year.interval = FigureSkewedMean(mean, year.spread, year.skewness, n);
  if (year.interval && scale != 1) {
    MeanInterval& i = *year.interval;
    i.standard_error *= std::fabs(scale);
    i.lower *= scale;
    i.upper *= scale;
    if (i.lower > i.upper) std::swap(i.lower, i.upper);
  }
  return year;
}

}  // namespace

YearStatistics FigureYearExactly(std::span<const float> flows, double deduct) {
  ExactSum sum;
  for (float flow : flows) sum.Add(flow);
  const double mean = sum.value() / static_cast<double>(flows.size());
  ExactSum sum_sq, sum_cube;
  for (float flow : flows) {
    const double d = flow - mean;
    sum_sq.Add(d * d);
    sum_cube.Add(d * d * d);
  }
  return Finish(mean, sum_sq.value(), sum_cube.value(), flows.size(), deduct);
}

std::vector<YearStatistics> FigureYearsExactly(const RealisationTable& table,
                                               int32_t nreal, int32_t years,
                                               double deduct) {
  const auto count = static_cast<std::size_t>(years > 0 ? years : 0);
  // Column by column, every year at once, as the columns are stored.
  std::vector<ExactSum> sum(count);
  for (int32_t k = 1; k <= nreal; ++k) {
    const float* column = table.column(k);
    for (std::size_t i = 0; i < count; ++i) sum[i].Add(column[i]);
  }
  std::vector<double> mean(count);
  for (std::size_t i = 0; i < count; ++i) {
    mean[i] = sum[i].value() / static_cast<double>(nreal);
  }
  std::vector<ExactSum> sum_sq(count), sum_cube(count);
  for (int32_t k = 1; k <= nreal; ++k) {
    const float* column = table.column(k);
    for (std::size_t i = 0; i < count; ++i) {
      const double d = column[i] - mean[i];
      sum_sq[i].Add(d * d);
      sum_cube[i].Add(d * d * d);
    }
  }
  std::vector<YearStatistics> figures;
  for (std::size_t i = 0; i < count; ++i) {
    figures.push_back(Finish(mean[i], sum_sq[i].value(), sum_cube[i].value(),
                             static_cast<std::size_t>(nreal), deduct));
  }
  return figures;
}

}  // namespace kestrune
