// How often the pooled P50's interval of a study over well fields holds
// the P50 of a far larger reference study: the coverage the interval
// claims (95 %), measured on a project.
//
//   kestrune_field_coverage PROJECT REPETITIONS FIELDS REALISATIONS
//                           REFERENCE_FIELDS REFERENCE_REALISATIONS
//
// The reference is a study from seed 1 of REFERENCE_FIELDS fields of
// REFERENCE_REALISATIONS realisations each; repetition r (1..REPETITIONS)
// is a study from seed 1000 + r of FIELDS fields of REALISATIONS each.
// Prints the reference P50 with its interval, each repetition's interval
// as it goes (every hundredth), and the share of repetitions whose
// interval holds the reference P50, with its exact 95 % interval. Exit
// status 0, or 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/proportion.h"
#include "project/project_file.h"
#include "study/field_analysis.h"
#include "study/field_study.h"
#include "textio/channel.h"
#include "textio/io.h"

namespace {

class Quiet : public kestrune::FieldEvents {
 public:
  void WrongArgument(int32_t, int32_t) override {}
  void TooManyBisections(int32_t, int32_t) override {}
  void NotFeasible(int32_t, int32_t) override {}
};

kestrune::RateFigures PooledRates(const kestrune::Project& project,
                                  int32_t seed, int32_t fields) {
  Quiet events;
  kestrune::RunSettings settings;
  settings.threads = kestrune::DefaultThreads();
  kestrune::FieldStudy study =
      kestrune::RunFields(project, seed, fields, events, settings, {});
  return kestrune::AnalyseFields(project, study, {}).pooled.rates;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr,
                 "usage: %s PROJECT REPETITIONS FIELDS REALISATIONS "
                 "REFERENCE_FIELDS REFERENCE_REALISATIONS\n",
                 argv[0]);
    return 2;
  }
  const int repetitions = std::atoi(argv[2]);
  const int32_t fields = std::atoi(argv[3]);
  const int32_t realisations = std::atoi(argv[4]);
  const int32_t reference_fields = std::atoi(argv[5]);
  const int32_t reference_realisations = std::atoi(argv[6]);
  if (repetitions < 1 || fields < 2 || realisations < 1 ||
      reference_fields < 2 || reference_realisations < 1) {
    std::fprintf(stderr, "%s: every count must be positive, fields 2 or more\n",
                 argv[0]);
    return 2;
  }
  kestrune::StringSource in("");
  kestrune::StringSink out, err;
  kestrune::Io io(in, out, err, false);
  io.set_names_as_given(true);
  kestrune::Project project = kestrune::ReadProjectFile(io, argv[1]);

  project.nreal = reference_realisations;
  const kestrune::RateFigures reference =
      PooledRates(project, 1, reference_fields);
  std::printf("reference: %d fields of %d: P50 %.6f (95 %% %.6f to %.6f)\n",
              reference_fields, reference_realisations, reference.p50.value,
              reference.p50.interval->lower, reference.p50.interval->upper);

  project.nreal = realisations;
  int64_t held = 0;
  for (int r = 1; r <= repetitions; ++r) {
    const kestrune::RateFigures rates = PooledRates(project, 1000 + r, fields);
    const auto& i = *rates.p50.interval;
    held += i.lower <= reference.p50.value && reference.p50.value <= i.upper;
    if (r % 100 == 0) {
      std::printf("repetition %d: P50 %.6f (%.6f to %.6f); held so far %lld\n",
                  r, rates.p50.value, i.lower, i.upper,
                  static_cast<long long>(held));
      std::fflush(stdout);
    }
  }
  const kestrune::Proportion share =
      kestrune::FigureProportion(held, repetitions);
  std::printf(
      "%lld of %d intervals (%d fields of %d) hold the reference P50: %.1f %% "
      "(95 %% %.1f to %.1f %%)\n",
      static_cast<long long>(held), repetitions, fields, realisations,
      100 * share.share, 100 * share.lower, 100 * share.upper);
  return 0;
}
