#include "model/operating.h"

#include "model/field_sizing.h"
#include "model/time_axis.h"
#include "sampling/draws.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

constexpr long double kHoursPerYear = 8766.0L;
// MW * h * USD/kWh = 1000 USD; dividing by 1000 gives million USD.
constexpr long double kMillionUsdPerMwhUsdPerKwh = 1000.0L;
// A make-up batch replaces a fifth of the capacity; the constant is the
// single-precision 0.2.
constexpr float kMakeUpShare = 0.2f;
constexpr int32_t kFirstMakeUpAfter = 8;
constexpr int32_t kSecondMakeUpAfter = 16;
constexpr int32_t kMaxMakeUpWells = 10000;

// capfac * 8766 * capacity * price, left to right, not yet rounded.
long double FullOutputValue(const Project& project, float capfac, float price) {
  return static_cast<long double>(capfac) * kHoursPerYear * project.capacity *
         price;
}

// One deviate mapped through `p`; recorded as quantity `q` when tallied.
template <typename Source>
float Draw(Source& source, const Triple& p, DrawTally* tally = nullptr,
           int q = 0) {
  float z = source.gasdev();
  float value = gauss(z, p);
  if (tally != nullptr) {
    tally->Add(q, value);
    tally->AddDeviate(Describe(q).driver, z);
  }
  return value;
}

}  // namespace

float LatePenalty(const Project& project, float capfac, float price) {
  return static_cast<float>(FullOutputValue(project, capfac, price) /
                            kMillionUsdPerMwhUsdPerKwh * project.penalty);
}

float PenaltyAmount(const Project& project, float capfac, float price,
                    float f) {
  return static_cast<float>(FullOutputValue(project, capfac, price) /
                            kMillionUsdPerMwhUsdPerKwh * project.penalty * f);
}

void BookPenalty(const Project& project, float capfac, float price, float tcom,
                 int32_t ireal, CashFlow& block1) {
  if (!(tcom > project.deadline)) return;
  int32_t ideadline = Int(project.deadline);
  int32_t itcom = Int(tcom);
  int32_t k = SubYears(itcom, ideadline);
  auto lose = [&](int32_t year, float amount) {
    BookAmount(block1, year, -amount, ireal);
  };
  if (k == 0) {
    // Deadline and commissioning in the same year: the delay itself.
    float f =
        static_cast<float>(static_cast<long double>(tcom) - project.deadline);
    lose(AddYears(ideadline, 1), PenaltyAmount(project, capfac, price, f));
    return;
  }
  if (k < 1) return;  // only for a time beyond the 32-bit range
  // The rest of the deadline's year, the full years in between, and the
  // part of the commissioning year before tcom.
  float rest = static_cast<float>(1.0L - YearFraction(project.deadline));
  lose(AddYears(ideadline, 1), PenaltyAmount(project, capfac, price, rest));
  if (k >= 2) {
    float latepen = LatePenalty(project, capfac, price);
    for (int64_t j = 2; j <= k; ++j) {
      lose(AddYears(ideadline, static_cast<int32_t>(j)), latepen);
    }
  }
  lose(AddYears(itcom, 1),
       PenaltyAmount(project, capfac, price, YearFraction(tcom)));
}

float CommissioningYearAmount(const Project& project, float capfac, float price,
                              float omcost, float frac1, float* revenue_out) {
  float revenue = static_cast<float>(FullOutputValue(project, capfac, price) *
                                     frac1 / kMillionUsdPerMwhUsdPerKwh);
  if (revenue_out != nullptr) *revenue_out = revenue;
  return static_cast<float>(revenue - static_cast<long double>(omcost) * frac1);
}

namespace {

// The energy sold in a year operated for the share `share`, MWh.
double EnergyMwh(const Project& project, float capfac, double share) {
  return static_cast<double>(capfac) * static_cast<double>(kHoursPerYear) *
         project.capacity * share;
}

}  // namespace

