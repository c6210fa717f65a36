// The operating side of one realisation: the late-commissioning penalty,
// the net income (revenue less O&M cost) of every operating year, the year
// count of the cash-flow record and the two batches of make-up wells drilled
// 8 and 16 years after the commissioning year.
//
// Revenue of a full year is capfac * 8766 h * capacity MW * price USD/kWh,
// divided by 1000 to give million USD. Every value is formed in extended
// precision in the order written and rounded once to single precision where
// it is stored.
#ifndef KESTRUNE_MODEL_OPERATING_H_
#define KESTRUNE_MODEL_OPERATING_H_

#include <array>
#include <cstdint>

#include "economics/cash_flow.h"
#include "model/drawn_quantities.h"
#include "project/project.h"
#include "sampling/deviates.h"

namespace kestrune {

// The electricity a realisation's operating years sell, year y at index
// y - 1: the revenue booked in the year's net amount (million USD, the
// single-precision value the amount is formed from) and the energy sold
// (MWh: capfac * 8766 h * capacity MW * the share of the year in
// operation, in double precision; it does not escalate). Kept only when
// asked for; keeping it changes no draw and no bit of the cash flow.
struct YearlyElectricity {
  std::array<double, kCashFlowYears> revenue{};
  std::array<double, kCashFlowYears> energy_mwh{};

  // Adds to year `year`, which the cash flow has already booked (so it lies
  // in 1..60).
  void Add(int32_t year, float revenue_musd, double energy) {
    revenue[year - 1] += revenue_musd;
    energy_mwh[year - 1] += energy;
  }
};

// Penalty of one year of delay: capfac * 8766 * capacity * price / 1000 *
// penalty, with `capfac` and `price` the drawn values.
float LatePenalty(const Project& project, float capfac, float price);

// The same for a fraction `f` of a year: the product above times f, all
// rounded once.
float PenaltyAmount(const Project& project, float capfac, float price, float f);

// Books the penalty for commissioning at `tcom` after the project's
// deadline: every year between the deadline and tcom loses the penalty in
// proportion to the part of it by which commissioning is late. Nothing is
// booked when tcom is not later than the deadline. Bookings go through
// BookAmount (a year outside 1..60 ends the run, naming `ireal`).
void BookPenalty(const Project& project, float capfac, float price, float tcom,
                 int32_t ireal, CashFlow& block1);

// Net amount of the commissioning year, operated for the share `frac1`:
// revenue (capfac * 8766 * capacity * price * frac1 / 1000, rounded) less
// omcost * frac1.
// With `revenue`, also gives the revenue the amount is formed from.
float CommissioningYearAmount(const Project& project, float capfac, float price,
                              float omcost, float frac1,
                              float* revenue = nullptr);

// Net amount of a full operating year t years after the commissioning year:
// (1 + priceesc)^t * (capfac * 8766 * capacity * price) / 1000, rounded,
// less (1 + omesc)^t * omcost. Each base 1 + rate is rounded to single
// precision before it is raised to t, and so is the revenue factor in
// brackets.
float LaterYearAmount(const Project& project, float capfac, float price,
                      float priceesc, float omcost, float omesc, int32_t t);

// Net amount of the last year, operated for the share `frac2`, t years
// after the commissioning year: as LaterYearAmount with both the revenue
// factor and omcost first scaled by frac2 (and rounded).
float LastYearAmount(const Project& project, float capfac, float price,
                     float priceesc, float omcost, float omesc, float frac2,
                     int32_t t);

// One batch of make-up wells: wells are added, one deviate each (output by
// gauss through wellmw times wellfac, cost by interp through wellcost),
// until their output reaches `mktarget`.
struct MakeUpBatch {
  int32_t nmakeup = 0;  // wells in the batch
  float mkmw = 0;       // their drawn output, MW
  float mkcost = 0;     // their drawn cost, million USD
};
// Throws the run-time error report without a locus, "A make-up batch needs
// more than 10000 wells", before well 10001 would be drawn.
// With `tally`, records each well's drawn output and cost.
MakeUpBatch SizeMakeUpBatch(const Project& project, float mktarget,
                            NormalSource& source, DrawTally* tally = nullptr);

// The output each make-up batch must reach: capacity times the
// single-precision 0.2, rounded once.
float MakeUpTarget(const Project& project);

// Deviates that the operating model takes before its make-up wells, which
// do not depend on any drawn value: capfac, priceesc, price, the
// commissioning year's omcost and priceesc again (5), then three for every
// year after the commissioning year (life years; the last year is drawn
// even when life is 0). Valid for life < kLifeBeyondRecord; the make-up
// wells come on top (one deviate each, as many as SizeMakeUpBatch adds).
int64_t OperatingDeviatesBeforeMakeUp(const Project& project);

// From this life on, every realisation books a year beyond 60 (or before 1)
// before its make-up wells, which ends the run; it takes at most
// kDeviatesBeforeBookingBeyondRecord deviates of the operating model first.
inline constexpr int32_t kLifeBeyondRecord = 60;
inline constexpr int64_t kDeviatesBeforeBookingBeyondRecord = 5 + 3 * 61;

// The operating model of realisation `ireal`, given its commissioning time
// `tcom` and the construction costs already in block1.cf. In this order it
// draws capfac, priceesc (a value that is never used but takes its deviate),
// price; books the penalty; draws omcost and books the commissioning year
// Int(tcom) + 1; sets block1.nyear = Int(tcom) + life + 1; draws priceesc;
// for each later year draws price, omcost, omesc and books it; does the same
// for the last year nyear; then books the two make-up batches in the
// commissioning year + 8 and + 16. Returns the well count of the second
// batch; block1.nyear then lies in 1..60, since year nyear was booked.
// A life below 0 puts nyear before the commissioning year: no later years,
// and the last year is booked in year nyear with a negative t.
//
// Ends the run (ProgramEnd) at the first booking into a year outside
// 1..60, after the draws that precede it, or when a make-up batch needs
// more than 10000 wells.
// With `tally`, records every drawn value (the first priceesc, which is
// never used, excepted).
// With `electricity`, records each operating year's revenue and energy.
int32_t BookOperatingYears(const Project& project, float tcom, int32_t ireal,
                           NormalSource& source, CashFlow& block1,
                           DrawTally* tally = nullptr,
                           YearlyElectricity* electricity = nullptr);
// The same from deviates drawn beforehand, without a virtual call each.
int32_t BookOperatingYears(const Project& project, float tcom, int32_t ireal,
                           DeviateCursor& source, CashFlow& block1,
                           DrawTally* tally = nullptr,
                           YearlyElectricity* electricity = nullptr);

}  // namespace kestrune

#endif  // KESTRUNE_MODEL_OPERATING_H_
