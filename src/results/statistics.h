// The numbers of the report, formed from what the realisations left behind:
// the mean and spread of each cash-flow year, the commissioning and make-up
// summary, the histogram of the rates of return with the probability of
// exceeding each class, and the P90, P50 and P10 rates of return.
//
// Every stored value is single precision. A formula is formed with a 64-bit
// significand (long double) in the order written and rounded once when it is
// stored; sums over realisations are kept in single precision and taken in
// realisation order, so every partial sum is rounded. Classes are numbered
// from 1 in the functions' arguments; vectors hold class j at index j - 1.
#ifndef KESTRUNE_RESULTS_STATISTICS_H_
#define KESTRUNE_RESULTS_STATISTICS_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "economics/cash_flow.h"
#include "project/project.h"

namespace kestrune {

// The realisations as the statistics read them, in place: the rate of
// return of realisation k (1-based) at rates[k - 1], its cash flow of year i
// (1..60) at columns[kCashFlowYears * (k - 1) + i - 1], and the smallest and
// largest rate. A run's Outcomes hand out this view.
struct RealisationTable {
  std::span<const float> rates;
  const float* columns = nullptr;
  float irrmin = 0;
  float irrmax = 0;

  const float* column(int32_t k) const {
    return columns + (int64_t{k} - 1) * kCashFlowYears;
  }
};

// The reported figures of one cash-flow year.
struct YearFigures {
  float mean;            // reduced by `deduct` when positive
  float spread;          // sample standard deviation of the unreduced flows
  float unreduced_mean;  // the mean before the reduction
};

// Mean and sample spread of one year's flows, `flows[k]` being the flow of
// realisation k + 1. The spread divides by the number of flows less one, so
// a single flow gives a spread that is not a number. A mean above 0 is then
// multiplied by (1 - deduct); a mean of 0 or below stays as it is.
// Precondition: flows is not empty.
YearFigures FigureYear(std::span<const float> flows, float deduct);

// FigureYear of years 1..nyear over columns 1..nreal of `table`, read in
// place. Preconditions: nreal >= 1 columns held, nyear <= 60.
std::vector<YearFigures> FigureYears(const RealisationTable& table,
                                     int32_t nreal, int32_t nyear,
                                     float deduct);

// The commissioning and make-up years of the last realisation.
struct Summary {
  int32_t commissioning_year;  // INT(tcom) + 2
  int32_t first_makeup_year;   // INT(tcom) + 9
  int32_t second_makeup_year;  // INT(tcom) + 17
};

// INT truncates toward zero. A time beyond the 32-bit range (or not a
// number) truncates to -2147483648, as the processor's conversion does, and
// the additions wrap around; neither arises from a real schedule.
Summary Summarise(float tcom);

// Class width: (irrmax - irrmin) / nclass. Precondition: nclass >= 1.
float ClassWidth(float irrmin, float irrmax, int32_t nclass);

// Upper bounds of the classes: bound j = j * width + irrmin, j = 1..nclass.
std::vector<float> UpperBounds(float irrmin, float width, int32_t nclass);

// The class (1..bounds.size()) that holds `rate`: the first whose upper
// bound is at or above it, so a rate equal to a bound belongs to the lower
// class. A rate above the last bound (possible when the last bound, formed
// in single precision, falls just below the largest rate) belongs to the
// last class, so that no realisation drops out of the histogram.
// Precondition: bounds is not empty.
int32_t ClassOf(float rate, std::span<const float> bounds);

// The histogram of the rates of return, before the per-class figures.
struct Histogram {
  float width = 0;
  std::vector<float> mid;     // class midpoints
  std::vector<int32_t> freq;  // realisations counted in each class
  std::vector<float> cum;     // cumulative counts up to each class
  int32_t fmax = 0;           // largest class count
};

// Counts `rates` (realisation order) into `nclass` classes between irrmin
// and irrmax, the smallest and largest rate. Preconditions: nclass >= 1,
// rates not empty.
Histogram BuildHistogram(std::span<const float> rates, float irrmin,
                         float irrmax, int32_t nclass);

// Probability that a rate of return lies above the class's upper bound:
// 1 - cum / nreal, `cum` being the class's cumulative count.
float Exceedance(float cum, int32_t nreal);

// Number of asterisks in the bar of a class with `freq` realisations when
// the largest class holds `fmax`: INT((freq / fmax) * 58), the quotient and
// the product each kept to a 64-bit significand (15 of 29 gives 29, 31 of
// 58 gives 31). Precondition: fmax >= 1, 0 <= freq <= fmax.
int32_t BarLength(int32_t freq, int32_t fmax);

// The 58-character bar: `nbar` asterisks, then blanks.
// Precondition: 0 <= nbar <= 58.
std::string Bar(int32_t nbar);

// The rate of return exceeded with probability `threshold`, interpolated
// linearly in the table of class midpoints `mid` against exceedance
// probabilities `exceedance` between the first class at or below the
// threshold and the class before it. A threshold already met by the first
// class gives the first midpoint; one met by no class gives not-a-number
// (that cannot happen while the last class's exceedance is 0).
// Precondition: mid and exceedance have the same size.
float ThresholdRate(std::span<const float> mid,
                    std::span<const float> exceedance, float threshold);

// Everything the report shows after the realisations, computed once; every
// output (the text report, the data files, the page) reads it and none
// computes on its own.
struct ClassFigures {
  float mid;         // class midpoint
  int32_t freq;      // realisations counted in the class
  float exceedance;  // probability that a rate lies above the class
  int32_t nbar;      // asterisks of the class's bar
};

struct ReportFigures {
  std::vector<YearFigures> years;  // years 1..nyear
  Summary summary;
  int32_t nmakeup = 0;  // wells of the last make-up batch
  float width = 0;      // class width
  std::vector<ClassFigures> classes;
  float p90 = 0;
  float p50 = 0;
  float p10 = 0;
};

// The figures of a run: `nyear` years of the cash-flow columns, the summary
// of the last realisation (commissioning time `tcom`, `nmakeup` wells), the
// histogram of the rates in project.nclass classes and the three threshold
// rates. Preconditions: `table` holds project.nreal >= 1 solved
// realisations with their extreme rates; 1 <= project.nclass;
// 0 <= nyear <= 60.
ReportFigures ComputeReportFigures(const Project& project,
                                   const RealisationTable& table, int32_t nyear,
                                   float tcom, int32_t nmakeup);

}  // namespace kestrune

#endif  // KESTRUNE_RESULTS_STATISTICS_H_
