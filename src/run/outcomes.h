// What a run's realisations leave behind for the statistics: one rate of
// return (`irr`) and one 60-year cash-flow column (`cfs`) per realisation,
// and the extreme rates (`irrmin`, `irrmax`).
#ifndef KESTRUNE_RUN_OUTCOMES_H_
#define KESTRUNE_RUN_OUTCOMES_H_

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "economics/cash_flow.h"
#include "results/statistics.h"

namespace kestrune {

class Outcomes {
 public:
  // Obtains storage for `nreal` realisations (nreal >= 1): `irr` at
  // statement line 107, `cfs` at line 108. Storage that cannot be had ends
  // the run with the operating-system error report (ProgramEnd, cause
  // kStorage). The entries start undefined; each is written before it is
  // read.
  explicit Outcomes(int32_t nreal);

  int32_t nreal() const { return nreal_; }
  // Rate of return of realisation k (1-based).
  float& irr(int32_t k) { return irr_[k - 1]; }
  float irr(int32_t k) const { return irr_[k - 1]; }
  // Cash flow of year i (1..60) in realisation k (1-based): column k.
  float& cfs(int i, int32_t k) { return column(k)[i - 1]; }
  float cfs(int i, int32_t k) const { return column(k)[i - 1]; }
  // The rates of return of realisations 1..nreal, in order.
  std::span<const float> rates() const {
    return {irr_.get(), static_cast<size_t>(nreal_)};
  }
  // The 60 entries of column k, year 1 first.
  float* column(int32_t k) { return &cfs_[(int64_t{k} - 1) * kCashFlowYears]; }
  const float* column(int32_t k) const {
    return &cfs_[(int64_t{k} - 1) * kCashFlowYears];
  }
  // The rates, columns and extreme rates as the statistics read them.
  RealisationTable table() const {
    return {rates(), cfs_.get(), irrmin, irrmax};
  }

  float irrmin = 10000.0f;
  float irrmax = -10000.0f;

 private:
  struct Free {
    void operator()(float* p) const { std::free(p); }
  };
  int32_t nreal_;
  std::unique_ptr<float[], Free> irr_;
  std::unique_ptr<float[], Free> cfs_;
};

}  // namespace kestrune

#endif  // KESTRUNE_RUN_OUTCOMES_H_
