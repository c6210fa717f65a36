#include "results/statistics.h"

#include <cmath>
#include <limits>

#include "model/time_axis.h"

namespace kestrune {
namespace {

using Extended = long double;

// The thresholds as single-precision constants.
constexpr float kP90 = 0.9f;
constexpr float kP50 = 0.5f;
constexpr float kP10 = 0.1f;

}  // namespace

// The running sums, the deviations and their squares are single operations
// on single-precision values. Forming one of those with a 64-bit
// significand and rounding it to 24 bits gives the same value as rounding
// the exact result directly (double rounding is harmless when the wider
// format has at least 2 * 24 + 2 bits), so they are written as plain float
// arithmetic. The quotients by a count are not: the count need not be
// exact in single precision, so they are formed in long double.
namespace {

// A year's figures from its mean and its sum of squared deviations over
// `nreal` flows.
YearFigures FinishYear(float mean, float sum_sq, int32_t nreal, float deduct) {
  // Sample variance (divisor nreal - 1), stored, then its root taken in
  // double precision as the power 0.5. One flow gives 0 / 0.
  float variance =
      static_cast<float>(static_cast<Extended>(sum_sq) / (nreal - 1));
  float spread =
      static_cast<float>(std::pow(static_cast<double>(variance), 0.5));

  // Only a positive mean is reduced; the spread stays that of the flows
  // as they are.
  float reported = mean;
  if (mean > 0.0f) {
    reported = static_cast<float>(static_cast<Extended>(mean) *
                                  (Extended{1} - deduct));
  }
  return {reported, spread, mean};
}

float MeanOf(float sum, int32_t nreal) {
  return static_cast<float>(static_cast<Extended>(sum) / nreal);
}

}  // namespace

YearFigures FigureYear(std::span<const float> flows, float deduct) {
  const auto nreal = static_cast<int32_t>(flows.size());
  float sum = 0.0f;
  for (float flow : flows) sum += flow;
  float mean = MeanOf(sum, nreal);
  float sum_sq = 0.0f;
  for (float flow : flows) {
    float deviation = flow - mean;
    deviation = deviation * deviation;
    sum_sq += deviation;
  }
  return FinishYear(mean, sum_sq, nreal, deduct);
}

std::vector<YearFigures> FigureYears(const RealisationTable& table,
                                     int32_t nreal, int32_t nyear,
                                     float deduct) {
  const auto years = static_cast<size_t>(nyear > 0 ? nyear : 0);
  // Every year's sums are formed together, column by column: each column
  // is read in its stored order, and each year's sum still takes its flows
  // in realisation order, so every partial sum is the one FigureYear forms.
  std::vector<float> sum(years, 0.0f);
  for (int32_t k = 1; k <= nreal; ++k) {
    const float* column = table.column(k);
    for (size_t i = 0; i < years; ++i) sum[i] += column[i];
  }
  std::vector<float> mean(years);
  for (size_t i = 0; i < years; ++i) mean[i] = MeanOf(sum[i], nreal);
  std::vector<float> sum_sq(years, 0.0f);
  for (int32_t k = 1; k <= nreal; ++k) {
    const float* column = table.column(k);
    for (size_t i = 0; i < years; ++i) {
      float deviation = column[i] - mean[i];
      deviation = deviation * deviation;
      sum_sq[i] += deviation;
    }
  }
  std::vector<YearFigures> figures;
  for (size_t i = 0; i < years; ++i) {
    figures.push_back(FinishYear(mean[i], sum_sq[i], nreal, deduct));
  }
  return figures;
}

Summary Summarise(float tcom) {
  int32_t whole = Int(tcom);
  return {AddYears(whole, 2), AddYears(whole, 9), AddYears(whole, 17)};
}

float ClassWidth(float irrmin, float irrmax, int32_t nclass) {
  return static_cast<float>(
      (static_cast<Extended>(irrmax) - static_cast<Extended>(irrmin)) / nclass);
}

std::vector<float> UpperBounds(float irrmin, float width, int32_t nclass) {
  std::vector<float> bounds(static_cast<size_t>(nclass));
  for (int32_t j = 1; j <= nclass; ++j) {
    bounds[j - 1] =
        static_cast<float>(static_cast<Extended>(j) * width + irrmin);
  }
  return bounds;
}

int32_t ClassOf(float rate, std::span<const float> bounds) {
  const auto last = static_cast<int32_t>(bounds.size());
  for (int32_t j = 1; j < last; ++j) {
    if (rate <= bounds[j - 1]) return j;
  }
  return last;
}

Histogram BuildHistogram(std::span<const float> rates, float irrmin,
                         float irrmax, int32_t nclass) {
  Histogram h;
  h.width = ClassWidth(irrmin, irrmax, nclass);
  h.mid = UpperBounds(irrmin, h.width, nclass);
  h.freq.assign(static_cast<size_t>(nclass), 0);
  for (float rate : rates) ++h.freq[ClassOf(rate, h.mid) - 1];

  // The bounds become midpoints in place: half a width below each bound.
  for (int32_t j = 1; j <= nclass; ++j) {
    h.mid[j - 1] = static_cast<float>(static_cast<Extended>(h.mid[j - 1]) +
                                      static_cast<Extended>(h.width) / -2.0L);
    if (h.freq[j - 1] >= h.fmax) h.fmax = h.freq[j - 1];
  }

  h.cum.resize(static_cast<size_t>(nclass));
  h.cum[0] = static_cast<float>(h.freq[0]);
  for (int32_t j = 2; j <= nclass; ++j) {
    h.cum[j - 1] =
        static_cast<float>(static_cast<Extended>(h.cum[j - 2]) + h.freq[j - 1]);
  }
  return h;
}

float Exceedance(float cum, int32_t nreal) {
  return static_cast<float>(Extended{1} - static_cast<Extended>(cum) / nreal);
}

// The quotient is rounded to 64 bits before the product: at exact
// multiples that rounding decides the bar (15 / 29 * 58 lands just below
// 30 in long double but on 30 in double).
int32_t BarLength(int32_t freq, int32_t fmax) {
  Extended share = static_cast<Extended>(freq) / fmax;
  Extended length = share * 58.0L;
  return static_cast<int32_t>(length);
}

std::string Bar(int32_t nbar) {
  std::string bar(58, ' ');
  bar.replace(0, static_cast<size_t>(nbar), static_cast<size_t>(nbar), '*');
  return bar;
}

float ThresholdRate(std::span<const float> mid,
                    std::span<const float> exceedance, float threshold) {
  const auto nclass = static_cast<int32_t>(exceedance.size());
  int32_t ic = 1;
  while (ic <= nclass && !(exceedance[ic - 1] <= threshold)) ++ic;
  if (ic > nclass) return std::numeric_limits<float>::quiet_NaN();
  // No class before the first to interpolate from.
  if (ic == 1) return mid[0];

  // Both differences of probabilities are stored; the rest is formed in
  // long double, left to right, and rounded once.
  float above = threshold - exceedance[ic - 1];
  float span = exceedance[ic - 2] - exceedance[ic - 1];
  Extended upper = mid[ic - 1];
  Extended lower = mid[ic - 2];
  return static_cast<float>(upper - (upper - lower) * above / span);
}

ReportFigures ComputeReportFigures(const Project& project,
                                   const RealisationTable& table, int32_t nyear,
                                   float tcom, int32_t nmakeup) {
  ReportFigures figures;
  const int32_t nreal = project.nreal;

  figures.years = FigureYears(table, nreal, nyear, project.deduct);
  figures.summary = Summarise(tcom);
  figures.nmakeup = nmakeup;

  Histogram h = BuildHistogram(table.rates.first(nreal), table.irrmin,
                               table.irrmax, project.nclass);
  figures.width = h.width;

  // The cumulative counts give way to exceedance probabilities class by
  // class.
  std::vector<float>& exceedance = h.cum;
  for (int32_t j = 1; j <= project.nclass; ++j) {
    exceedance[j - 1] = Exceedance(h.cum[j - 1], nreal);
    figures.classes.push_back({h.mid[j - 1], h.freq[j - 1], exceedance[j - 1],
                               BarLength(h.freq[j - 1], h.fmax)});
  }
  figures.p90 = ThresholdRate(h.mid, exceedance, kP90);
  figures.p50 = ThresholdRate(h.mid, exceedance, kP50);
  figures.p10 = ThresholdRate(h.mid, exceedance, kP10);
  return figures;
}

}  // namespace kestrune
