// A comparison of alternatives: the same study (seed, well fields,
// realisations, settings) of several projects, and each alternative set
// against the first.
//
// Common random numbers. With one seed, two projects that differ only in
// values that change no count of draws (a price, a cost, an escalation)
// draw the very same deviates for every realisation: realisation k of A
// and realisation k of B are the same "world", and their difference per
// realisation is far more precise than the difference of two independent
// distributions. Whether that holds is found, not assumed: the alternatives
// are paired when they ran the same fields from the same seeds, each field
// took as many deviates to size (two per production well, one per
// reinjection well), and each realisation took as many deviates as its
// twin (RealisationLog::deviates): from one seed, equal counts mean the
// same positions in the stream and so the same deviates. A project that
// changes a count (a well output that changes the well count, a plant
// life) breaks the pairing from its first such realisation on; the
// comparison then says why and treats the alternatives as independent.
#ifndef KESTRUNE_STUDY_COMPARISON_H_
#define KESTRUNE_STUDY_COMPARISON_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/precision.h"
#include "analysis/proportion.h"
#include "study/field_study.h"

namespace kestrune {

// Whether two studies drew the same deviates for every realisation, and if
// not, why not in words ("realisation 12 of field 1 takes 131 deviates in
// B and 128 in A").
struct Pairing {
  bool paired = false;
  std::string reason;  // empty when paired
};

// Precondition: both studies kept the deviates of each realisation.
Pairing FindPairing(const FieldStudy& a, const FieldStudy& b,
                    const std::string& a_name, const std::string& b_name);

// The normal deviates sizing a field takes: two per production well (its
// output and steam fraction), one per reinjection well.
int64_t FieldDeviates(const WellField& field);

// A figure of B against A. Paired: the distribution of the differences
// B - A per realisation (its mean with an interval, P10, P50, P90) and the
// share of realisations in which B does better. Not paired: the difference
// of the two P50s, with an interval for independent samples.
struct Difference {
  bool paired = false;
  int64_t counted = 0;  // realisations with a difference (paired)
  // Paired: the mean difference with its 95 % interval (Student's t over
  // the realisations for one field, over the fields for several);
  // not paired: the difference of the means with Welch's interval.
  double mean = 0;
  std::optional<MeanInterval> mean_interval;
  // Paired: P90, P50, P10 of the differences (exceeded with 90, 50, 10 %
  // probability) with their intervals.
  RateFigures quantiles;
  // Paired: the share of realisations in which B does better (higher, or,
  // for the rate of return, a rate where A has none), with its exact
  // interval (over the fields for several).
  std::optional<Proportion> better;
  // Not paired: P50 of B less P50 of A, and half the width of its 95 %
  // interval as sqrt(hA^2 + hB^2) from the two P50 intervals' half-widths
  // (each read as 1.96 standard errors of an independent estimate).
  // None when either P50 is not a number (no rate of return).
  std::optional<double> p50_difference;
  std::optional<double> p50_half_width;
};

// The rates of return of a study's realisations, every field in order; a
// realisation without a rate at minus infinity.
std::vector<double> StudyRates(const FieldStudy& study);
// Their NPVs likewise. Precondition: the study kept its metrics.
std::vector<double> StudyNpv(const FieldStudy& study);
// The realisations of each field.
std::vector<std::size_t> StudySizes(const FieldStudy& study);

// B's figure against A's. `a` and `b` are per realisation in field order,
// `sizes` the realisations of each field (the same for both when paired).
// A value of minus infinity (a rate that does not exist) gives no paired
// difference; B with a value where A has none counts as better.
Difference Compare(std::span<const double> a, std::span<const double> b,
                   std::span<const std::size_t> a_sizes,
                   std::span<const std::size_t> b_sizes, bool paired);

// Every figure of B against A.
struct AlternativeComparison {
  Pairing pairing;
  Difference rate;                // of the rate of return
  std::optional<Difference> npv;  // when both studies kept their metrics
  // Paired: B - A of each realisation in which both have the figure, in
  // field order (the histogram of the differences); empty when not paired.
  std::vector<double> rate_differences;
  std::vector<double> npv_differences;
};

// Compares study `b` with study `a` (each kept the deviates of every
// realisation; NPV compared when both kept the metrics).
AlternativeComparison CompareStudies(const FieldStudy& a, const FieldStudy& b,
                                     const std::string& a_name,
                                     const std::string& b_name);

}  // namespace kestrune

#endif  // KESTRUNE_STUDY_COMPARISON_H_
