// Random cash-flow records of many shapes, from a fixed seed, for checks
// that a faster path agrees with the plain one: project-like flows,
// flows with several sign changes, huge and tiny magnitudes, sparse flows,
// flows worth exactly 0 (or a few units in the last place from it) at a rate
// the bisection visits, and flows holding infinities or not-a-numbers.
#ifndef KESTRUNE_ECONOMICS_FLOW_SHAPES_TESTUTIL_H_
#define KESTRUNE_ECONOMICS_FLOW_SHAPES_TESTUTIL_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "economics/cash_flow.h"

namespace kestrune {

// A project-like flow of 40 years as the example project books them:
// construction costs in years 1 to 6, then about 10 a year, less in the
// years of make-up wells. Its rate of return is about 0.079.
inline CashFlow FortyYearProject() {
  CashFlow block1;
  block1.nyear = 40;
  const float building[] = {-3.1f, -10.4f, -32.6f, -30.9f, -10.3f, -2.5f};
  for (int y = 0; y < 6; ++y) block1.cf[y] = building[y];
  for (int y = 6; y < 40; ++y) block1.cf[y] = 9.6f + 0.15f * (y % 7);
  block1.cf[16] = -5.4f;
  block1.cf[24] = 1.3f;
  return block1;
}

// An interval of rates and an accuracy to hand to the solver.
struct SolveStart {
  float r1 = 0.05f;
  float r2 = 0.25f;
  float acc = 0.0001f;
};

class FlowShapes {
 public:
  static constexpr int kShapes = 9;
  static constexpr int kEdgeYears[] = {0, 1, 60, -3};

  explicit FlowShapes(uint64_t seed) : bits_(seed) {}

  // Uniform in [0, 1), from the top 53 bits of the generator's word (the
  // 64-bit Mersenne twister's output is fixed by the language standard).
  double Uniform() { return static_cast<double>(bits_() >> 11) * 0x1p-53; }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  int Below(int n) { return static_cast<int>(Uniform() * n); }
  // 10^e for e uniform in [lo, hi).
  double Magnitude(double lo, double hi) {
    return std::pow(10.0, Uniform(lo, hi));
  }

  // A flow of shape `shape` (0 .. kShapes - 1).
  CashFlow Make(int shape) {
    CashFlow block1;
    switch (shape) {
      case 0:
        ProjectLike(block1, 1.0);
        break;
      case 1:  // a project-like flow scaled far up or far down
        ProjectLike(block1, Below(2) == 0 ? Magnitude(28, 31) : 1e-40);
        break;
      case 2:  // random signs and magnitudes over six decades
        block1.nyear = 1 + Below(60);
        for (int i = 0; i < block1.nyear; ++i) {
          block1.cf[i] = Signed(Magnitude(-3, 3));
        }
        break;
      case 3:  // every year its own scale, subnormal singles included
        block1.nyear = 1 + Below(60);
        for (int i = 0; i < block1.nyear; ++i) {
          block1.cf[i] = Signed(Magnitude(-44, 30));
        }
        break;
      case 4:  // mostly empty years
        block1.nyear = 1 + Below(60);
        for (int i = 0; i < block1.nyear; ++i) {
          if (Below(5) == 0) block1.cf[i] = Signed(Magnitude(-2, 2));
        }
        break;
      case 5:
        ZeroAtRateOne(block1);
        break;
      case 6:
        SeveralSignChanges(block1);
        break;
      case 7:  // a project-like flow with an infinity or a not-a-number
        ProjectLike(block1, 1.0);
        block1.cf[Below(block1.nyear)] =
            Below(2) == 0 ? std::numeric_limits<float>::quiet_NaN()
                          : Signed(std::numeric_limits<float>::infinity());
        break;
      default:  // the edges of the record: no year, one year, sixty years
        ProjectLike(block1, 1.0);
        block1.nyear = kEdgeYears[Below(4)];
        break;
    }
    return block1;
  }

