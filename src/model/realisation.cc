#include "model/realisation.h"

#include <algorithm>

#include "model/operating.h"
#include "model/time_axis.h"
#include "sampling/draws.h"
#include "textio/program_end.h"

namespace kestrune {

namespace {

// The routines over any source of deviates (see operating.cc).
template <typename Source>
ActivityDraws Activities(const Project& project, const WellField& field,
                         Source& source, DrawTally* tally) {
  ActivityDraws draws;
  ActivityValues deviates{};
  // Rows 1..nact-1 of the table in increasing order: the preparation stage,
  // then the first drilling sequence, then the second.
  for (int32_t i = 1; i <= field.nact - 1; ++i) {
    float z = source.gasdev();
    deviates[i - 1] = z;
    draws.dur[i - 1] = gauss(z, field.actdur[i - 1]);
    draws.cost[i - 1] = interp(z, field.actcost[i - 1]);
  }
  float z = source.gasdev();
  deviates[field.nact - 1] = z;
  draws.dur[field.nact - 1] = gauss(z, project.plantdur);
  draws.cost[field.nact - 1] = interp(z, project.plantcost);
  if (tally != nullptr) {
    for (int32_t i = 1; i <= field.nact; ++i) {
      int duration = i == 1                 ? kPrepDuration
                     : i == field.nact      ? kPlantDuration
                     : i <= field.nseq1 + 1 ? kFirstSequenceWellDuration
                                            : kSecondSequenceWellDuration;
      // Each activity's cost follows its duration in the quantity list.
      tally->Add(duration, draws.dur[i - 1]);
      tally->Add(duration + 1, draws.cost[i - 1]);
      tally->AddDeviate(Describe(duration).driver, deviates[i - 1]);
    }
  }
  return draws;
}

}  // namespace

ActivityDraws DrawActivities(const Project& project, const WellField& field,
                             NormalSource& source, DrawTally* tally) {
  return Activities(project, field, source, tally);
}

Schedule LayOutSchedule(const WellField& field, const ActivityValues& dur) {
  Schedule s;
  auto end_of = [&](int32_t i) {
    s.tend[i - 1] = static_cast<float>(
        static_cast<long double>(s.tstart[i - 1]) + dur[i - 1]);
  };
  s.tstart[0] = 0.0f;
  end_of(1);
  // The two sequences are drilled side by side, each from the end of the
  // preparation stage; the plant is built alongside them, so the drilling
  // never moves the commissioning time.
  int32_t first_of_seq2 = field.nseq1 + 2;
  for (int32_t i = 2; i <= field.nact - 1; ++i) {
    s.tstart[i - 1] =
        (i == 2 || i == first_of_seq2) ? s.tend[0] : s.tend[i - 2];
    end_of(i);
  }
  s.tstart[field.nact - 1] = s.tend[0];
  end_of(field.nact);
  return s;
}

void SpreadCost(float start, float end, float cost, int32_t ireal,
                CashFlow& block1) {
  int32_t istart = Int(start);
  int32_t k = SubYears(Int(end), istart);
  if (k < 0) return;  // a negative duration across a year boundary
  if (k == 0) {
    BookAmount(block1, AddYears(istart, 1), cost, ireal);
    return;
  }
  // Year j of the activity receives cost * (its share of the year) / span;
  // the shares of the first and last year are the parts of them after the
  // start and before the end.
  float span = static_cast<float>(static_cast<long double>(end) - start);
  float head = static_cast<float>(1.0L - YearFraction(start));
  BookAmount(block1, AddYears(istart, 1),
             static_cast<float>(head / static_cast<long double>(span) * cost),
             ireal);
  if (k >= 2) {
    float full = static_cast<float>(1.0L / span * cost);
    for (int64_t j = 2; j <= k; ++j) {
      BookAmount(block1, AddYears(istart, static_cast<int32_t>(j)), full,
                 ireal);
    }
  }
  float tail = YearFraction(end);
  BookAmount(block1, AddYears(Int(end), 1),
             static_cast<float>(tail / static_cast<long double>(span) * cost),
             ireal);
}

namespace {

template <typename Source>
LastRealisation Build(const Project& project, const WellField& field,
                      Source& source, int32_t ireal, CashFlow& block1,
                      DrawTally* tally, YearlyElectricity* electricity) {
  block1.cf.fill(0.0f);
  ActivityDraws draws = Activities(project, field, source, tally);
  Schedule schedule = LayOutSchedule(field, draws.dur);
  for (int32_t i = 1; i <= field.nact; ++i) {
    SpreadCost(schedule.tstart[i - 1], schedule.tend[i - 1], draws.cost[i - 1],
               ireal, block1);
  }
  float tcom = schedule.tend[field.nact - 1];
  int32_t nmakeup = BookOperatingYears(project, tcom, ireal, source, block1,
                                       tally, electricity);
  return {tcom, nmakeup};
}

}  // namespace

LastRealisation BuildCashFlow(const Project& project, const WellField& field,
                              NormalSource& source, int32_t ireal,
                              CashFlow& block1, DrawTally* tally,
                              YearlyElectricity* electricity) {
  return Build(project, field, source, ireal, block1, tally, electricity);
}

LastRealisation BuildCashFlow(const Project& project, const WellField& field,
                              DeviateCursor& source, int32_t ireal,
                              CashFlow& block1, DrawTally* tally,
                              YearlyElectricity* electricity) {
  return Build(project, field, source, ireal, block1, tally, electricity);
}

namespace {

// Passes the stream's deviates on and keeps a copy of each.
class KeepingSource final : public NormalSource {
 public:
  KeepingSource(NormalSource& stream, std::vector<float>& kept)
      : stream_(stream), kept_(kept) {}
  float gasdev() override {
    float z = stream_.gasdev();
    kept_.push_back(z);
    return z;
  }

 private:
  NormalSource& stream_;
  std::vector<float>& kept_;
};

void DrawInto(NormalSource& stream, int64_t n, std::vector<float>& deviates) {
  size_t at = deviates.size();
  deviates.resize(at + static_cast<size_t>(n));
  stream.NextNormals(deviates.data() + at, static_cast<size_t>(n));
}

}  // namespace

bool DrawRealisationDeviates(const Project& project, const WellField& field,
                             NormalSource& stream,
                             std::vector<float>& deviates) {
  if (project.life >= kLifeBeyondRecord) {
    // BookOperatingYears books a year outside 1..60 before it reaches the
    // make-up wells, whatever the schedule.
    DrawInto(stream, field.nact + kDeviatesBeforeBookingBeyondRecord, deviates);
    return false;
  }
  DrawInto(stream, field.nact + OperatingDeviatesBeforeMakeUp(project),
           deviates);
  KeepingSource keeping(stream, deviates);
  float mktarget = MakeUpTarget(project);
  try {
    SizeMakeUpBatch(project, mktarget, keeping);
    SizeMakeUpBatch(project, mktarget, keeping);
  } catch (const ProgramEnd&) {
    // A batch beyond 10000 wells: the model ends the run at the same well.
    return false;
  }
  return true;
}

}  // namespace kestrune
