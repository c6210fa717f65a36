#include "sampling/input_family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <boost/math/distributions/binomial.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "project/draw_bounds.h"
#include "sampling/deviates.h"
#include "sampling/draws.h"

namespace kestrune {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Whether two finite singles of one sign are equal or neighbours.
bool Neighbours(float a, float b) {
  int64_t d = int64_t{Bits(a)} - int64_t{Bits(b)};
  return (a == b) || ((a < 0) == (b < 0) && d >= -1 && d <= 1);
}

// ---- References, apart from the code under test: the C library's erfc,
// closed forms, exact sums and bisection.

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double UpperPhi(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

// The x in [lo, hi] where a rising function f crosses target.
double Bisect(const std::function<double(double)>& f, double target, double lo,
              double hi) {
  for (int k = 0; k < 200; ++k) {
    double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    (f(mid) < target ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

double Choose(int n, int k) {
  double c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

// I_x(a, b) for whole a and b: the binomial sum.
double BetaCdfWhole(int a, int b, double x) {
  const int n = a + b - 1;
  double sum = 0;
  for (int j = a; j <= n; ++j) {
    sum += Choose(n, j) * std::pow(x, j) * std::pow(1 - x, n - j);
  }
  return sum;
}

// The value at score w of each family, by its own formula.
double TriangularAt(double a, double c, double b, double w) {
  double u = Phi(w);
  if (u <= (c - a) / (b - a)) return a + std::sqrt(u * (b - a) * (c - a));
  return b - std::sqrt(UpperPhi(w) * (b - a) * (b - c));
}

// PERT whose shapes are whole numbers (mode at a quarter, half or the
// minimum of the range).
double PertAt(double a, double m, double b, double w) {
  int sa = static_cast<int>(std::lround(1 + 4 * (m - a) / (b - a)));
  int sb = static_cast<int>(std::lround(1 + 4 * (b - m) / (b - a)));
  if (w <= 0) {
    double y =
        Bisect([&](double x) { return BetaCdfWhole(sa, sb, x); }, Phi(w), 0, 1);
    return a + (b - a) * y;
  }
  // The upper tail from its own probability: 1 - I_y(sa, sb) = I_(1-y)(sb,
  // sa).
  double v = Bisect([&](double x) { return BetaCdfWhole(sb, sa, x); },
                    UpperPhi(w), 0, 1);
  return b - (b - a) * v;
}

// A normal (mean m, sd s) kept within [lo, hi].
double TruncatedAt(double m, double s, double lo, double hi, double w) {
  const double alpha = (lo - m) / s, beta = (hi - m) / s;
  const double kept = Phi(beta) - Phi(alpha);
  const double top = std::min(beta, 40.0), bottom = std::max(alpha, -40.0);
  if (w <= 0) {
    return m + s * Bisect(Phi, Phi(alpha) + Phi(w) * kept, bottom, top);
  }
  // The upper half from the upper tail's probability.
  auto falling = [](double t) { return -UpperPhi(t); };
  return m + s * Bisect(falling, -(UpperPhi(beta) + UpperPhi(w) * kept), bottom,
                        top);
}

std::vector<float> StreamDeviates(int32_t seed, size_t n) {
  DeviateStream stream(seed);
  std::vector<float> z(n);
  stream.NextNormals(z.data(), n);
  return z;
}

// ---- The default

TEST(InputFamilyTest, SplitNormalIsGaussAndInterpToTheBit) {
  const Triple triples[] = {{4, 6, 8},
                            {-8, -10, -12},
                            {0.85f, 0.9f, 0.93f},
                            {12.1f, 47.3f, 95.9f},
                            {3, 2, 5},  // not monotone: still drawn as ever
                            {2.5f, 2.5f, 2.5f},
                            {0, 1, std::numeric_limits<float>::infinity()}};
  std::vector<float> z = StreamDeviates(-17, 20000);
  const float specials[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            8.5f,
                            -40.0f,
                            1e30f,
                            static_cast<float>(kInf),
                            static_cast<float>(-kInf),
                            kNaN};
  z.insert(z.end(), std::begin(specials), std::end(specials));
  for (const Triple& t : triples) {
    InputFamily family(SplitNormal{t});
    EXPECT_TRUE(family.is_split_normal());
    for (float v : z) {
      ASSERT_EQ(Bits(family.Draw(v)), Bits(gauss(v, t))) << v;
      ASSERT_EQ(Bits(family.DrawSecond(v)), Bits(interp(v, t))) << v;
    }
  }
  // The default-made family is the split normal of a zero triple.
  EXPECT_EQ(InputFamily().Draw(1.5f), 0.0f);
  EXPECT_TRUE(InputFamily().is_split_normal());
}

// ---- Each family's value against its own formula

struct ScoreCase {
  const char* name;
  FamilySpec spec;
  std::function<double(double)> reference;  // value at score w
};

std::vector<ScoreCase> ScoreCases() {
  return {
      {"triangular", Triangular{2, 3, 6},
       [](double w) { return TriangularAt(2, 3, 6, w); }},
      {"triangular, mode at the maximum", Triangular{-12, -8, -8},
       [](double w) { return TriangularAt(-12, -8, -8, w); }},
      {"PERT 2,4", Pert{0, 1, 4}, [](double w) { return PertAt(0, 1, 4, w); }},
      {"PERT 3,3", Pert{10, 20, 30},
       [](double w) { return PertAt(10, 20, 30, w); }},
      {"PERT 1,5", Pert{-2, -2, 2},
       [](double w) { return PertAt(-2, -2, 2, w); }},
      {"uniform", Uniform{0.85, 0.95},
       [](double w) { return 0.85 + 0.1 * Phi(w); }},
      {"lognormal, one law", Lognormal{3, 6, 12},
       [](double w) {
         // P50^2 = P90 * P10: sigma = ln 2 / z90.
         double z90 = Bisect(Phi, 0.9, 0, 3);
         return 6 * std::exp(w * std::log(2.0) / z90);
       }},
      {"lognormal, two pieces", Lognormal{2, 5, 9},
       [](double w) {
         double z90 = Bisect(Phi, 0.9, 0, 3);
         return w <= 0 ? 5 * std::exp(w * std::log(2.5) / z90)
                       : 5 * std::exp(w * std::log(1.8) / z90);
       }},
      {"lognormal of a cost", Lognormal{-12, -10, -7},
       [](double w) {
         double z90 = Bisect(Phi, 0.9, 0, 3);
         // The magnitude is 10 at the median, 12 at the draws' P90 end.
         return w <= 0 ? -10 * std::exp(-w * std::log(1.2) / z90)
                       : -10 * std::exp(-w * std::log(10.0 / 7) / z90);
       }},
      {"normal within bounds", TruncatedNormal{0.9, 0.05, 0.05, 0, 1},
       [](double w) { return TruncatedAt(0.9, 0.05, 0, 1, w); }},
      {"normal above a bound", TruncatedNormal{5, 2, 2, 4, kInf},
       [](double w) { return TruncatedAt(5, 2, 4, kInf, w); }},
      {"normal, no bounds", TruncatedNormal{1, 0.5, 0.5, -kInf, kInf},
       [](double w) { return 1 + 0.5 * w; }},
      {"fixed", Fixed{0.05}, [](double) { return 0.05; }},
  };
}

TEST(InputFamilyTest, ValueOfScoreFollowsEachFamilysLaw) {
  for (const ScoreCase& c : ScoreCases()) {
    SCOPED_TRACE(c.name);
    InputFamily family(c.spec);
    for (int k = -60; k <= 60; ++k) {
      double w = k / 10.0;
      double expected = c.reference(w);
      double got = family.ValueOfScore(w);
      ASSERT_NEAR(got, expected, 1e-10 * std::max(1.0, std::fabs(expected)))
          << "w=" << w;
      // Quantile and Cdf are the same law (the quantile where Phi(w) still
      // holds its precision).
      if (std::fabs(w) <= 4) {
        ASSERT_NEAR(family.Quantile(Phi(w)), expected,
                    1e-9 * std::max(1.0, std::fabs(expected)))
            << "w=" << w;
      }
      if (c.spec.index() != 6) {
        ASSERT_NEAR(family.Cdf(got), Phi(w), 1e-10) << "w=" << w;
      }
      // The draw is that value rounded once to single: within a single's
      // spacing of it (the reference may stand a hair on the other side of
      // a rounding boundary, or, near 0, a hair from 0).
      const float wf = static_cast<float>(w);
      const double at = c.reference(wf);
      const float single = static_cast<float>(at);
      const double spacing =
          std::nextafter(std::fabs(single), 1e38f) - std::fabs(single);
      ASSERT_NEAR(family.Draw(wf), at,
                  spacing + 1e-12 * std::max(1.0, std::fabs(at)))
          << "w=" << w;
    }
  }
}

TEST(InputFamilyTest, LognormalHoldsItsThreePercentiles) {
  const Lognormal laws[] = {{3, 6, 12}, {2, 5, 9}, {-12, -10, -7}};
  for (const Lognormal& l : laws) {
    InputFamily family(l);
    EXPECT_NEAR(family.Quantile(0.1), l.p90, 1e-12 * std::fabs(l.p90));
    EXPECT_DOUBLE_EQ(family.Quantile(0.5), l.p50);
    EXPECT_NEAR(family.Quantile(0.9), l.p10, 1e-12 * std::fabs(l.p10));
    EXPECT_NEAR(family.Cdf(l.p90), 0.1, 1e-14);
    EXPECT_NEAR(family.Cdf(l.p10), 0.9, 1e-14);
  }
}

TEST(InputFamilyTest, PertMeanIsTheWeightedThreePoints) {
  // The beta law's mean a / (a + b) on the range gives (min + 4 mode +
  // max) / 6; checked by integrating the quantile over p.
  // (The midpoint rule's error, from the quantile's steep ends, is 1.7e-6
  // here.)
  InputFamily family(Pert{2, 3, 10});
  const int n = 20000;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += family.Quantile((i + 0.5) / n);
  EXPECT_NEAR(sum / n, (2 + 4 * 3 + 10) / 6.0, 1e-5);
}

// ---- Direction, sense and pairing

TEST(InputFamilyTest, FallingQuantityMirrorsTheDeviate) {
  const FamilySpec specs[] = {Triangular{-12, -10, -8}, Pert{-90, -70, -58},
                              Lognormal{-12, -10, -8}, Uniform{-3, -2}};
  for (const FamilySpec& spec : specs) {
    SCOPED_TRACE(FamilyName(spec));
    InputFamily rising(spec, Sense::kRising), falling(spec, Sense::kFalling);
    EXPECT_EQ(rising.Direction(), 1);
    EXPECT_EQ(falling.Direction(), -1);
    for (float z : {-3.0f, -0.5f, 0.0f, 0.7f, 2.5f}) {
      EXPECT_EQ(Bits(falling.Draw(z)), Bits(rising.Draw(-z))) << z;
    }
  }
}

TEST(InputFamilyTest, TruncatedTripleWithoutBoundsIsTheTriplesLaw) {
  // In double, then rounded once: gauss's value, or a neighbour of it
  // where gauss's extended-precision sum rounds the other way.
  const Triple triples[] = {{0.85f, 0.9f, 0.93f}, {-8, -10, -12}, {20, 24, 30}};
  for (const Triple& t : triples) {
    DirectedFamily d = TruncatedTriple(t, -kInf, kInf);
    InputFamily family(d.spec, d.sense);
    EXPECT_EQ(family.Direction(), InputFamily(SplitNormal{t}).Direction());
    for (int k = -80; k <= 80; ++k) {
      float z = static_cast<float>(k) * 0.1f;
      ASSERT_TRUE(Neighbours(family.Draw(z), gauss(z, t))) << "z=" << z;
    }
  }
}

TEST(InputFamilyTest, DrawsRiseWithTheDeviateSoFamiliesStayPaired) {
  // Sorting the deviates sorts every family's draws: runs that differ in a
  // family draw comonotone values, realisation by realisation.
  std::vector<float> z = StreamDeviates(-5, 20000);
  std::sort(z.begin(), z.end());
  for (const ScoreCase& c : ScoreCases()) {
    SCOPED_TRACE(c.name);
    InputFamily family(c.spec);
    float last = -std::numeric_limits<float>::infinity();
    for (float v : z) {
      float d = family.Draw(v);
      ASSERT_GE(d, last) << v;
      last = d;
    }
  }
}

TEST(InputFamilyTest, DirectionOfEachLaw) {
  struct Case {
    FamilySpec spec;
    int direction;
  };
  const Case cases[] = {
      {SplitNormal{{4, 6, 8}}, 1}, {SplitNormal{{-8, -10, -12}}, -1},
      {SplitNormal{{5, 5, 7}}, 1}, {SplitNormal{{3, 2, 5}}, 0},
      {SplitNormal{{2, 2, 2}}, 0}, {Fixed{3}, 0},
      {Uniform{1, 2}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputFamily(c.spec).Direction(), c.direction)
        << FamilyName(c.spec);
  }
  // A triple that goes up then down has no rising quantile.
  EXPECT_TRUE(std::isnan(InputFamily(SplitNormal{{3, 2, 5}}).Quantile(0.3)));
}

// ---- Tails

TEST(InputFamilyTest, EveryDeviateGivesAFiniteValueWithinTheSupport) {
  struct Case {
    const char* name;
    FamilySpec spec;
    double low, high;  // the support
  };
  const Case cases[] = {
      {"capacity factor within 0..1", TruncatedNormal{0.9, 0.05, 0.03, 0, 1}, 0,
       1},
      {"bounds no single holds", TruncatedNormal{0.2, 0.1, 0.1, 0.1, 0.3}, 0.1,
       0.3},
      {"far above the mean", TruncatedNormal{0, 1, 1, 4.5, kInf}, 4.5, kInf},
      {"far below the mean", TruncatedNormal{0, 1, 1, -kInf, -4.7}, -kInf,
       -4.7},
      {"no bounds", TruncatedNormal{0, 1, 1, -kInf, kInf}, -kInf, kInf},
      {"wide lognormal", Lognormal{0.001, 1, 1000}, 0, kInf},
      {"wide lognormal of a cost", Lognormal{-1e4, -1, -1e-4}, -kInf, 0},
      {"triangular", Triangular{0.1, 0.2, 0.7}, 0.1, 0.7},
      {"PERT", Pert{0.1, 0.2, 0.7}, 0.1, 0.7},
      {"uniform", Uniform{-0.1, 0.3}, -0.1, 0.3},
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float extremes[] = {8.0f,   -8.0f,  8.3f,   -8.3f, 15.9f,
                            -15.9f, 16.0f,  -16.0f, 40.0f, -40.0f,
                            1e30f,  -1e30f, inf,    -inf,  kNaN};
  std::vector<float> z = StreamDeviates(-99, 30000);
  z.insert(z.end(), std::begin(extremes), std::end(extremes));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Sense sense : {Sense::kRising, Sense::kFalling}) {
      InputFamily family(c.spec, sense);
      for (float v : z) {
        float d = family.Draw(v);
        ASSERT_TRUE(std::isfinite(d)) << v;
        // Within the support as real numbers, the open end of a lognormal
        // excluded.
        ASSERT_GE(d, c.low) << v;
        ASSERT_LE(d, c.high) << v;
        if (c.spec.index() == 2) {
          ASSERT_NE(d, 0.0f) << v;
        }
      }
      // Not a number: the median. Beyond 16: the value at 16.
      EXPECT_EQ(Bits(family.Draw(kNaN)), Bits(family.Draw(0.0f)));
      EXPECT_EQ(Bits(family.Draw(inf)), Bits(family.Draw(16.0f)));
      EXPECT_EQ(Bits(family.Draw(-1e30f)), Bits(family.Draw(-16.0f)));
    }
  }
}

TEST(InputFamilyTest, TailsOfBoundedLawsReachTheirEnds) {
  // At 40 standard deviations the quantile is the bound itself.
  InputFamily tri(Triangular{1, 2, 4});
  EXPECT_EQ(tri.Draw(-40.0f), 1.0f);
  EXPECT_EQ(tri.Draw(40.0f), 4.0f);
  InputFamily pert(Pert{1, 2, 4});
  EXPECT_EQ(pert.Draw(-40.0f), 1.0f);
  EXPECT_EQ(pert.Draw(40.0f), 4.0f);
  InputFamily capfac(TruncatedNormal{0.9, 0.05, 0.05, 0, 1});
  EXPECT_EQ(capfac.Draw(40.0f), 1.0f);
  // Far out in the upper tail the draws still spread out above the bound
  // (read from the tail, not from 1 - a rounded probability): the median
  // of a normal kept above 4.5 sd is where the tail beyond is half that
  // beyond 4.5.
  InputFamily far(TruncatedNormal{0, 1, 1, 4.5, kInf});
  double median = Bisect([](double t) { return -UpperPhi(t); },
                         -0.5 * UpperPhi(4.5), 4.5, 10);
  EXPECT_NEAR(far.ValueOfScore(0), median, 1e-12);
  EXPECT_GT(far.Draw(1.0f), far.Draw(0.0f));
  EXPECT_GT(far.Draw(8.0f), far.Draw(7.0f));
  // A lognormal's magnitude is held within the singles.
  InputFamily wide(Lognormal{1e-10, 1, 1e10});
  EXPECT_EQ(wide.Draw(16.0f), std::numeric_limits<float>::max());
  EXPECT_EQ(wide.Draw(-16.0f), std::numeric_limits<float>::denorm_min());
  // Every PERT shape (the two shapes add up to 6) holds to the limit.
  for (int k = 0; k <= 400; ++k) {
    InputFamily pert_k(Pert{0, k / 400.0, 1});
    for (float z : {-16.0f, -15.5f, 15.5f, 16.0f}) {
      float d = pert_k.Draw(z);
      ASSERT_GE(d, 0.0f) << k << " " << z;
      ASSERT_LE(d, 1.0f) << k << " " << z;
    }
  }
}

// ---- What the engineer is told

TEST(InputFamilyTest, ProblemsAreNamedInTheEngineersTerms) {
  struct Case {
    FamilySpec spec;
    const char* says;  // a part of the one sentence expected
  };
  const Case cases[] = {
      {Triangular{12, 10, 8}, "the minimum 12 is above the maximum 8"},
      {Pert{-8, -10, -12},
       "for a cost, which the project states as a "
       "negative amount, the minimum is the dearest"},
      {Triangular{2, 7, 6},
       "the most likely value 7 lies outside the "
       "minimum 2 and the maximum 6"},
      {Pert{3, 3, 3}, "a quantity without a range is a fixed value"},
      {Uniform{5, 1}, "the minimum 5 is above the maximum 1"},
      {Lognormal{0, 5, 9}, "a lognormal needs P90, P50 and P10 all above 0"},
      {Lognormal{-2, 5, 9}, "all below 0, for a cost"},
      {Lognormal{9, 5, 3}, "P90 must be below P10; got P90 9, P50 5 and P10 3"},
      {Lognormal{-8, -10, -12}, "P90 is the dearest, most negative value"},
      {Lognormal{3, 10, 9}, "P50 must lie strictly between P90 and P10"},
      {TruncatedNormal{0.9, 0.05, 0.05, 1, 0},
       "the lower bound 1 is not below the upper bound 0"},
      {TruncatedNormal{90, 3, 3, 0, 1},
       "keep less than one in a million of the draws: the mean 90 lies 29.7 "
       "standard deviations above them"},
      {TruncatedNormal{-5, 1, 1, 0, kInf}, "lies 5 standard deviations below"},
      {TruncatedNormal{1, 0, 0.5, 0, 2},
       "the standard deviations must be finite and above 0"},
      {Triangular{std::nan(""), 1, 2}, "the minimum must be a finite number"},
      {Fixed{kInf}, "the value must be a finite number, got inf"},
      {Uniform{0, 1e39}, "the maximum 1e+39 is beyond the largest value"},
      {Uniform{0.1, 0.100000000001},
       "closer together than the model's single precision"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems = FamilyProblems(c.spec);
    ASSERT_EQ(problems.size(), 1u) << FamilyName(c.spec);
    EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
    try {
      InputFamily family(c.spec);
      ADD_FAILURE() << "accepted: " << problems[0];
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), problems[0]);
    }
  }
  // Sound laws, the split normal of any triple among them.
  const FamilySpec sound[] = {SplitNormal{{3, 2, 5}},
                              Lognormal{3, 6, 12},
                              Lognormal{-12, -10, -8},
                              Triangular{1, 1, 2},
                              TruncatedNormal{0.9, 0.05, 0.03, 0, 1},
                              Fixed{-3}};
  for (const FamilySpec& s : sound) {
    EXPECT_TRUE(FamilyProblems(s).empty()) << FamilyName(s);
  }
}

// ---- Shares

TEST(InputFamilyTest, ShareOutsideAgreesWithTheTriplesBounds) {
  // The split normal's share outside a range is the one the project check
  // reports for the triple.
  const Triple triples[] = {{0.85f, 0.9f, 0.93f}, {-8, -10, -12}, {4, 6, 8}};
  const Range ranges[] = {
      {0.0, 1.0}, {std::nullopt, 0.0}, {0.0, std::nullopt}, {5.0, 7.0}};
  for (const Triple& t : triples) {
    for (const Range& r : ranges) {
      double low = r.low ? *r.low : -kInf, high = r.high ? *r.high : kInf;
      EXPECT_NEAR(InputFamily(SplitNormal{t}).ShareOutside(low, high),
                  ShareOutside(t, r), 1e-12);
    }
  }
  // A truncated law never leaves its bounds; what it keeps of the law is
  // what the normal holds between them.
  InputFamily capfac(TruncatedNormal{0.9, 0.05, 0.05, 0, 1});
  EXPECT_EQ(capfac.ShareOutside(0, 1), 0.0);
  EXPECT_NEAR(capfac.KeptShare(), Phi(2) - Phi(-18), 1e-15);
  EXPECT_EQ(InputFamily(Fixed{1.5}).ShareOutside(0, 1), 1.0);
  EXPECT_EQ(InputFamily(Fixed{1}).ShareOutside(0, 1), 0.0);
}

// ---- Sample quantiles at 10^5 draws of the stream

TEST(InputFamilyTest, SampleQuantilesLieWithinTheirMonteCarloInterval) {
  // For each family and probability p, the count of draws at or below the
  // exact p-quantile (from the reference formulas above) is binomial
  // (n, p). Each count must lie in the central binomial interval of
  // probability 1 - 1e-3 / checks, so that all checks together fail by
  // chance at most once in a thousand runs for a random seed; the seed
  // here is fixed.
  const size_t n = 100000;
  std::vector<float> z = StreamDeviates(-2024, n);
  const double probabilities[] = {0.01, 0.1, 0.25, 0.5, 0.75, 0.9, 0.99};
  std::vector<ScoreCase> cases = ScoreCases();
  cases.pop_back();  // the fixed value has no spread to check
  const double checks =
      static_cast<double>(cases.size()) * std::size(probabilities);
  const double alpha = 1e-3 / checks;
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputFamily family(c.spec);
    std::vector<float> draws(n);
    for (size_t i = 0; i < n; ++i) draws[i] = family.Draw(z[i]);
    for (double p : probabilities) {
      // The exact quantile from the reference, by bisection on its score.
      const double quantile = c.reference(Bisect(Phi, p, -10, 10));
      const auto at_or_below = std::count_if(
          draws.begin(), draws.end(), [&](float d) { return d <= quantile; });
      boost::math::binomial_distribution<double> count(n, p);
      const double lo = boost::math::quantile(count, alpha / 2);
      const double hi =
          boost::math::quantile(boost::math::complement(count, alpha / 2));
      EXPECT_GE(at_or_below, lo) << "p=" << p;
      EXPECT_LE(at_or_below, hi) << "p=" << p;
    }
  }
}

}  // namespace
}  // namespace kestrune