namespace {

// (1 + priceesc)^t for the years of one realisation, whose escalation is
// drawn once: the base is rounded to single precision and its squares are
// formed once. DiscountPowers multiplies the same squares in the same
// order as IntPower's repeated squaring, so each power has IntPower's bits
// (exponents outside 0..63, which only an absurd life gives, use IntPower).
class PriceGrowth {
 public:
  explicit PriceGrowth(float priceesc)
      : base_(static_cast<float>(1.0L + priceesc)), powers_(base_) {}
  long double operator()(int32_t t) const {
    return t >= 0 && t < 64 ? powers_(t) : IntPower(base_, t);
  }

 private:
  float base_;
  DiscountPowers powers_;
};

// The year amounts below, with the price growth of year t given.
float LaterYear(const Project& project, float capfac, float price,
                long double price_growth, float omcost, float omesc, int32_t t,
                float* revenue_out = nullptr) {
  float a = static_cast<float>(FullOutputValue(project, capfac, price));
  float revenue =
      static_cast<float>(price_growth * a / kMillionUsdPerMwhUsdPerKwh);
  if (revenue_out != nullptr) *revenue_out = revenue;
  float om_growth = static_cast<float>(1.0L + omesc);
  return static_cast<float>(revenue - IntPower(om_growth, t) * omcost);
}

float LastYear(const Project& project, float capfac, float price,
               long double price_growth, float omcost, float omesc, float frac2,
               int32_t t, float* revenue_out = nullptr) {
  float a = static_cast<float>(FullOutputValue(project, capfac, price) * frac2);
  float revenue =
      static_cast<float>(price_growth * a / kMillionUsdPerMwhUsdPerKwh);
  if (revenue_out != nullptr) *revenue_out = revenue;
  float b = static_cast<float>(static_cast<long double>(omcost) * frac2);
  float om_growth = static_cast<float>(1.0L + omesc);
  return static_cast<float>(revenue - IntPower(om_growth, t) * b);
}

}  // namespace

float LaterYearAmount(const Project& project, float capfac, float price,
                      float priceesc, float omcost, float omesc, int32_t t) {
  return LaterYear(project, capfac, price, PriceGrowth(priceesc)(t), omcost,
                   omesc, t);
}

float LastYearAmount(const Project& project, float capfac, float price,
                     float priceesc, float omcost, float omesc, float frac2,
                     int32_t t) {
  return LastYear(project, capfac, price, PriceGrowth(priceesc)(t), omcost,
                  omesc, frac2, t);
}

namespace {

// The model's routines over any source of deviates: called with the
// engine's cursor, whose class is final, they draw without a virtual call.
template <typename Source>
MakeUpBatch SizeBatch(const Project& project, float mktarget, Source& source,
                      DrawTally* tally) {
  MakeUpBatch batch;
  // Output and cost of a well come from one deviate, so they move together.
  do {
    if (batch.nmakeup + 1 > kMaxMakeUpWells) {
      throw ProgramEnd::RunTimeError(
          Cause::kModelLimit, Locus::None(),
          "A make-up batch needs more than 10000 wells");
    }
    ++batch.nmakeup;
    float z = source.gasdev();
    float mwwell = DrawnWellOutput(project, z);
    batch.mkmw =
        static_cast<float>(static_cast<long double>(batch.mkmw) + mwwell);
    float cost = interp(z, project.wellcost);
    batch.mkcost =
        static_cast<float>(static_cast<long double>(batch.mkcost) + cost);
    if (tally != nullptr) {
      tally->Add(kMakeUpWellOutput, gauss(z, project.wellmw));
      tally->Add(kMakeUpWellCost, cost);
      tally->AddDeviate(kMakeUpWellsDriver, z);
    }
  } while (!(batch.mkmw >= mktarget));
  return batch;
}

}  // namespace

MakeUpBatch SizeMakeUpBatch(const Project& project, float mktarget,
                            NormalSource& source, DrawTally* tally) {
  return SizeBatch(project, mktarget, source, tally);
}

float MakeUpTarget(const Project& project) {
  return static_cast<float>(static_cast<long double>(project.capacity) *
                            kMakeUpShare);
}

