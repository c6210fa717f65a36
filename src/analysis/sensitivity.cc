/*
 * Turns a run's drivers into sensitivity inputs and ranks them by how far they move the result.
 * DriverInputs walks every driver and takes its one or two quantities from DescribeDriver. It
 * builds the wording for a high draw from each quantity's triple through TripleOf and WordsOf, and
 * counts the input as varying if either triple has spread. AnalyseSensitivity correlates each
 * varying input's ranks with the result ranks and figures tornado bars only where that correlation
 * is defined. It then orders the entries with BySwing.
 */
#include "analysis/sensitivity.h"

#include <cstddef>

#include "model/drawn_quantities.h"
#include "sampling/triple.h"

namespace kestrune {
namespace {

// The triple each quantity is drawn from. (The wells of both sequences and
// the make-up wells share the project's well triples.)
const Triple& TripleOf(const Project& p, int q) {
  // Any quantity not listed here, including out-of-range ones, falls to the make-up well output
  // triple.
  switch (q) {
    case kPrepDuration:
      return p.prepdur;
    case kPrepCost:
      return p.prepcost;
    case kFirstSequenceWellDuration:
    case kSecondSequenceWellDuration:
      return p.welldur;
    case kFirstSequenceWellCost:
    case kSecondSequenceWellCost:
    case kMakeUpWellCost:
      return p.wellcost;
    case kPlantDuration:
      return p.plantdur;
    case kPlantCost:
      return p.plantcost;
    case kCapacityFactor:
      return p.capfac;
    case kPriceEscalation:
      return p.priceesc;
    case kPrice:
      return p.price;
    case kOmCost:
      return p.omcost;
    case kOmEscalation:
      return p.omesc;
    default:
      return p.wellmw;  // kMakeUpWellOutput
  }
}

// The words for a quantity that rises and one that falls. Construction and
// well costs are negative in the cash flow, so a falling one is dearer.
struct Words {
  const char* rising;
  const char* falling;
};

// O&M cost reads the other way from the construction and well costs: a rising triple is dearer.
// Price, capacity factor and any unlisted quantity get "higher" and "lower".
Words WordsOf(int q) {
  switch (q) {
    case kPrepDuration:
    case kFirstSequenceWellDuration:
    case kSecondSequenceWellDuration:
    case kPlantDuration:
      return {"longer", "shorter"};
    case kPrepCost:
    case kFirstSequenceWellCost:
    case kSecondSequenceWellCost:
    case kPlantCost:
    case kMakeUpWellCost:
      return {"cheaper", "dearer"};
    case kOmCost:
      return {"dearer", "cheaper"};
    case kPriceEscalation:
    case kOmEscalation:
      return {"faster", "slower"};
    case kMakeUpWellOutput:
      return {"more output", "less output"};
    default:
      return {"higher", "lower"};
  }
}

}  // namespace

std::string HighDraw(const Project& project, int q) {
  const Triple& t = TripleOf(project, q);
  const Words words = WordsOf(q);
  // Only the third value against the second decides the word. For example (2, 3, 5) gives the
  // rising word, while (2, 3, 3) gives "" even though it spreads below.
  if (t[2] > t[1]) return words.rising;
  if (t[2] < t[1]) return words.falling;
  return "";
}

bool Varies(const Project& project, int q) {
  const Triple& t = TripleOf(project, q);
  // Any difference between neighbouring values counts as spread, so (4, 4, 6) varies.
  return t[0] != t[1] || t[1] != t[2];
}

std::vector<SensitivityInput> DriverInputs(const RealisationLog& log,
                                           const Project& project) {
  std::vector<SensitivityInput> inputs;
  for (int d = 0; d < kDriverCount; ++d) {
    const DriverInfo& info = DescribeDriver(d);
    std::string high = HighDraw(project, info.first);
    bool varies = Varies(project, info.first);
    // kQuantityCount marks a driver that moves a single quantity.
    if (info.second != kQuantityCount) {
      std::string second = HighDraw(project, info.second);
      varies = varies || Varies(project, info.second);
      // An empty word on either side drops out of the join: "longer" and "dearer" give "longer and
      // dearer", while "" and "dearer" give "dearer".
      if (high.empty()) {
        high = second;
      } else if (!second.empty()) {
        high += " and " + second;
      }
    }
    // The values view log.drivers[d] in place, which is why the log must outlive the inputs.
    inputs.push_back({info.key, info.name, high, log.drivers[d], varies});
  }
  return inputs;
}

Sensitivity AnalyseSensitivity(std::span<const SensitivityInput> inputs,
                               std::span<const double> results) {
  // The results are ranked once for all inputs.
  std::vector<double> result_ranks = AverageRanks(results);
  std::vector<std::optional<TornadoBars>> bars;
  std::vector<RankCorrelation> correlations;
  for (const SensitivityInput& input : inputs) {
    correlations.push_back(
        input.varies ? CorrelateRanks(AverageRanks(input.values), result_ranks)
                     : RankCorrelation{});
    // An input gets bars only when its correlation is defined, so a flat input and one whose ranks
    // give no correlation both go without.
    bars.push_back(correlations.back().defined
                       ? FigureTornado(input.values, results)
                       : std::nullopt);
  }
  Sensitivity sensitivity;
  // BySwing returns indices into bars, which run parallel to inputs and correlations, so one index
  // serves all three.
  for (std::size_t i : BySwing(bars)) {
    const SensitivityInput& input = inputs[i];
    sensitivity.push_back(
        {input.key, input.name, input.high, correlations[i], bars[i]});
  }
  return sensitivity;
}

}  // namespace kestrune
