// The project record: every input of one geothermal project, read once from
// the project file and then only read. (A run's solver starts from r1 and r2
// and carries its own copy of the interval, see RateInterval.)
//
// Money is in million US dollars with the sign it enters the cash flow with
// (construction and well costs negative, the O&M cost positive). Durations
// are in years once read, except `welldur`, which stays in months.
#ifndef KESTRUNE_PROJECT_PROJECT_H_
#define KESTRUNE_PROJECT_PROJECT_H_

#include <cstdint>

#include "sampling/triple.h"

namespace kestrune {

// Every field starts at zero, so a value that the file leaves unset (a null
// value, or a slash that ends a record early) is 0.
struct Project {
  float capacity = 0;   // MW
  float steamrate = 0;  // t/h of steam per MW
  float deadline = 0;   // years (months in the file)
  float penalty = 0;    // share of a year's revenue per year of delay
  float deduct = 0;     // share taken off each positive mean yearly flow
  Triple prepdur{};     // years (months in the file)
  Triple prepcost{};
  float wellfac = 0;
  Triple wellmw{};    // MW
  Triple dryness{};   // steam mass fraction
  Triple reinjcap{};  // t/h
  Triple welldur{};   // months
  Triple wellcost{};
  int32_t unused = 0;  // record 22: read and checked as an integer only
  Triple plantdur{};   // years (months in the file)
  Triple plantcost{};
  int32_t life = 0;  // operating years after the commissioning year
  Triple capfac{};
  Triple priceesc{};
  Triple omesc{};
  Triple price{};      // USD per kWh
  Triple omcost{};     // per year, positive
  int32_t nreal = 0;   // realisations
  int32_t nclass = 0;  // classes of the histogram of the rates of return
  // The rate solver's first interval [r1, r2] (fractions per year), and
  // its accuracy `acc`: the bisection ends once its step is below it.
  float r1 = 0;
  float r2 = 0;
  float acc = 0;

  float target = 0;  // capacity * 1.2: output production drilling must reach
};

}  // namespace kestrune

#endif  // KESTRUNE_PROJECT_PROJECT_H_