  // An interval and accuracy: mostly the usual ones, sometimes an interval
  // reaching a rate of -1 or below, equal ends, far ends, and accuracies of
  // 0 or less that run all forty halvings.
  SolveStart Start() {
    SolveStart s;
    switch (Below(8)) {
      case 0:
        s = {-1.0f, static_cast<float>(Uniform(0, 2)), s.acc};
        break;
      case 1:
        s = {static_cast<float>(Uniform(-3, -0.5)),
             static_cast<float>(Uniform(-0.5, 3)), s.acc};
        break;
      case 2:
        s.r2 = s.r1;
        break;
      case 3:
        s = {0.0f, 2.0f, 0.0f};  // first midpoint: rate 1
        break;
      case 4:
        s = {-0.5f, static_cast<float>(Magnitude(-1, 20)), s.acc};
        break;
      default:
        s.r1 = static_cast<float>(Uniform(-0.5, 0.5));
        s.r2 = static_cast<float>(Uniform(-0.5, 1.5));
        break;
    }
    switch (Below(4)) {
      case 0:
        s.acc = static_cast<float>(Magnitude(-9, -1));
        break;
      case 1:
        s.acc = Below(2) == 0 ? 0.0f : -1.0f;
        break;
      default:
        break;
    }
    return s;
  }

 private:
  float Signed(double magnitude) {
    return static_cast<float>(Below(2) == 0 ? magnitude : -magnitude);
  }

  // Construction costs in the first years, then income with the odd
  // make-up well, as the realisations book them.
  void ProjectLike(CashFlow& block1, double scale) {
    block1.nyear = 20 + Below(41);
    int building = 1 + Below(8);
    double income = Uniform(2, 20);
    for (int i = 0; i < block1.nyear; ++i) {
      double amount = i < building ? -Uniform(1, 80)
                                   : income * Uniform(0.8, 1.2) -
                                         (Below(12) == 0 ? Uniform(5, 20) : 0);
      block1.cf[i] = static_cast<float>(amount * scale);
    }
  }

  // cf_i = m_i 2^(i-1) with integers m_i summing to 0: at rate 1 (base 2)
  // every quotient is m_i and every partial sum an exact small integer, so
  // npv is exactly 0 there. Half of them get one year moved by a few units
  // in the last place, which leaves npv at rate 1 a hair from 0.
  void ZeroAtRateOne(CashFlow& block1) {
    block1.nyear = 2 + Below(59);
    int64_t total = 0;
    for (int i = 0; i < block1.nyear; ++i) {
      int64_t m = Below(2001) - 1000;
      if (i == block1.nyear - 1) m = -total;
      total += m;
      block1.cf[i] = std::ldexp(static_cast<float>(m), i);
    }
    if (Below(2) == 0) {
      float& year = block1.cf[Below(block1.nyear)];
      int steps = 1 + Below(4);
      for (int k = 0; k < steps; ++k) {
        year = std::nextafter(year, Below(2) == 0 ? 1e38f : -1e38f);
      }
    }
  }

  // The coefficients of a product of factors (x - root) in x = 1 / base,
  // so that npv changes sign at several rates between -0.5 and 1.5.
  void SeveralSignChanges(CashFlow& block1) {
    int roots = 2 + Below(4);
    double poly[kCashFlowYears] = {1.0};
    int degree = 0;
    for (int k = 0; k < roots; ++k) {
      double root = 1.0 / (1.0 + Uniform(-0.5, 1.5));
      ++degree;
      for (int d = degree; d >= 0; --d) {
        poly[d] = (d > 0 ? poly[d - 1] : 0.0) - root * poly[d];
      }
    }
    block1.nyear = degree + 1;
    double scale = Magnitude(-1, 3);
    for (int i = 0; i <= degree; ++i) {
      block1.cf[i] = static_cast<float>(poly[i] * scale);
    }
  }

  std::mt19937_64 bits_;
};

}  // namespace kestrune

#endif  // KESTRUNE_ECONOMICS_FLOW_SHAPES_TESTUTIL_H_
