#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <limits>

namespace kestrune {
namespace {

constexpr char kFooter[] =
    R"(Without arguments kestrune asks for a seed, a project file and an output
file, and writes its report on the console and in that file.

A scripted run writes the report's records on standard output (unless
--quiet, or a data file goes to standard output), warnings and errors on
standard error, one line each.

Commands on project files (kestrune COMMAND --help for each):
  kestrune describe [--json] PROJECT
  kestrune check PROJECT
  kestrune set PROJECT NAME=VALUE... -o OUT [--force]
  kestrune new OUT [--force]
  kestrune schema
A project file named like a command runs as ./NAME or after --.

Exit status:
  0  done
  1  a failure of the machine (storage, a refused write to the console)
  2  usage error: unknown option, bad number, no project file
  3  the project file is missing or cannot be read
  4  the project file is invalid: a malformed or out-of-range value, or a
     project the model cannot hold (more than 58 wells, a cash-flow year
     beyond 60)
  5  the project is not feasible: a realisation has no rate of return
  6  an output file cannot be written)";

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

CommandLine Usage(const std::string& what) {
  CommandLine line;
  line.status = kExitUsage;
  line.err = "kestrune: " + Trimmed(what) + " (see kestrune --help)\n";
  return line;
}

}  // namespace

const char* Version() { return KESTRUNE_VERSION; }

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CLI::App app(
      "kestrune: Monte Carlo estimate of the economics of a geothermal power "
      "project.",
      "kestrune");
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("kestrune ") + Version());

  Options options;
  int64_t seed = 1;
  app.add_option("PROJECT", options.project, "The project file (49 records)")
      ->required();
  app.add_option("--seed", seed,
                 "Seed of the random stream; N and -N give the same run "
                 "(default 1)");
  app.add_option("--report", options.report,
                 "Also write the report file, as the dialogue writes it");
  app.add_option("--csv", options.csv,
                 "Write one row per realisation to FILE ('-': standard "
                 "output)");
  app.add_option("--json", options.json,
                 "Write the results as one JSON object to FILE ('-': "
                 "standard output)");
  app.add_option("--html", options.html,
                 "Write a self-contained page with charts to FILE ('-': "
                 "standard output)");
  app.add_option("--threads", options.threads,
                 "Threads for the realisations (default: every processor "
                 "the run may use); the results do not depend on it");
  app.add_option("--discount", options.discount,
                 "Discount rate of the net present value and the levelised "
                 "cost, a fraction per year (default 0.10)");
  double hurdle = 0;
  app.add_option("--hurdle", hurdle,
                 "Rate of return to beat: the share of realisations below "
                 "it is reported (default: the discount rate)");
  app.add_option("--set", options.set,
                 "Change a value of the project in memory, NAME=VALUE (a "
                 "triple: NAME=LOW,MEAN,HIGH, or NAME=V for all three); "
                 "repeatable; the names are those of kestrune describe");
  app.add_flag("--deterministic", options.deterministic,
               "Set every triple to its mean: the base case, one "
               "realisation's worth");
  app.add_option("--precision", options.precision,
                 "Wanted half-width of the 95 % interval of P50, for the "
                 "realisations estimate (default 0.001)");
  app.add_flag("--keep-going", options.keep_going,
               "Count a realisation without a rate of return in the "
               "interval (as below any rate) instead of ending the run; "
               "not with --report");
  app.add_flag("--quiet,-q", options.quiet,
               "Do not write the report's records on standard output");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  if (!reversed.empty()) reversed.pop_back();  // the program's name
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    CommandLine line;
    line.out = app.help();
    return line;
  } catch (const CLI::CallForVersion&) {
    CommandLine line;
    line.out = std::string("kestrune ") + Version() + "\n";
    return line;
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }

  // The dialogue reads seeds of magnitude up to 2147483647.
  if (seed < -std::numeric_limits<int32_t>::max() ||
      seed > std::numeric_limits<int32_t>::max()) {
    return Usage("--seed: " + std::to_string(seed) +
                 " is outside -2147483647 to 2147483647");
  }
  options.seed = static_cast<int32_t>(seed);
  if (app.count("--threads") != 0 && options.threads < 1) {
    return Usage("--threads: " + std::to_string(options.threads) +
                 " is not a thread count (1 or more)");
  }
  if (!(options.precision > 0.0) || !std::isfinite(options.precision)) {
    return Usage("--precision: it must be a number above 0");
  }
  if (!(options.discount > -1.0) || !std::isfinite(options.discount)) {
    return Usage("--discount: it must be a number above -1");
  }
  if (app.count("--hurdle") != 0) {
    if (!std::isfinite(hurdle)) {
      return Usage("--hurdle: it must be a finite number");
    }
    options.hurdle = hurdle;
  }
  int to_stdout =
      (options.csv == "-") + (options.json == "-") + (options.html == "-");
  if (to_stdout > 1) {
    return Usage("only one of --csv, --json and --html can be '-'");
  }
  if (options.keep_going && !options.report.empty()) {
    return Usage(
        "--report cannot go with --keep-going: the report file is the "
        "dialogue's, which stops at a realisation without a rate of return");
  }
  if (options.report == "-") {
    return Usage(
        "--report: the report's records go to standard output anyway; name "
        "a file");
  }
  CommandLine line;
  line.options = options;
  return line;
}

}  // namespace kestrune
