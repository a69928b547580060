/*
 * Checks that the random source repeats itself for a given seed and that its ranges keep to their
 * bounds. Each test makes its own generators with fixed seeds, so the draws do not depend on test
 * order.
 */
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace dh {
namespace {

// Takes the generator by reference, so the caller's own sequence moves on by `n`.
std::vector<std::uint32_t> draws(Random& r, int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.nextU32());
  return out;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  Random a(42);
  Random b(42);
  EXPECT_EQ(draws(a, 200), draws(b, 200));
  Random c(43);
  Random d(42);
  EXPECT_NE(draws(c, 200), draws(d, 200));
  // Reseeding starts the sequence over.
  Random e(42);
  (void)draws(e, 17);
  // The 17 draws before this must leave no trace.
  e.reseed(42);
  Random f(42);
  EXPECT_EQ(draws(e, 50), draws(f, 50));
}

TEST(Random, WholeRangeExcludesItsMaximum) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    const int v = r.range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  // With 5000 draws over seven values, a missing one points to a bound that is off by one.
  EXPECT_EQ(seen.size(), 7u) << "every value of [-3, 4) should come up";
  for (int i = 0; i < 1000; ++i) {
    // This span exceeds INT_MAX, so computing it as an int would overflow.
    const int v = r.range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

// A maximum at or below the minimum is allowed and yields the minimum.
TEST(Random, AnEmptyWholeRangeGivesItsMinimum) {
  Random r(7);
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 3), 5);
  EXPECT_EQ(r.range(5, 6), 5);
}

TEST(Random, FloatRangeIncludesBothEndsInEitherOrder) {
  Random r(99);
  float lowest = 10.0f;
  float highest = -10.0f;
  for (int i = 0; i < 5000; ++i) {
    const float v = r.range(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    const float reversed = r.range(3.0f, -2.0f);
    ASSERT_GE(reversed, -2.0f);
    ASSERT_LE(reversed, 3.0f);
    const float unit = r.value();
    ASSERT_GE(unit, 0.0f);
    ASSERT_LE(unit, 1.0f);
  }
  EXPECT_LT(lowest, -1.9f);
  EXPECT_GT(highest, 2.9f);
  EXPECT_EQ(r.range(1.5f, 1.5f), 1.5f);
}

// The mean of x near 0 shows the points do not lean to one side.
TEST(Random, PointsInsideTheUnitCircle) {
  Random r(3);
  double sumX = 0;
  for (int i = 0; i < 5000; ++i) {
    const glm::vec2 p = r.insideUnitCircle();
    ASSERT_LE(std::hypot(p.x, p.y), 1.0f + 1e-6f);
    sumX += p.x;
  }
  EXPECT_NEAR(sumX / 5000, 0.0, 0.05);
}

}  // namespace
}  // namespace dh
