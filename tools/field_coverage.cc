// Experiments on studies over well fields: how often the pooled P50's
// interval holds the P50 of a far larger reference study, whether the
// fields' well fields come out independent of each other, and how closely
// streams tied by a multiplier are.
//
//   kestrune_field_coverage coverage PROJECT REPETITIONS REALISATIONS
//                           REFERENCE_STUDIES REFERENCE_FIELDS
//                           REFERENCE_REALISATIONS K...
//
// The reference pools the studies from seeds 1..REFERENCE_STUDIES, each of
// REFERENCE_FIELDS fields of REFERENCE_REALISATIONS realisations, as one
// sample over all their fields (a study holds at most 1,000 fields; the
// reference's own error must be small beside the intervals tested, whose
// error lies mostly between fields). For each K, repetition r
// (1..REPETITIONS) is a study from seed 1000 + r of K fields of
// REALISATIONS each. Prints the reference P50 with its interval, then for
// each K every hundredth repetition's interval as it goes, and the share of
// repetitions whose interval holds the reference P50, with its exact
// (Clopper-Pearson) 95 % interval, the intervals' mean half-width and the
// time taken. Every study keeps going past a realisation without a rate of
// return (--keep-going: it counts below every rate; about one in a million
// realisations of the example project).
//
//   kestrune_field_coverage correlation PROJECT SEEDS K... [--even]
//
// For each K, sizes the well fields of the studies from seeds 1..SEEDS
// (only the sizing: the first draws of each field's stream) and correlates
// the production-well counts of every pair of fields over the seeds
// (Pearson). Prints the correlation pooled over all pairs, the pairs
// k and k + K/2 pooled (half a cycle apart under even spacing), the largest
// in magnitude with its pair, and how many pairs lie within +-0.06. A seed
// whose study has a field too big for the model is left out (and counted).
// --even lays the fields out evenly spaced, as they once were: field k
// (k - 1) floor((2^31 - 2) / K) generator steps after field 1.
//
//   kestrune_field_coverage multipliers PROJECT PAIRS
//
// For multipliers c = y / x (mod 2^31 - 1), some a power of 16807 further
// (a lag), correlates the production-well counts of the streams seeded
// from s and from c s over PAIRS states s drawn uniformly (SplitMix64 from
// 1): how the tie between two streams fades with the length of the
// multiplier's shortest lattice vector and with the lag.
//
// Exit status 0, or 2 for a usage error.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "analysis/clustered.h"
#include "analysis/proportion.h"
#include "model/field_sizing.h"
#include "project/project_file.h"
#include "sampling/deviates.h"
#include "sampling/field_seeds.h"
#include "sampling/stream_relations.h"
#include "study/field_analysis.h"
#include "study/field_study.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"

namespace {

using kestrune::Project;

constexpr int64_t kModulus = 2147483647;

class Quiet : public kestrune::FieldEvents {
 public:
  void WrongArgument(int32_t, int32_t) override {}
  void TooManyBisections(int32_t, int32_t) override {}
  void NotFeasible(int32_t, int32_t) override {}
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since)
      .count();
}

// The pooled rates of a study; `overlapping`, if given, counts the fields
// that outran their room.
kestrune::RateFigures PooledRates(const Project& project, int32_t seed,
                                  int32_t fields) {
  Quiet events;
  kestrune::RunSettings settings;
  settings.threads = kestrune::DefaultThreads();
  settings.keep_going = true;
  kestrune::FieldStudy study =
      kestrune::RunFields(project, seed, fields, events, settings, {});
  return kestrune::AnalyseFields(project, study, {}).pooled.rates;
}

// The pooled P50 of the studies from seeds 1..studies, each of `fields`
// fields of project.nreal realisations, over all their fields as clusters.
kestrune::ClusteredQuantile PooledReference(const Project& project, int studies,
                                            int32_t fields,
                                            size_t& overlapping) {
  std::vector<double> rates;
  std::vector<size_t> sizes;
  overlapping = 0;
  for (int32_t seed = 1; seed <= studies; ++seed) {
    Quiet events;
    kestrune::RunSettings settings;
    settings.threads = kestrune::DefaultThreads();
    settings.keep_going = true;
    const kestrune::FieldStudy study =
        kestrune::RunFields(project, seed, fields, events, settings, {});
    if (!study.feasible()) {
      std::fprintf(stderr, "reference study from seed %d is not feasible\n",
                   seed);
      std::exit(1);
    }
    overlapping += study.overlapping.size();
    for (const kestrune::FieldRun& f : study.fields) {
      const std::span<const float> r =
          f.run.outcomes.rates().first(f.run.end.completed);
      rates.insert(rates.end(), r.begin(), r.end());
      sizes.push_back(r.size());
    }
  }
  return kestrune::QuantileOverClusters(rates, sizes, 50);
}

