#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"

namespace dh::render {
namespace {

TEST(Pictures, ShrinkingAveragesCoverageWithoutDarkFringes) {
  // Half opaque red, half transparent black: a naive average would give dark red.
  Image img(2, 2);
  img.set(0, 0, {255, 0, 0, 255});
  img.set(0, 1, {255, 0, 0, 255});
  const Image one = resample(img, 1, 1);
  ASSERT_EQ(one.width, 1);
  const Rgba c = one.at(0, 0);
  EXPECT_NEAR(c.r, 255, 2);
  EXPECT_NEAR(c.a, 128, 8);
  // Growing keeps the size asked for and the colour of a uniform picture.
  const Image grown = resample(Image(3, 3, {10, 200, 30, 255}), 7, 5);
  ASSERT_EQ(grown.width, 7);
  ASSERT_EQ(grown.height, 5);
  EXPECT_EQ(grown.at(6, 4), (Rgba{10, 200, 30, 255}));
}

TEST(Pictures, TintMultipliesColourAndOpacity) {
  Image img(1, 1, {255, 128, 0, 200});
  tint(img, {128, 255, 255, 128});
  const Rgba c = img.at(0, 0);
  EXPECT_EQ(c.r, 128);
  EXPECT_EQ(c.g, 128);
  EXPECT_EQ(c.b, 0);
  EXPECT_EQ(c.a, 100);
}

TEST(Pictures, CacheKeysDependOnEveryPartAndItsPlace) {
  EXPECT_EQ(keyOf({1, 2, 3}), keyOf({1, 2, 3}));
  EXPECT_NE(keyOf({1, 2, 3}), keyOf({1, 3, 2}));
  EXPECT_NE(keyOf({1, 2}), keyOf({1, 2, 0}));
}

}  // namespace
}  // namespace dh::render
