#include "project/draw_bounds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrune {
namespace {

// Standard normal tail areas, from tables: P(z < -1), P(z < -2), P(z < -4).
constexpr double kTail1 = 0.15865525393145707;
constexpr double kTail2 = 0.022750131948179209;
constexpr double kTail4 = 3.1671241833119863e-05;

TEST(DrawBoundsTest, ShareBelowFollowsTheSideOfTheMean) {
  struct Case {
    Triple t;
    double bound;
    double share;
  } cases[] = {
      {{18, 24, 30}, 0, kTail4},       // 4 lower spreads below the mean
      {{18, 24, 30}, 24, 0.5},         // the mean itself
      {{18, 24, 30}, 30, 1 - kTail1},  // one upper spread above
      {{22, 24, 30}, 20, kTail2},      // lopsided: only the lower side
      {{8.5f, 9, 9.5f}, 8, kTail2},
      {{5, 5, 5}, 5, 0},  // no spread: the mean, never below
      {{5, 5, 5}, 6, 1},
      {{30, 24, 18}, 0, kTail4},  // written the other way round
      {{30, 24, 18}, 30, 1 - kTail1},
      {{24, 24, 30}, 24, 0},  // no lower spread: half at the mean
      {{24, 24, 30}, 27, 0.5 + (0.5 - 0.30853753872598688)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t[0]) + " " + std::to_string(c.t[1]) + " " +
                 std::to_string(c.t[2]) + " below " + std::to_string(c.bound));
    EXPECT_NEAR(ShareBelow(c.t, c.bound), c.share, 1e-12);
  }
}

TEST(DrawBoundsTest, ShareOutsideARange) {
  // The example's capacity factor: above 1 two upper spreads out.
  EXPECT_NEAR(ShareOutside({0.85f, 0.9f, 0.95f}, {0.0, 1.0}), kTail2, 1e-6);
  // Both ends count.
  EXPECT_NEAR(ShareOutside({-1, 0, 1}, {-1.0, 1.0}), 2 * kTail1, 1e-12);
  EXPECT_NEAR(ShareOutside({2, 24, 46}, {0.0, std::nullopt}),
              0.5 * std::erfc(24.0 / 22 / std::sqrt(2.0)), 1e-12);
  EXPECT_EQ(ShareOutside({1, 2, 3}, {}), 0.0);
  EXPECT_TRUE(std::isnan(ShareOutside({1, NAN, 3}, {0.0, 1.0})));
}

}  // namespace
}  // namespace kestrune
