// What the fuzz targets share: the invariant check that stops a run, and a
// scratch folder that a target works in for its whole process.
//
// A target is one function, LLVMFuzzerTestOneInput, called with one input
// at a time by libFuzzer or by replay_main.cc (the regression corpus, run
// as an ordinary test). A broken invariant aborts, which both count as a
// failure; every ProgramEnd is caught by the target, since the program
// itself never calls exit or abort.
#ifndef KESTRUNE_FUZZ_FUZZ_SUPPORT_H_
#define KESTRUNE_FUZZ_FUZZ_SUPPORT_H_

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::fuzz {

// Reports the broken invariant and aborts.
[[noreturn]] inline void Violated(const char* what, const char* file,
                                  int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition)                                     \
  do {                                                            \
    if (!(condition))                                             \
      ::kestrune::fuzz::Violated(#condition, __FILE__, __LINE__); \
  } while (0)

// Makes a fresh folder under /tmp the working folder of the process; it is
// removed when the process exits normally. Called from LLVMFuzzerInitialize,
// before libFuzzer reads its arguments: the corpus folders and files and the
// values of -artifact_prefix, -exact_artifact_path and -dict are made
// absolute first, so that relative ones still name what they named.
inline void EnterScratchFolder(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (i > 0 && !arg.empty() && arg[0] != '-') {
      arg = std::filesystem::absolute(arg).string();
    }
    for (const char* flag :
         {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      std::string_view prefix = flag;
      if (arg.size() > prefix.size() &&
          arg.compare(0, prefix.size(), prefix) == 0) {
        arg = std::string(prefix) +
              std::filesystem::absolute(arg.substr(prefix.size())).string();
      }
    }
    args.push_back(arg);
  }
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();

  static std::filesystem::path folder;
  char pattern[] = "/tmp/kestrune_fuzz_XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) {
    std::perror("kestrune fuzz: scratch folder");
    std::abort();
  }
  folder = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
  });
}

// The example project's records under another title, with `nreal`
// realisations and `nclass` histogram classes: a project small enough for a
// target to run on every input.
inline std::string ExampleProjectText(const std::string& title, int nreal,
                                      int nclass) {
  return title + "\n" +
         "Plant MW, steam t/h per MW, deadline (months), late penalty, "
         "deduction\n"
         "55 7.5 48 0.1 0.3\n"
         "--- Construction schedule ---\n"
         "Preparation stage, months: -1 sd, mean, +1 sd\n"
         "18 24 30\n"
         "Preparation stage cost, million USD\n"
         "-8 -10 -12\n"
         "Factor on every well's output\n"
         "0.8\n"
         "Output of a production well, MW\n"
         "4 6 8\n"
         "Steam fraction of a production well's flow\n"
         "0.2 0.25 0.3\n"
         "Brine taken by a reinjection well, t/h\n"
         "200 300 400\n"
         "Drilling time of a well, months\n"
         "1.5 2 3\n"
         "Cost of a well, million USD\n"
         "-2.5 -3 -3.5\n"
         "Spare integer (read, not used)\n"
         "10\n"
         "--- Power plant ---\n"
         "Construction time, months\n"
         "20 24 30\n"
         "Plant cost, million USD\n"
         "-60 -70 -85\n"
         "--- Economics ---\n"
         "Operating years after the commissioning year\n"
         "30\n"
         "Capacity factor\n"
         "0.85 0.9 0.95\n"
         "Escalation of the electricity price per year\n"
         "0 0.01 0.02\n"
         "Escalation of the O&M cost per year\n"
         "0.02 0.03 0.04\n"
         "Electricity price, USD per kWh\n"
         "0.04 0.05 0.06\n"
         "O&M cost, million USD per year\n"
         "2 2.5 3\n"
         "--- Simulation ---\n"
         "Number of realisations\n" +
         std::to_string(nreal) + "\n" + "Number of histogram classes\n" +
         std::to_string(nclass) + "\n" +
         "First interval for the rate of return\n"
         "0.05 0.25\n"
         "Accuracy of the rate of return\n"
         "0.0001\n";
}

}  // namespace kestrune::fuzz

#endif  // KESTRUNE_FUZZ_FUZZ_SUPPORT_H_
