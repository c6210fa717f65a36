/*
 * Tests the refusal mapping and RefuseStorage. The first test builds one ProgramEnd per cause and
 * checks each refusal's status and exact text in a table, through ProjectRefusal and through
 * RunEndRefusal, with `who` both equal to and unlike the path. The second test checks that
 * RefuseStorage passes a normal status through silently. It also checks that std::length_error and
 * std::bad_alloc each end with status 1 and one line, after the callable's locals are destroyed.
 */
#include "cli/refusal.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune {
namespace {

// The caller sets the locus record, so one helper covers both the named-record case (18) and the
// unnamed one (0).
ProgramEnd BadValue(int64_t record) {
  Locus locus = Locus::OnUnit(75, 12, "p.dat");
  locus.record = record;
  return ProgramEnd::RunTimeError(Cause::kBadValue, locus,
                                  "Bad real number in item 2 of list input");
}

// A run's end becomes one line naming the project; a command of several
// projects puts the alternative before what it says of the project file.
TEST(RefusalTest, ARunsEndNamesTheProjectOrTheAlternative) {
  const ProgramEnd missing = ProgramEnd::RunTimeError(
      Cause::kOpen, Locus::Open(0, "p.dat"), "No such file or directory");
  const ProgramEnd storage =
      ProgramEnd::OsError(107, "Cannot allocate memory", "Memory allocation");
  const ProgramEnd thread = ProgramEnd::ThreadRefused("Resource busy");
  const ProgramEnd wells =
      ProgramEnd::RunTimeError(Cause::kModelLimit, Locus::None(),
                               "The well field needs more than 58 wells");
  const struct {
    Refusal refusal;
    int status;
    std::string text;
  } cases[] = {
      {ProjectRefusal(missing, "p.dat"), 3,
       "cannot read project file p.dat: No such file or directory"},
      {ProjectRefusal(BadValue(18), "p.dat"), 4,
       "p.dat: record 18: Bad real number in item 2 of list input"},
      {ProjectRefusal(BadValue(0), "p.dat"), 4,
       "p.dat: Bad real number in item 2 of list input"},
      {RunEndRefusal(storage, "p.dat", "p.dat"), 1,
       "p.dat: storage for the realisations could not be had: Cannot "
       "allocate memory"},
      {RunEndRefusal(storage, "p.dat", "alternative a (p.dat)"), 1,
       "alternative a (p.dat): p.dat: storage for the realisations could "
       "not be had: Cannot allocate memory"},
      {RunEndRefusal(thread, "p.dat", "p.dat"), 1,
       "p.dat: a thread for the realisations could not be started: "
       "Resource busy"},
      {RunEndRefusal(thread, "p.dat", "alternative a (p.dat)"), 1,
       "alternative a (p.dat): a thread for the realisations could not be "
       "started: Resource busy"},
      {RunEndRefusal(wells, "p.dat", "p.dat"), 4,
       "p.dat: The well field needs more than 58 wells"},
  };
  // SCOPED_TRACE labels any failure with the expected text, which tells the table's rows apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.refusal.status, c.status);
    EXPECT_EQ(c.refusal.text, c.text);
    EXPECT_TRUE(c.refusal.refused());
  }
  // A default Refusal carries kExitDone and so refuses nothing.
  EXPECT_FALSE(Refusal{}.refused());
}

// Storage the machine refuses ends a command with status 1 and one line,
// once the command's objects are gone.
TEST(RefusalTest, StorageThatCannotBeHadEndsTheCommand) {
  StringSink err;
  // A command that returns normally keeps its own status, 5 here, and nothing is said.
  EXPECT_EQ(RefuseStorage(err, "never said", [] { return 5; }), 5);
  EXPECT_EQ(err.data(), "");
  // Held's destructor sets `gone`, which shows the callable's objects are destroyed before
  // RefuseStorage writes its line.
  struct Held {
    explicit Held(bool* gone) : gone_(gone) {}
    ~Held() { *gone_ = true; }
    bool* gone_;
  };
  for (bool vector_length : {false, true}) {
    StringSink said;
    bool gone = false;
    const int status = RefuseStorage(said, "p.dat: storage for the run", [&] {
      Held held(&gone);
      if (vector_length) {
        std::vector<int> v;
        // Reserving beyond max_size throws std::length_error, so this pass exercises that catch;
        // the other pass reaches the std::bad_alloc below instead.
        v.reserve(v.max_size() + 1);
      }
      throw std::bad_alloc();
      return 0;
    });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(said.data(), "kestrune: p.dat: storage for the run\n");
  }
}

}  // namespace
}  // namespace kestrune