int Coverage(Project project, int repetitions, int32_t realisations,
             int reference_studies, int32_t reference_fields,
             int32_t reference_realisations,
             const std::vector<int32_t>& counts) {
  auto start = std::chrono::steady_clock::now();
  project.nreal = reference_realisations;
  size_t overlapping = 0;
  const kestrune::ClusteredQuantile reference = PooledReference(
      project, reference_studies, reference_fields, overlapping);
  std::printf(
      "reference: %d studies of %d fields of %d (seeds 1 to %d, %lld "
      "fields): P50 %.6f (95 %% %.6f to %.6f); %zu fields outran their "
      "room; %.0f s\n",
      reference_studies, reference_fields, reference_realisations,
      reference_studies,
      static_cast<long long>(reference_studies) * reference_fields,
      reference.value, reference.interval->lower, reference.interval->upper,
      overlapping, Seconds(start));
  std::fflush(stdout);
  project.nreal = realisations;
  for (int32_t fields : counts) {
    start = std::chrono::steady_clock::now();
    int64_t held = 0;
    double half_widths = 0;
    for (int r = 1; r <= repetitions; ++r) {
      const kestrune::RateFigures rates =
          PooledRates(project, 1000 + r, fields);
      const auto& i = *rates.p50.interval;
      held += i.lower <= reference.value && reference.value <= i.upper;
      half_widths += (i.upper - i.lower) / 2;
      if (r % 100 == 0) {
        std::printf(
            "  K = %d, repetition %d: P50 %.6f (%.6f to %.6f); held so far "
            "%lld\n",
            fields, r, rates.p50.value, i.lower, i.upper,
            static_cast<long long>(held));
        std::fflush(stdout);
      }
    }
    const kestrune::Proportion share =
        kestrune::FigureProportion(held, repetitions);
    std::printf(
        "K = %d: %lld of %d intervals (%d fields of %d, seeds 1001 to %d) "
        "hold the reference P50: %.1f %% (95 %% %.1f to %.1f %%); mean "
        "half-width %.5f; %.0f s\n",
        fields, static_cast<long long>(held), repetitions, fields, realisations,
        1000 + repetitions, 100 * share.share, 100 * share.lower,
        100 * share.upper, half_widths / repetitions, Seconds(start));
    std::fflush(stdout);
  }
  return 0;
}

// The production wells of a field sized from `seed`'s stream, or -1 when
// the field is too big for the model.
int ProductionWells(const Project& project, int32_t seed) {
  kestrune::DeviateStream stream(kestrune::StateWordOfSeed(seed));
  try {
    return kestrune::SizeWellField(project, stream).nprod;
  } catch (const kestrune::ProgramEnd&) {
    return -1;
  }
}

// Pearson's correlation of columns j and k of `rows`.
double Correlation(const std::vector<std::vector<int>>& rows, size_t j,
                   size_t k) {
  const double n = static_cast<double>(rows.size());
  double mj = 0, mk = 0;
  for (const auto& row : rows) {
    mj += row[j];
    mk += row[k];
  }
  mj /= n;
  mk /= n;
  double sjk = 0, sjj = 0, skk = 0;
  for (const auto& row : rows) {
    sjk += (row[j] - mj) * (row[k] - mk);
    sjj += (row[j] - mj) * (row[j] - mj);
    skk += (row[k] - mk) * (row[k] - mk);
  }
  return sjk / std::sqrt(sjj * skk);
}

