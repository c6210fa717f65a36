#include "sampling/draws.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace kestrune {
namespace {

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

TEST(DrawsTest, DeviateThroughATriple) {
  struct Case {
    float z;
    Triple p;
    float expected;
  };
  const Case cases[] = {
      // The mean, and one spread either side, land exactly on the triple.
      {0.0f, {1.0f, 2.0f, 4.0f}, 2.0f},
      {-1.0f, {1.0f, 2.0f, 4.0f}, 1.0f},
      {1.0f, {1.0f, 2.0f, 4.0f}, 4.0f},
      // Skewed: the lower spread is 1, the upper 2.
      {-1.5f, {1.0f, 2.0f, 4.0f}, 0.5f},
      {1.5f, {1.0f, 2.0f, 4.0f}, 5.0f},
      // Written the other way round: the spreads keep their signs.
      {1.0f, {3.0f, 2.0f, 1.0f}, 1.0f},
      {-1.0f, {3.0f, 2.0f, 1.0f}, 3.0f},
      {2.0f, {3.0f, 2.0f, 1.0f}, 0.0f},
      // All three equal: the same value whatever the deviate.
      {-3.7f, {2.5f, 2.5f, 2.5f}, 2.5f},
      {0.3f, {2.5f, 2.5f, 2.5f}, 2.5f},
      // One rounding at the end: single arithmetic would miss the outer
      // value of each of these triples by an ulp.
      {-1.0f, {12.1f, 47.3f, 95.9f}, 12.1f},
      {-1.0f, {0.1f, 0.7f, 3.3f}, 0.1f},
      {-1.0f, {-0.35f, 0.2f, 0.9f}, -0.35f},
      {-1.0f, {1.1f, 100.3f, 1000.7f}, 1.1f},
      {0x1.0d5a5cp-4f, {12.1f, 47.3f, 95.9f}, 0x1.93f7aep+5f},
      {-0x1.0d5a5cp-4f, {12.1f, 47.3f, 95.9f}, 0x1.67e1cap+5f},
      {-1.5f, {12.1f, 47.3f, 95.9f}, -0x1.5ffffcp+2f},
      // Not clipped: a negative duration or cost can come out.
      {-4.0f, {0.5f, 1.0f, 3.0f}, -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "z=" << c.z << " p=(" << c.p[0] << ", "
                                    << c.p[1] << ", " << c.p[2] << ")");
    EXPECT_EQ(Bits(gauss(c.z, c.p)), Bits(c.expected));
    EXPECT_EQ(Bits(interp(c.z, c.p)), Bits(c.expected));
  }
}

TEST(DrawsTest, GaussAndInterpAgreeForEveryFiniteDeviate) {
  const Triple triples[] = {{12.1f, 47.3f, 95.9f},
                            {-310.0f, -250.0f, -170.5f},
                            {0.08f, 0.1f, 0.15f},
                            {3.0f, 2.0f, 1.0f}};
  for (const Triple& p : triples) {
    for (int k = -4000; k <= 4000; ++k) {
      float z = static_cast<float>(k) * 0.00123f;
      ASSERT_EQ(Bits(gauss(z, p)), Bits(interp(z, p))) << z;
    }
    EXPECT_EQ(Bits(gauss(-0.0f, p)), Bits(p[1]));
    EXPECT_EQ(Bits(interp(-0.0f, p)), Bits(p[1]));
  }
}

}  // namespace
}  // namespace kestrune
