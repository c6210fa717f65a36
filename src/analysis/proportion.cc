#include "analysis/proportion.h"

#include <cmath>

namespace kestrune {
namespace {

constexpr double kTail = 0.025;

// The continued fraction of I_x(a, b) (modified Lentz's method), valid
// where it converges fast: x < (a + 1) / (a + b + 2).
double BetaFraction(double x, double a, double b) {
  constexpr double kTiny = 1e-300;
  constexpr double kEpsilon = 1e-16;
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1 / d;
  double h = d;
  // The fraction converges in about sqrt(max(a, b)) steps; the bound
  // leaves room for ten million trials.
  for (int m = 1; m <= 100000; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < kEpsilon) break;
  }
  return h;
}

// The share p at which `rising(p)` reaches `target`, by bisection of
// [0, 1] down to adjacent doubles.
template <typename Rising>
double Solve(const Rising& rising, double target) {
  double low = 0;
  double high = 1;
  for (int i = 0; i < 2000; ++i) {
    const double middle = (low + high) / 2;
    if (middle <= low || middle >= high) break;
    if (rising(middle) < target) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return (low + high) / 2;
}

}  // namespace

double RegularizedBeta(double x, double a, double b) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  const double log_front = std::lgamma(a + b) - std::lgamma(a) -
                           std::lgamma(b) + a * std::log(x) +
                           b * std::log1p(-x);
  const double front = std::exp(log_front);
  if (x < (a + 1) / (a + b + 2)) return front * BetaFraction(x, a, b) / a;
  return 1 - front * BetaFraction(1 - x, b, a) / b;
}

Proportion FigureProportion(int64_t count, int64_t total) {
  Proportion p;
  p.count = count;
  p.total = total;
  if (total <= 0) return p;
  const auto k = static_cast<double>(count);
  const auto n = static_cast<double>(total);
  p.share = k / n;
  // P(B >= k) = I_p(k, n - k + 1) rises with p; the lower end is where it
  // reaches 2.5 %.
  if (count > 0) {
    p.lower = Solve([&](double x) { return RegularizedBeta(x, k, n - k + 1); },
                    kTail);
  }
  // P(B <= k) = 1 - I_p(k + 1, n - k) falls with p; the upper end is where
  // it comes down to 2.5 %, i.e. where I_p(k + 1, n - k) reaches 97.5 %.
  if (count < total) {
    p.upper = Solve([&](double x) { return RegularizedBeta(x, k + 1, n - k); },
                    1 - kTail);
  }
  return p;
}

}  // namespace kestrune
