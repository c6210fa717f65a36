/*
 * Turns each command's arguments into its options struct, or into a ready answer: help, the
 * version, or a usage error with status kExitUsage. Each parser builds a CLI11 App and binds
 * options to fields; the study commands bind numbers to RawValues text first. ValueFault screens
 * out empty and option-like values before CLI11 gets the command's arguments in reverse. Study
 * commands then go through CheckStudyOptions, which parses the seed and counts itself and returns
 * the first fault in words, and then through command-specific conflicts. The CommandLine returned
 * carries either the options or the answer.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <limits>
#include <string_view>

#include "sampling/field_seeds.h"

namespace kestrune {
namespace {

// Help footer up to the command list; ParseRunLine places the caller's `commands` text between it
// and kFooterTail.
constexpr char kFooterHead[] =
    R"(Without arguments kestrune asks for a seed, a project file and an output
file, and writes its report on the console and in that file.

A scripted run writes the report's records on standard output (unless
--quiet, or a data file goes to standard output), warnings and errors on
standard error, one line each. PROJECT '-' is standard input, read whole.
Output files are put in place together once all are written; a run that
fails or is interrupted leaves every file as it was.

Commands on project files (kestrune COMMAND --help for each):
)";

constexpr char kFooterTail[] =
    R"(A project file named like a command runs as ./NAME or after --.

Exit status:
  0  done
  1  a failure of the machine (storage, a thread that could not be
     started, a refused write to standard output)
  2  usage error: unknown option, bad or empty value, no project file, a
     bad --set
  3  the project file is missing or cannot be read, or is not a regular
     file (a FIFO, a device)
  4  the project file is invalid: a malformed or out-of-range value, or a
     project the model cannot hold (more than 58 wells, a cash-flow year
     beyond 60)
  5  the project is not feasible: a realisation has no rate of return
  6  an output file cannot be written, or names the project file or the
     same file as another output
  A run ended by a signal dies by it, every file left as it was; a shell
  shows 129 (SIGHUP), 130 (SIGINT), 131 (SIGQUIT), 141 (SIGPIPE: standard
  output closed early) or 143 (SIGTERM).)";

// Footer of compare's help only; the other subcommands set no footer.
constexpr char kCompareFooter[] =
    R"(Every alternative runs the same study: the same seed, well fields,
realisations, discount rate and hurdle. Each is compared with the first.
Two alternatives whose realisations drew the very same deviates (their
projects differ only in values that change no count of draws: a price, a
cost, an escalation) are paired: their difference is taken realisation by
realisation (common random numbers). Otherwise they are compared as
independent samples, and the outputs say why they are not paired.

A path that holds '=' is written ./PATH. Standard output gets a table of
the alternatives and each one against the first, unless --quiet or a data
file goes there. The exit statuses are a run's (kestrune --help); a message
names the alternative that failed, and nothing is written.)";

// Drops trailing line feeds and spaces so that a parser message ending in a line feed still sits
// before the parenthesised hint; a text ending "value\n " becomes one ending "value".
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// The usage error `what` of the command that `app` reads.
Answer Usage(const CLI::App& app, const std::string& what) {
  Answer answer;
  answer.status = kExitUsage;
  // The hint names the command through the app's name, e.g. "see kestrune compare --help"; the
  // final line feed ends the single error line.
  answer.err =
      "kestrune: " + Trimmed(what) + " (see " + app.get_name() + " --help)\n";
  return answer;
}

// Whether one of the changes `set` (QUANTITY=VALUE, or NAME:QUANTITY=VALUE
// for one alternative) sets `quantity`.
bool HasChangeOf(const std::vector<std::string>& set,
                 std::string_view quantity) {
  for (std::string_view change : set) {
    // Without '=' find gives npos and the whole change counts as its name.
    const size_t equals = change.find('=');
    std::string_view name = change.substr(0, equals);
    // Only the part after the first colon is compared, so "base:nreal=500" and "nreal=500" both
    // match quantity "nreal", while "nreal2=1" does not.
    if (size_t colon = name.find(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    if (name == quantity) return true;
  }
  return false;
}

// Marks an option whose value names a file: a check that takes every value
// (its name is the mark; without a description, the help shows nothing of
// it).
const char kNamesAFile[] = "names a file";

// The validator accepts every value (an empty result means no error) and carries kNamesAFile as
// its name, the mark NamesAFile looks up; the option is returned for chaining.
CLI::Option* NameAFile(CLI::Option* option) {
  return option->check(CLI::Validator(
      [](std::string&) { return std::string(); }, "", kNamesAFile));
}

bool NamesAFile(CLI::Option& option) {
  try {
    // Throws CLI::OptionNotFound when the option has no validator of that name, which here means
    // it was never marked.
    option.get_validator(kNamesAFile);
    return true;
  } catch (const CLI::OptionNotFound&) {
    return false;
  }
}

// The option of `app` that `name` ("--seed", "-o") names and that takes a
// value, if any.
CLI::Option* ValueOption(CLI::App& app, std::string_view name) {
  for (CLI::Option* option : app.get_options()) {
    // Positionals and flags, which take no value, are skipped, so a word after a flag is never
    // taken as its value.
    if (!option->nonpositional() || option->get_items_expected_max() < 1) {
      continue;
    }
    for (const std::string& l : option->get_lnames()) {
      // Long and short names are stored without dashes, hence the added prefixes; the first
      // matching option wins.
      if (name == "--" + l) return option;
    }
    for (const std::string& s : option->get_snames()) {
      if (name == "-" + s) return option;
    }
  }
  return nullptr;
}

// Whether `value` reads as another option rather than as a value: a file
// name cannot begin with '-' (but '-' itself is standard output; name a
// file ./-x), a number may.
bool LooksLikeAnOption(std::string_view value, bool file) {
  // Examples: "-" alone is a value; for a number, "-5" and "-.5" are values and "-x" is an option;
  // for a file, "-5" is an option too.
  if (value.size() < 2 || value[0] != '-') return false;
  if (file) return true;
  return !(std::isdigit(static_cast<unsigned char>(value[1])) ||
           value[1] == '.');
}

// Empty values and values that look like options, which the option parser
// would skip or take as the next option's value, are refused before it
// sees them; `args` from `first` on are the command's. Returns the fault,
// or an empty text.
std::string ValueFault(CLI::App& app, const std::vector<std::string>& args,
                       size_t first) {
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Words after "--" are positional, so no option values are looked for there.
    if (arg == "--") break;
    const size_t equals = arg.find('=');
    // For "--seed=3" the name is "--seed"; a word with no '=' is its own name, and a positional
    // one matches no option.
    const std::string name = arg.substr(0, equals);
    CLI::Option* option = ValueOption(app, name);
    if (option == nullptr) continue;
    const bool file = NamesAFile(*option);
    std::string_view value;
    if (equals != std::string::npos) {
      value = std::string_view(arg).substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is the value and is skipped, so "--csv --json" checks "--json" as the value
      // of --csv and reports it as looking like an option.
      value = args[++i];
    } else {
      break;  // a missing value: the parser says so
    }
    // An empty value, as in "--csv=" or an empty word after "--seed", is refused here rather than
    // left to the parser.
    if (value.empty()) return name + ": empty value";
    if (LooksLikeAnOption(value, file)) {
      return name + ": " + std::string(value) + " looks like an option, not " +
             (file ? "a file name (write ./" + std::string(value) +
                         " for a file of that name)"
                   : std::string("a value"));
    }
  }
  return {};
}

// Parses the command line `args`, whose arguments from `first` on are the
// command's, into `app`: nothing when the command goes on, or the answer
// (help, version, a usage error).
std::optional<Answer> ParseInto(CLI::App& app,
                                const std::vector<std::string>& args,
                                size_t first) {
  if (std::string fault = ValueFault(app, args, first); !fault.empty()) {
    return Usage(app, fault);
  }
  // CLI11's App::parse on a vector expects the arguments in reverse order; dropping the first
  // `first` words leaves out the program name and any command word, e.g. {kestrune, compare, a, b}
  // with first 2 gives {b, a}.
  std::vector<std::string> reversed(args.rbegin(),
                                    args.rend() - static_cast<long>(first));
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    Answer answer;
    // The help text goes to standard output, with no error text.
    answer.out = app.help();
    return answer;
  } catch (const CLI::CallForVersion&) {
    Answer answer;
    answer.out = std::string("kestrune ") + Version() + "\n";
    return answer;
  } catch (const CLI::ParseError& e) {
    return Usage(app, e.what());
  }
  return std::nullopt;
}

// A command line that carries only the answer, its options left default.
template <typename Options>
CommandLine<Options> Answered(Answer answer) {
  CommandLine<Options> line;
  line.answer = std::move(answer);
  return line;
}

template <typename Options>
CommandLine<Options> Parsed(Options options) {
  CommandLine<Options> line;
  line.options = std::move(options);
  return line;
}

// The command line of a command whose options need no check beyond the
// parser's: `options` as `app` filled them, or the answer.
template <typename Options>
CommandLine<Options> ParsedOrAnswered(CLI::App& app,
                                      const std::vector<std::string>& args,
                                      Options& options) {
  // Subcommands skip two words: the program name and the command word.
  if (std::optional<Answer> answer = ParseInto(app, args, 2)) {
    return Answered<Options>(*answer);
  }
  return Parsed(std::move(options));
}

// A whole number as the dialogue reads a seed: decimal digits with an
// optional sign; leading zeros change nothing. Returns false for any other
// text; a value beyond `limit` in magnitude sets `*over`.
bool ParseDecimal(std::string_view text, int64_t limit, int64_t* value,
                  bool* over) {
  bool negative = false;
  // One leading sign is accepted; "+-5" then fails in the digit loop.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A bare sign or empty text is not a number; `*over` means something only when true is returned.
  if (text.empty()) return false;
  int64_t magnitude = 0;
  *over = false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    // Example with limit 2147483647: "-007" gives magnitude 7 and value -7; "2147483648" exceeds
    // the limit, sets `*over` and returns magnitude 2147483648.
    magnitude = magnitude * 10 + (ch - '0');
    if (magnitude > limit) {
      *over = true;
      // Capping at limit + 1 keeps the next multiply by ten inside int64_t for limits of int32
      // size, however many digits follow.
      magnitude = limit + 1;  // stays in range while the digits go on
    }
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

// The values read as text, checked after parsing.
struct RawValues {
  // Seed and field count default to the text "1" so they are always checked; threads and
  // realisations stay empty and are read only when given.
  std::string seed = "1";
  std::string threads;
  std::string fields = "1";
  std::string realisations;
  // Kept apart so that request.hurdle changes only when --hurdle is given.
  double hurdle = 0;
};

// The options every study command takes, ending with --set.
void AddStudyOptions(CLI::App& app, StudyOptions& options, RawValues& raw,
                     const char* csv_rows, const char* console_lines,
                     const char* changes) {
  // Numbers are taken as text and parsed by CheckStudyOptions, so their faults use its wording and
  // range rules, not CLI11's.
  app.add_option("--seed", raw.seed,
                 "Seed of the random stream, in decimal; N and -N give the "
                 "same run (default 1)")
      ->type_name("INT");
  app.add_option("--fields", raw.fields,
                 "Well fields, each sized afresh and followed by the "
                 "realisations (default 1: the well field of the seed)")
      ->type_name("INT");
  app.add_option("--realisations", raw.realisations,
                 "Realisations of each well field (default: the project's)")
      ->type_name("INT");
  // The file options are marked so that ValueFault refuses any value beginning with '-', except
  // '-' itself.
  NameAFile(app.add_option(
      "--csv", options.csv,
      std::string("Write ") + csv_rows + " to FILE ('-': standard output)"));
  NameAFile(app.add_option("--json", options.json,
                           "Write the results as one JSON object to FILE "
                           "('-': standard output)"));
  NameAFile(app.add_option("--html", options.html,
                           "Write a self-contained page with charts to FILE "
                           "('-': standard output)"));
  app.add_option("--threads", raw.threads,
                 "Threads for the realisations, 1 to 1024 (default: every "
                 "processor the run may use); the results do not depend on "
                 "it")
      ->type_name("INT");
  app.add_option("--discount", options.request.discount,
                 "Discount rate of the net present value and the levelised "
                 "cost, a fraction per year (default 0.10)");
  app.add_option("--hurdle", raw.hurdle,
                 "Rate of return to beat: the share of realisations below "
                 "it is reported (default: the discount rate)");
  app.add_option("--precision", options.request.precision,
                 "Wanted half-width of the 95 % interval of P50, for the "
                 "realisations estimate (default 0.001)");
  app.add_flag("--keep-going", options.request.keep_going,
               "Count a realisation without a rate of return in the "
               "interval (as below any rate) instead of ending the run");
  app.add_flag(
      "--quiet,-q", options.quiet,
      std::string("Do not write ") + console_lines + " on standard output");
  // Each --set takes exactly one word and no extra ones, so a following project path is not
  // swallowed; TakeAll keeps every repeat in order.
  app.add_option("--set", options.set, changes)
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// A whole number option within `low`..`high`, or the fault in words.
std::string ReadCount(const char* option, const std::string& text, int64_t low,
                      int64_t high, int64_t* value) {
  bool over = false;
  // Example: "--threads 0" reports 0 outside 1 to kMaxThreads; "12x" is not a whole number; a
  // value beyond `high` gets the same range fault as one below `low`.
  if (!ParseDecimal(text, high, value, &over)) {
    return std::string(option) + ": " + text + " is not a whole number";
  }
  if (over || *value < low) {
    return std::string(option) + ": " + text + " is outside " +
           std::to_string(low) + " to " + std::to_string(high);
  }
  return {};
}

// Checks what every study's options hold and fills the numbers; the fault
// in words, or nothing.
std::string CheckStudyOptions(const CLI::App& app, const RawValues& raw,
                              StudyOptions& options) {
  StudyRequest& request = options.request;
  // The dialogue reads seeds of magnitude up to 2147483647, in decimal.
  const int64_t most = std::numeric_limits<int32_t>::max();
  int64_t number = 0;
  bool over = false;
  // Faults are checked in a fixed order and only the first is returned, so a line with several
  // faults gets one message.
  if (!ParseDecimal(raw.seed, most, &number, &over)) {
    return "--seed: " + raw.seed + " is not a whole number";
  }
  // -2147483648 is refused too, since its magnitude exceeds the limit; the range is symmetric.
  if (over) {
    return "--seed: " + raw.seed + " is outside -2147483647 to 2147483647";
  }
  request.seed = static_cast<int32_t>(number);
  // Threads and realisations keep the request's own values unless their option was given; seed and
  // fields are always parsed from their text.
  if (app.count("--threads") != 0) {
    std::string fault =
        ReadCount("--threads", raw.threads, 1, kMaxThreads, &number);
    if (!fault.empty()) return fault;
    request.threads = static_cast<int>(number);
  }
  std::string fault =
      ReadCount("--fields", raw.fields, 1, kMaxFieldCount, &number);
  if (!fault.empty()) return fault;
  request.fields = static_cast<int32_t>(number);
  if (app.count("--realisations") != 0) {
    fault = ReadCount("--realisations", raw.realisations, 1, most, &number);
    if (!fault.empty()) return fault;
    request.realisations = static_cast<int32_t>(number);
  }
  // Written as !(x > 0) so that NaN, which fails every comparison, is refused as well.
  if (!(request.precision > 0.0) || !std::isfinite(request.precision)) {
    return "--precision: it must be a number above 0";
  }
  if (!(request.discount > -1.0) || !std::isfinite(request.discount)) {
    return "--discount: it must be a number above -1";
  }
  if (app.count("--hurdle") != 0) {
    if (!std::isfinite(raw.hurdle))
      return "--hurdle: it must be a finite number";
    request.hurdle = raw.hurdle;
  }
  // Each comparison adds 0 or 1, so to_stdout counts the data files sent to standard output.
  int to_stdout =
      (options.csv == "-") + (options.json == "-") + (options.html == "-");
  if (to_stdout > 1) return "only one of --csv, --json and --html can be '-'";
  return {};
}

}  // namespace

// Gives the KESTRUNE_VERSION macro, used by the --version flag and the version answer.
const char* Version() { return KESTRUNE_VERSION; }

CommandLine<RunOptions> ParseRunLine(const std::vector<std::string>& args,
                                     std::string_view summary,
                                     std::string_view commands) {
  // The run line has no command word, so the app is named plain kestrune and parsing starts at the
  // first argument.
  CLI::App app(std::string(summary), "kestrune");
  app.footer(kFooterHead + std::string(commands) + kFooterTail);
  // Only the run line answers --version; the subcommand parsers set no version flag.
  app.set_version_flag("--version", std::string("kestrune ") + Version());

  RunOptions options;
  RawValues raw;
  app.add_option("PROJECT", options.project,
                 "The project file (49 records); '-' reads standard input")
      ->required();
  NameAFile(app.add_option("--report", options.report,
                           "Also write the report file, as the dialogue "
                           "writes it (not with --keep-going, nor with "
                           "--fields above 1)"));
  AddStudyOptions(app, options.study, raw, "one row per realisation",
                  "the report's records or the figures",
                  "Change a value of the project in memory, NAME=VALUE (a "
                  "triple: NAME=LOW,MEAN,HIGH, or NAME=V for all three); "
                  "repeatable; the names are those of kestrune describe");
  app.add_flag("--deterministic", options.deterministic,
               "Set every triple to its mean: the base case, one "
               "realisation's worth");
  if (std::optional<Answer> answer = ParseInto(app, args, 1)) {
    return Answered<RunOptions>(*answer);
  }
  // A reference taken before the check; it sees the numbers CheckStudyOptions fills in.
  const StudyOptions& study = options.study;
  if (std::string fault = CheckStudyOptions(app, raw, options.study);
      !fault.empty()) {
    return Answered<RunOptions>(Usage(app, fault));
  }
  // These conflicts are checked after the study options, so a bad number is reported before a
  // conflict.
  if (study.request.keep_going && !options.report.empty()) {
    return Answered<RunOptions>(Usage(
        app,
        "--report cannot go with --keep-going: the report file is the "
        "dialogue's, which stops at a realisation without a rate of return"));
  }
  if (study.request.fields > 1 && !options.report.empty()) {
    return Answered<RunOptions>(
        Usage(app,
              "--report cannot go with --fields above 1: the report file is "
              "the dialogue's, of one well field"));
  }
  // Refuses a count given both by --realisations and by an nreal change in --set.
  if (study.request.realisations && HasChangeOf(study.set, "nreal")) {
    return Answered<RunOptions>(Usage(
        app, "--realisations and --set nreal= both set the realisations"));
  }
  // '-' passes ValueFault as standard output, so it is refused here by name.
  if (options.report == "-") {
    return Answered<RunOptions>(
        Usage(app,
              "--report: the report's records go to standard output anyway; "
              "name a file"));
  }
  return Parsed(std::move(options));
}

CommandLine<CompareOptions> ParseCompareLine(
    const std::vector<std::string>& args, std::string_view summary) {
  CLI::App app(std::string(summary), "kestrune compare");
  app.footer(kCompareFooter);
  CompareOptions options;
  RawValues raw;
  // At least two alternatives, with no upper bound (-1).
  app.add_option("ALTERNATIVE", options.alternatives,
                 "[NAME=]PROJECT: a project file, named NAME (default: the "
                 "file's name without its folder and extension); two or "
                 "more")
      ->required()
      ->expected(2, -1);
  AddStudyOptions(app, options.study, raw,
                  "one row per alternative (--per-realisation: per "
                  "realisation and alternative)",
                  "the table of the alternatives or the comparisons",
                  "Change a value of one alternative in memory, "
                  "NAME:QUANTITY=VALUE, or of every alternative, "
                  "QUANTITY=VALUE (a triple: QUANTITY=LOW,MEAN,HIGH); "
                  "repeatable");
  app.add_flag("--per-realisation", options.csv_per_realisation,
               "The CSV has a row per realisation and alternative");
  if (std::optional<Answer> answer = ParseInto(app, args, 2)) {
    return Answered<CompareOptions>(*answer);
  }
  // Compare goes through the same CheckStudyOptions as a run but has no --report, so only the
  // realisations conflict remains.
  if (std::string fault = CheckStudyOptions(app, raw, options.study);
      !fault.empty()) {
    return Answered<CompareOptions>(Usage(app, fault));
  }
  if (options.study.request.realisations &&
      HasChangeOf(options.study.set, "nreal")) {
    return Answered<CompareOptions>(Usage(
        app, "--realisations and --set nreal= both set the realisations"));
  }
  return Parsed(std::move(options));
}

CommandLine<DescribeOptions> ParseDescribeLine(
    const std::vector<std::string>& args, std::string_view summary) {
  CLI::App app(std::string(summary), "kestrune describe");
  DescribeOptions options;
  app.add_option("PROJECT", options.project, "The project file")->required();
  app.add_flag("--json", options.json,
               "One JSON object keyed by quantity name");
  // Describe, check, set, new and schema need no checks beyond the parser's and ValueFault's.
  return ParsedOrAnswered(app, args, options);
}

CommandLine<CheckOptions> ParseCheckLine(const std::vector<std::string>& args,
                                         std::string_view summary) {
  CLI::App app(std::string(summary), "kestrune check");
  CheckOptions options;
  app.add_option("PROJECT", options.project, "The project file")->required();
  return ParsedOrAnswered(app, args, options);
}

CommandLine<SetOptions> ParseSetLine(const std::vector<std::string>& args,
                                     std::string_view summary) {
  CLI::App app(std::string(summary), "kestrune set");
  SetOptions options;
  app.add_option("PROJECT", options.project, "The project file")->required();
  // CHANGE is required, so at least one NAME=VALUE must follow the project.
  app.add_option("CHANGE", options.changes, "NAME=VALUE")->required();
  // -o is a file option, so ValueFault refuses "-o -x" and points to ./-x, while "-o -" is
  // standard output.
  NameAFile(app.add_option("-o,--output", options.output,
                           "The new project file ('-': standard output)")
                ->required()
                ->type_name("OUT"));
  app.add_flag("--force", options.force,
               "Replace OUT if it exists, even the project file itself");
  return ParsedOrAnswered(app, args, options);
}

CommandLine<NewOptions> ParseNewLine(const std::vector<std::string>& args,
                                     std::string_view summary) {
  CLI::App app(std::string(summary), "kestrune new");
  NewOptions options;
  app.add_option("OUT", options.output,
                 "The new project file ('-': standard output)")
      ->required();
  app.add_flag("--force", options.force, "Replace OUT if it exists");
  return ParsedOrAnswered(app, args, options);
}

CommandLine<SchemaOptions> ParseSchemaLine(const std::vector<std::string>& args,
                                           std::string_view summary) {
  CLI::App app(std::string(summary), "kestrune schema");
  SchemaOptions options;
  // Schema declares no options or positionals; only help or a parser fault can come back as an
  // answer.
  return ParsedOrAnswered(app, args, options);
}

}  // namespace kestrune
