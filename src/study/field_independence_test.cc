// Whether the well fields of a study come out independent of each other:
// the production-well counts of every pair of fields, correlated over the
// studies from many seeds (kestrune_field_coverage correlation is the
// fuller experiment).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/field_sizing.h"
#include "run/example_run_testutil.h"
#include "sampling/deviates.h"
#include "sampling/field_seeds.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

// The production wells of the field sized from `seed`'s stream (a study's
// field takes its stream's first draws), or -1 for a field too big for the
// model.
int ProductionWells(const Project& project, int32_t seed) {
  DeviateStream stream(StateWordOfSeed(seed));
  try {
    return SizeWellField(project, stream).nprod;
  } catch (const ProgramEnd&) {
    return -1;
  }
}

// One row per seed 1..seeds: the production wells of each field of the
// study. Seeds whose study holds a field too big for the model are left
// out and counted.
std::vector<std::vector<int>> WellCounts(
    const Project& project, int seeds,
    std::vector<int32_t> (*field_seeds)(int32_t, int32_t), int32_t fields,
    int& left_out) {
  std::vector<std::vector<int>> rows;
  left_out = 0;
  for (int32_t seed = 1; seed <= seeds; ++seed) {
    std::vector<int> row;
    for (int32_t s : field_seeds(seed, fields)) {
      row.push_back(ProductionWells(project, s));
    }
    bool too_big = false;
    for (int wells : row) too_big = too_big || wells < 0;
    if (too_big) {
      ++left_out;
    } else {
      rows.push_back(row);
    }
  }
  return rows;
}

std::vector<int32_t> Laid(int32_t seed, int32_t fields) {
  return LayOutFields(seed, fields).seeds;
}

// Evenly spaced, as the fields once were: field k (k - 1) floor((2^31 - 2)
// / K) steps after field 1.
std::vector<int32_t> EvenlySpaced(int32_t seed, int32_t fields) {
  const uint64_t spacing = uint64_t{2147483646} / fields;
  std::vector<int32_t> seeds = {seed};
  for (int32_t k = 2; k <= fields; ++k) {
    seeds.push_back(AdvanceGeneratorState(seed, (k - 1) * spacing));
  }
  return seeds;
}

// Pearson's correlation of columns j and k.
double Correlation(const std::vector<std::vector<int>>& rows, size_t j,
                   size_t k) {
  const double n = static_cast<double>(rows.size());
  double mj = 0, mk = 0;
  for (const std::vector<int>& row : rows) {
    mj += row[j];
    mk += row[k];
  }
  mj /= n;
  mk /= n;
  double sjk = 0, sjj = 0, skk = 0;
  for (const std::vector<int>& row : rows) {
    sjk += (row[j] - mj) * (row[k] - mk);
    sjj += (row[j] - mj) * (row[j] - mj);
    skk += (row[k] - mk) * (row[k] - mk);
  }
  return sjk / std::sqrt(sjj * skk);
}

// For 2, 4, 10 and 20 fields, every pair's correlation over the studies
// from seeds 1..6000 lies within +-0.06. False alarms: for independent
// fields a pair's correlation over n seeds is close to normal with mean 0
// and standard error 1 / sqrt(n) (the counts are bounded, n large); 0.06
// is 4.65 standard errors for n = 6000, exceeded with probability 3.3e-6
// by one pair, at most 8e-4 by any of the 242 (1 + 6 + 45 + 190). The
// fields once evenly spaced correlate about -0.25 half a cycle apart: the
// check sees that on the same seeds.
TEST(FieldIndependenceTest, WellCountsOfEveryPairOfFieldsAreUncorrelated) {
  const Project project = ExampleProject();
  constexpr int kSeeds = 6000;
  for (int32_t fields : {2, 4, 10, 20}) {
    SCOPED_TRACE(fields);
    int left_out = 0;
    const std::vector<std::vector<int>> rows =
        WellCounts(project, kSeeds, Laid, fields, left_out);
    EXPECT_LE(left_out, kSeeds / 100);
    double largest = 0;
    for (size_t j = 0; j < static_cast<size_t>(fields); ++j) {
      for (size_t k = j + 1; k < static_cast<size_t>(fields); ++k) {
        const double r = Correlation(rows, j, k);
        EXPECT_LE(std::fabs(r), 0.06) << "fields " << j + 1 << " and " << k + 1;
        largest = std::max(largest, std::fabs(r));
      }
    }
    RecordProperty("largest_correlation_" + std::to_string(fields),
                   std::to_string(largest));
  }
  int left_out = 0;
  const std::vector<std::vector<int>> even =
      WellCounts(project, kSeeds, EvenlySpaced, 2, left_out);
  EXPECT_LT(Correlation(even, 0, 1), -0.15);
}

}  // namespace
}  // namespace kestrune
