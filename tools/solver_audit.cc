// Runs realisations of project files with the solver's audit on: every sign
// that the bisection's filter decides is checked against the exact net
// present value. Prints, per project and seed, the realisations run, the
// signs the filter decided, those it left to the exact value, and the
// mismatches, which must be 0.
//
//   kestrune_solver_audit NREAL SEEDS PROJECT...
//
// SEEDS is a comma-separated list; each project runs NREAL realisations per
// seed (the project's own count is replaced). Exit status 0 when no
// mismatch was found, 1 otherwise, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "economics/solver.h"
#include "project/project_file.h"
#include "run/outcomes.h"
#include "run/run_project.h"
#include "textio/channel.h"
#include "textio/io.h"
#include "textio/program_end.h"

int main(int argc, char** argv) {
  if (argc < 4 || std::atol(argv[1]) < 1) {
    std::fprintf(stderr, "usage: %s NREAL SEEDS PROJECT...\n", argv[0]);
    return 2;
  }
  const auto nreal = static_cast<int32_t>(std::atol(argv[1]));
  std::vector<int32_t> seeds;
  std::stringstream list(argv[2]);
  for (std::string seed; std::getline(list, seed, ',');) {
    seeds.push_back(static_cast<int32_t>(std::atol(seed.c_str())));
  }
  kestrune::SolverAudit total;
  int64_t realisations = 0;
  for (int i = 3; i < argc; ++i) {
    for (int32_t seed : seeds) {
      kestrune::StringSource in("");
      kestrune::StringSink out, err;
      kestrune::Io io(in, out, err, false);
      io.set_names_as_given(true);
      try {
        kestrune::Project project = kestrune::ReadProjectFile(io, argv[i]);
        project.nreal = nreal;
        kestrune::SolverAudit audit;
        kestrune::RunSettings settings;
        settings.threads = kestrune::DefaultThreads();
        settings.audit = &audit;
        kestrune::DiscardedRecords records;
        kestrune::IgnoredEvents events;
        kestrune::RunEnd end =
            kestrune::RunProject(project, seed, kestrune::Outcomes(nreal),
                                 records, events, settings)
                .end;
        std::printf(
            "%s seed %d: %d realisations%s, %lld signs filtered, %lld left "
            "to npv, %lld mismatches\n",
            argv[i], seed, end.completed, end.feasible ? "" : " (not feasible)",
            static_cast<long long>(audit.filtered),
            static_cast<long long>(audit.fallbacks),
            static_cast<long long>(audit.mismatches));
        realisations += end.completed;
        total.filtered += audit.filtered;
        total.fallbacks += audit.fallbacks;
        total.mismatches += audit.mismatches;
      } catch (const kestrune::ProgramEnd& end) {
        std::printf("%s seed %d: ended: %s\n", argv[i], seed,
                    end.message().c_str());
      }
    }
  }
  std::printf(
      "total: %lld realisations, %lld signs filtered, %lld left to npv, %lld "
      "mismatches\n",
      static_cast<long long>(realisations),
      static_cast<long long>(total.filtered),
      static_cast<long long>(total.fallbacks),
      static_cast<long long>(total.mismatches));
  return total.mismatches == 0 ? 0 : 1;
}