int64_t OperatingDeviatesBeforeMakeUp(const Project& project) {
  // Years icom + 1 .. nyear - 1 and the last year nyear: nyear - icom ==
  // life of them, at least the last one.
  int64_t years = project.life > 1 ? project.life : 1;
  return 5 + 3 * years;
}

namespace {

template <typename Source>
int32_t BookYears(const Project& project, float tcom, int32_t ireal,
                  Source& source, CashFlow& block1, DrawTally* tally,
                  YearlyElectricity* electricity) {
  float capfac = Draw(source, project.capfac, tally, kCapacityFactor);
  // This first growth rate is redrawn below before anything uses it; its
  // deviate still belongs to the stream.
  Draw(source, project.priceesc);
  float price = Draw(source, project.price, tally, kPrice);

  BookPenalty(project, capfac, price, tcom, ireal, block1);

  // The commissioning year runs for the rest of the year after tcom; the
  // last year makes up the share that it misses.
  int32_t itcom = Int(tcom);
  int32_t icom = AddYears(itcom, 1);
  float frac1 = static_cast<float>(1.0L - YearFraction(tcom));
  float frac2 = static_cast<float>(1.0L - frac1);
  float omcost = Draw(source, project.omcost, tally, kOmCost);
  float revenue = 0;
  BookAmount(
      block1, icom,
      CommissioningYearAmount(project, capfac, price, omcost, frac1, &revenue),
      ireal);
  if (electricity != nullptr) {
    electricity->Add(icom, revenue, EnergyMwh(project, capfac, frac1));
  }
  block1.nyear = AddYears(AddYears(itcom, project.life), 1);

  float priceesc = Draw(source, project.priceesc, tally, kPriceEscalation);
  PriceGrowth growth(priceesc);

  int32_t last_full = SubYears(block1.nyear, 1);
  for (int64_t y = int64_t{icom} + 1; y <= last_full; ++y) {
    int32_t year = static_cast<int32_t>(y);
    int32_t t = SubYears(year, icom);
    price = Draw(source, project.price, tally, kPrice);
    omcost = Draw(source, project.omcost, tally, kOmCost);
    float omesc = Draw(source, project.omesc, tally, kOmEscalation);
    BookAmount(block1, year,
               LaterYear(project, capfac, price, growth(t), omcost, omesc, t,
                         &revenue),
               ireal);
    if (electricity != nullptr) {
      electricity->Add(year, revenue, EnergyMwh(project, capfac, 1.0));
    }
  }

  // The last year draws its three values even when frac2 is 0.
  {
    int32_t t = SubYears(block1.nyear, icom);
    price = Draw(source, project.price, tally, kPrice);
    omcost = Draw(source, project.omcost, tally, kOmCost);
    float omesc = Draw(source, project.omesc, tally, kOmEscalation);
    BookAmount(block1, block1.nyear,
               LastYear(project, capfac, price, growth(t), omcost, omesc, frac2,
                        t, &revenue),
               ireal);
    if (electricity != nullptr) {
      electricity->Add(block1.nyear, revenue,
                       EnergyMwh(project, capfac, frac2));
    }
  }

  float mktarget = MakeUpTarget(project);
  MakeUpBatch first = SizeBatch(project, mktarget, source, tally);
  BookAmount(block1, AddYears(icom, kFirstMakeUpAfter), first.mkcost, ireal);
  MakeUpBatch second = SizeBatch(project, mktarget, source, tally);
  BookAmount(block1, AddYears(icom, kSecondMakeUpAfter), second.mkcost, ireal);
  return second.nmakeup;
}

}  // namespace

int32_t BookOperatingYears(const Project& project, float tcom, int32_t ireal,
                           NormalSource& source, CashFlow& block1,
                           DrawTally* tally, YearlyElectricity* electricity) {
  return BookYears(project, tcom, ireal, source, block1, tally, electricity);
}

int32_t BookOperatingYears(const Project& project, float tcom, int32_t ireal,
                           DeviateCursor& source, CashFlow& block1,
                           DrawTally* tally, YearlyElectricity* electricity) {
  return BookYears(project, tcom, ireal, source, block1, tally, electricity);
}

}  // namespace kestrune