std::vector<int32_t> EvenSeeds(int32_t seed, int32_t fields) {
  int32_t start =
      kestrune::TableSeedOfStateWord(kestrune::StateWordOfSeed(seed));
  if (start == kModulus) start = 1;
  const uint64_t spacing = (kModulus - 1) / fields;
  std::vector<int32_t> seeds = {seed};
  for (int32_t k = 2; k <= fields; ++k) {
    seeds.push_back(kestrune::AdvanceGeneratorState(start, (k - 1) * spacing));
  }
  return seeds;
}

int Correlations(const Project& project, int seeds,
                 const std::vector<int32_t>& counts, bool even) {
  for (int32_t fields : counts) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<int>> rows;
    int left_out = 0;
    for (int32_t seed = 1; seed <= seeds; ++seed) {
      const std::vector<int32_t> field_seeds =
          even ? EvenSeeds(seed, fields)
               : kestrune::LayOutFields(seed, fields).seeds;
      std::vector<int> wells;
      for (int32_t s : field_seeds)
        wells.push_back(ProductionWells(project, s));
      bool too_big = false;
      for (int w : wells) too_big = too_big || w < 0;
      if (too_big) {
        ++left_out;
      } else {
        rows.push_back(std::move(wells));
      }
    }
    // Each pair's correlation over the seeds; their mean over all pairs
    // (and over the pairs half the fields apart), whose standard error
    // under independence is 1 / sqrt(seeds * pairs): the pairs'
    // correlations are then uncorrelated.
    double pooled_sum = 0, half_sum = 0, largest = 0;
    int pairs = 0, half_pairs = 0, within = 0;
    size_t largest_j = 0, largest_k = 0;
    for (size_t j = 0; j < static_cast<size_t>(fields); ++j) {
      for (size_t k = j + 1; k < static_cast<size_t>(fields); ++k) {
        const double r = Correlation(rows, j, k);
        pooled_sum += r;
        ++pairs;
        within += std::fabs(r) <= 0.06;
        if (fields % 2 == 0 && k == j + static_cast<size_t>(fields / 2)) {
          half_sum += r;
          ++half_pairs;
        }
        if (std::fabs(r) > std::fabs(largest)) {
          largest = r;
          largest_j = j;
          largest_k = k;
        }
      }
    }
    const double n = static_cast<double>(rows.size());
    std::printf(
        "K = %d%s, %zu seeds (%d left out): %d pairs; mean correlation of "
        "production wells %+.4f (standard error %.4f under independence)",
        fields, even ? " evenly spaced" : "", rows.size(), left_out, pairs,
        pooled_sum / pairs, 1 / std::sqrt(n * pairs));
    if (half_pairs > 0) {
      std::printf("; pairs k, k + %d: %+.4f (%.4f)", fields / 2,
                  half_sum / half_pairs, 1 / std::sqrt(n * half_pairs));
    }
    std::printf(
        "; largest %+.4f (fields %zu and %zu; one pair's standard error "
        "%.4f); within +-0.06: %d of %d; %.1f s\n",
        largest, largest_j + 1, largest_k + 1, 1 / std::sqrt(n), within, pairs,
        Seconds(start));
    std::fflush(stdout);
  }
  return 0;
}

uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

int64_t MulMod(int64_t x, int64_t y) { return x * y % kModulus; }

int64_t Inverse(int64_t x) {
  int64_t power = 1, base = x;
  for (int64_t e = kModulus - 2; e != 0; e >>= 1) {
    if (e & 1) power = MulMod(power, base);
    base = MulMod(base, base);
  }
  return power;
}

