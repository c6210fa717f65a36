/*
 * Runs comparisons of the example project with its quantities changed, recording through Told the
 * events each study gets and checking their order, the progress offsets, the forced keeping of
 * deviates and the stop at an alternative that is not feasible. The first test also checks that
 * the stored comparison matches a fresh CompareStudies over the same studies.
 */
#include "study/comparison_study.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "study/study_fixtures_testutil.h"

namespace kestrune {
namespace {

std::string Example() {
  return std::string(KESTRUNE_EXAMPLES_DIR) + "/Project01.dat";
}

// What the comparison tells, in order.
class Told : public ComparisonEvents {
 public:
  // Records the index and progress offsets, then hands out events that are ignored.
  FieldEvents& StudyEvents(std::size_t index, int64_t before,
                           int64_t total) override {
    lines.push_back("study " + std::to_string(index) + " from " +
                    std::to_string(before) + " of " + std::to_string(total));
    return events_;
  }
  void StudyDone(std::size_t index, const StudyResults& results) override {
    lines.push_back("done " + std::to_string(index) +
                    (results.feasible() ? "" : " not feasible"));
  }
  std::vector<std::string> lines;

 private:
  IgnoredFieldEvents events_;
};

Alternative Of(const char* name, const std::vector<std::string>& changes) {
  // Every alternative reads the same example file, changed by `changes`.
  return {name, Example(), FixtureInputs(Example(), changes)};
}

// Every alternative studied in turn with the same request, then each
// against the first: the comparison's figures are those of the
// alternatives' studies.
TEST(ComparisonStudyTest, EachAlternativeInTurnThenAgainstTheFirst) {
  StudyRequest request;
  request.seed = 21;
  request.fields = 2;
  request.threads = 2;
  Told told;
  const ComparisonResults r = RunComparison(
      request,
      {Of("base", {"nreal=40"}), Of("dear", {"nreal=60", "omcost=3,3.5,4"})},
      told);
  // 80 is base's 40 × 2 realisations; 200 adds dear's 60 × 2.
  EXPECT_EQ(told.lines,
            (std::vector<std::string>{"study 0 from 0 of 200", "done 0",
                                      "study 1 from 80 of 200", "done 1"}));
  ASSERT_TRUE(r.feasible());
  ASSERT_EQ(r.alternatives.size(), 2u);
  EXPECT_EQ(r.request.seed, 21);
  for (const ComparedAlternative& a : r.alternatives) {
    EXPECT_EQ(a.results.request.seed, 21);
    EXPECT_EQ(a.results.study.fields.size(), 2u);
    // Kept for the pairing, though the request did not ask.
    EXPECT_FALSE(a.results.run().log.deviates.empty());
  }
  EXPECT_TRUE(r.alternatives[0].differing.empty());
  // Two quantities differ from base: nreal and omcost.
  ASSERT_EQ(r.alternatives[1].differing.size(), 2u);  // nreal and omcost
  ASSERT_EQ(r.comparisons.size(), 1u);
  // Recomputing from the stored studies must give the same pairing and rate mean.
  const AlternativeComparison again =
      CompareStudies(r.alternatives[0].results.study,
                     r.alternatives[1].results.study, "base", "dear");
  EXPECT_EQ(r.comparisons[0].pairing.paired, again.pairing.paired);
  EXPECT_EQ(r.comparisons[0].pairing.reason, again.pairing.reason);
  EXPECT_EQ(r.comparisons[0].rate.mean, again.rate.mean);
}

// An alternative that is not feasible ends the comparison, with no
// comparisons.
TEST(ComparisonStudyTest, AnAlternativeThatIsNotFeasibleEndsIt) {
  // The seed and field count are left at the request's defaults. The total of 60 = 3 × 20 implies
  // one field.
  StudyRequest request;
  request.threads = 1;
  Told told;
  const ComparisonResults r = RunComparison(
      request,
      {Of("base", {"nreal=20"}), Of("equal", {"nreal=20", "r1=0.2", "r2=0.2"}),
       Of("never", {"nreal=20"})},
      told);
  EXPECT_FALSE(r.feasible());
  EXPECT_EQ(r.alternatives.size(), 2u);
  EXPECT_TRUE(r.comparisons.empty());
  // The third alternative is counted in the total but never studied, because the second is not
  // feasible.
  EXPECT_EQ(told.lines, (std::vector<std::string>{
                            "study 0 from 0 of 60", "done 0",
                            "study 1 from 20 of 60", "done 1 not feasible"}));
}

}  // namespace
}  // namespace kestrune
