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

}  // namespace kestrune::fuzz

#endif  // KESTRUNE_FUZZ_FUZZ_SUPPORT_H_