int Multipliers(const Project& project, int pairs) {
  struct Tie {
    int x, y, lag;
  };
  const Tie ties[] = {
      {1, -1, 0},   {1, -1, 1}, {1, -1, 3},  {1, -1, 40}, {1, -1, 100},
      {1, -1, 300}, {1, 1, 5},  {1, 1, 100}, {1, 1, 300}, {1, 2, 0},
      {1, -2, 0},   {2, 1, 0},  {1, 3, 0},   {2, 3, 0},   {2, -3, 0},
      {1, 5, 0},    {1, 7, 0},  {3, 7, 0},   {1, 10, 0},  {3, 10, 0},
      {1, 20, 0},   {7, 20, 0}, {1, 50, 0},  {1, 100, 0}, {1, 2, 5},
      {1, 2, 20},   {1, 2, 50}, {1, 2, 100}, {1, 2, 200}, {1, 2, -50}};
  for (const Tie& tie : ties) {
    const auto start = std::chrono::steady_clock::now();
    int64_t c = MulMod((tie.y + kModulus) % kModulus, Inverse(tie.x));
    const uint64_t lag = tie.lag >= 0 ? tie.lag : kModulus - 1 + tie.lag;
    c = kestrune::AdvanceGeneratorState(static_cast<int32_t>(c), lag);
    uint64_t state = 1;
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    for (int i = 0; i < pairs; ++i) {
      const int32_t s =
          static_cast<int32_t>(1 + SplitMix(state) % (kModulus - 1));
      const int32_t t = static_cast<int32_t>(MulMod(s, c));
      const int x = ProductionWells(project, s);
      const int y = ProductionWells(project, t);
      if (x < 0 || y < 0) continue;
      ++n;
      sx += x;
      sy += y;
      sxx += static_cast<double>(x) * x;
      syy += static_cast<double>(y) * y;
      sxy += static_cast<double>(x) * y;
    }
    const double cov = sxy / n - (sx / n) * (sy / n);
    const double r = cov / std::sqrt((sxx / n - (sx / n) * (sx / n)) *
                                     (syy / n - (sy / n) * (sy / n)));
    std::printf(
        "c = %d/%d, lag %4d (shortest vector squared %lld): correlation "
        "%+.4f (standard error %.4f) over %d pairs; %.1f s\n",
        tie.y, tie.x, tie.lag,
        static_cast<long long>(
            kestrune::ShortestVectorSquared(static_cast<int32_t>(c))),
        r, 1 / std::sqrt(n), n, Seconds(start));
    std::fflush(stdout);
  }
  return 0;
}

Project ReadProject(const char* path) {
  kestrune::StringSource in("");
  kestrune::StringSink out, err;
  kestrune::Io io(in, out, err, false);
  io.set_names_as_given(true);
  return kestrune::ReadProjectFile(io, path);
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s coverage PROJECT REPETITIONS REALISATIONS "
               "REFERENCE_STUDIES REFERENCE_FIELDS REFERENCE_REALISATIONS "
               "K...\n"
               "       %s correlation PROJECT SEEDS K... [--even]\n"
               "       %s multipliers PROJECT PAIRS\n",
               program, program, program);
  return 2;
}

// The field counts from argv[first] on: each 2..kMaxFieldCount.
bool Counts(int argc, char** argv, int first, std::vector<int32_t>& counts) {
  for (int i = first; i < argc; ++i) {
    const int k = std::atoi(argv[i]);
    if (k < 2 || k > kestrune::kMaxFieldCount) return false;
    counts.push_back(k);
  }
  return !counts.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage(argv[0]);
  const std::string mode = argv[1];
  if (mode == "coverage" && argc >= 9) {
    const int repetitions = std::atoi(argv[3]);
    const int32_t realisations = std::atoi(argv[4]);
    const int reference_studies = std::atoi(argv[5]);
    const int32_t reference_fields = std::atoi(argv[6]);
    const int32_t reference_realisations = std::atoi(argv[7]);
    std::vector<int32_t> counts;
    if (repetitions < 1 || realisations < 1 || reference_studies < 1 ||
        reference_studies > 999 || reference_fields < 2 ||
        reference_fields > kestrune::kMaxFieldCount ||
        reference_realisations < 1 || !Counts(argc, argv, 8, counts)) {
      return Usage(argv[0]);
    }
    return Coverage(ReadProject(argv[2]), repetitions, realisations,
                    reference_studies, reference_fields, reference_realisations,
                    counts);
  }
  if (mode == "correlation" && argc >= 5) {
    const bool even = std::strcmp(argv[argc - 1], "--even") == 0;
    const int seeds = std::atoi(argv[3]);
    std::vector<int32_t> counts;
    if (seeds < 3 || !Counts(even ? argc - 1 : argc, argv, 4, counts)) {
      return Usage(argv[0]);
    }
    return Correlations(ReadProject(argv[2]), seeds, counts, even);
  }
  if (mode == "multipliers" && argc == 4) {
    const int pairs = std::atoi(argv[3]);
    if (pairs < 3) return Usage(argv[0]);
    return Multipliers(ReadProject(argv[2]), pairs);
  }
  return Usage(argv[0]);
}
