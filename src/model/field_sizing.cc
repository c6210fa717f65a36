#include "model/field_sizing.h"

#include "sampling/draws.h"
#include "textio/program_end.h"

namespace kestrune {
namespace {

[[noreturn]] void TooManyWells() {
  throw ProgramEnd::RunTimeError(Cause::kModelLimit, Locus::None(),
                                 "The well field needs more than 58 wells");
}

}  // namespace

void split2(int32_t total, int32_t& first, int32_t& second) {
  // C++ division truncates toward zero and % takes the dividend's sign.
  first = total / 2;
  second = first + total % 2;
}

float DrawnWellOutput(const Project& project, float z) {
  return static_cast<float>(static_cast<long double>(gauss(z, project.wellmw)) *
                            project.wellfac);
}

WellField SizeProductionWells(const Project& project, NormalSource& source) {
  WellField field;

  // Production wells. The test follows each well, so at least one is
  // drilled; a NaN total never reaches the target and runs into the bound.
  // Every well leaves one row for the preparation stage, one for the plant
  // and at least one reinjection well, hence the bound of kMaxWells - 1.
  do {
    if (field.nprod + 1 > kMaxWells - 1) TooManyWells();
    ++field.nprod;
    float z = source.gasdev();
    float mwwell = DrawnWellOutput(project, z);
    field.totmw =
        static_cast<float>(static_cast<long double>(field.totmw) + mwwell);
    z = source.gasdev();
    float x = gauss(z, project.dryness);
    // The well's steam flow is mwwell * steamrate; the brine separated
    // from it is that flow times (1 - x) / x.
    long double well_brine = (1.0L - x) / x * mwwell * project.steamrate;
    field.brine = static_cast<float>(field.brine + well_brine);
  } while (!(field.totmw >= project.target));
  return field;
}

void SizeReinjectionWells(const Project& project, NormalSource& source,
                          WellField& field) {
  // Reinjection wells, until their capacity takes the brine.
  do {
    if (field.nprod + field.ninj + 1 > kMaxWells) TooManyWells();
    ++field.ninj;
    float z = source.gasdev();
    field.totinj = static_cast<float>(
        field.totinj +
        static_cast<long double>(gauss(z, project.reinjcap)) * project.wellfac);
  } while (!(field.totinj >= field.brine));

  // Two drilling sequences side by side; with an odd count the second
  // takes the extra well. No deviate is drawn for the table.
  field.nwell = field.nprod + field.ninj;
  split2(field.nwell, field.nseq1, field.nseq2);

  Triple welldur_years;
  for (int k = 0; k < 3; ++k) {
    welldur_years[k] = static_cast<float>(
        static_cast<long double>(project.welldur[k]) / 12.0L);
  }
  field.actdur[0] = project.prepdur;
  field.actcost[0] = project.prepcost;
  for (int32_t row = 2; row <= field.nseq1 + field.nseq2 + 1; ++row) {
    field.actdur[row - 1] = welldur_years;
    field.actcost[row - 1] = project.wellcost;
  }
  field.nact = field.nseq1 + field.nseq2 + 2;
}

WellField SizeWellField(const Project& project, NormalSource& source) {
  WellField field = SizeProductionWells(project, source);
  SizeReinjectionWells(project, source, field);
  return field;
}

}  // namespace kestrune
