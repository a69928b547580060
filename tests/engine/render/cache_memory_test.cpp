// The renderer's caches hold pictures within their byte budgets however many new ones the frames
// ask for (a camera that keeps moving, a text that changes every frame), and keep what is drawn
// every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

struct CacheMemory : testing::Test {
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
    platform::WindowOptions options;
    options.hidden = true;
    window = std::make_unique<platform::Window>(options);
  }
  void TearDown() override { window.reset(); }
  std::unique_ptr<platform::Window> window;
};

TEST_F(CacheMemory, DerivedPicturesStayWithinTheirBytesAndTheOnesInUseStay) {
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  ro.cacheBytes = 1u << 20;  // 1 MB: six of the 160 kB pictures below
  Renderer renderer(*window, ro);
  const std::size_t picture = 200 * 200 * 4;
  std::size_t most = 0;
  for (int frame = 0; frame < 100; ++frame) {
    renderer.beginFrame({0, 0, 0, 255});
    // One picture every frame needs, and two new ones (as a moving camera's sea strips).
    const TextureId kept = renderer.cached(keyOf({99, 1}), [] { return Image(200, 200, {255, 0, 0, 255}); });
    renderer.drawTextureAt(kept, {0.0f, 0.0f});
    for (int k = 0; k < 2; ++k) {
      const auto key = static_cast<std::uint64_t>(frame * 2 + k);
      renderer.drawTextureAt(renderer.cached(keyOf({99, 2, key}), [] { return Image(200, 200, {0, 0, 255, 255}); }),
                             {200.0f, 0.0f});
    }
    renderer.present();
    most = std::max(most, renderer.stats().cachedBytes);
    if (frame > 0) {
      EXPECT_EQ(renderer.stats().cacheMade, 2u) << "the picture of every frame is made once";
    }
  }
  // Between frames the cache trims to its budget, keeping the last frame's pictures; a frame adds
  // what it makes.
  EXPECT_LE(most, ro.cacheBytes + 3 * picture);
  EXPECT_GE(renderer.stats().cachedBytes, 3 * picture);
}

TEST_F(CacheMemory, TextPicturesStayWithinTheirBytes) {
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  ro.textCacheBytes = 256u << 10;
  Renderer renderer(*window, ro);
  std::size_t most = 0;
  std::size_t rasterised = 0;
  for (int frame = 0; frame < 300; ++frame) {
    renderer.beginFrame({0, 0, 0, 255});
    // A clock that changes every frame, in three sizes, and a label that does not.
    for (float size : {20.0f, 40.0f, 80.0f})
      renderer.drawText("00:00:" + std::to_string(frame), {size}, {10.0f, 10.0f}, {255, 255, 255, 255});
    renderer.drawText("Fuel", {30.0f}, {10.0f, 200.0f}, {255, 255, 255, 255});
    renderer.present();
    most = std::max(most, renderer.stats().textBytes);
    rasterised += renderer.stats().textRasterised;
  }
  EXPECT_EQ(rasterised, 300u * 3 + 1) << "the steady label is rasterised once, kept through the churn";
  EXPECT_LE(most, ro.textCacheBytes + (std::size_t{100} << 10)) << "at most a frame's texts over the budget";
  EXPECT_GT(most, ro.textCacheBytes / 2) << "the budget is used, not a count of a few texts";
}

}  // namespace
}  // namespace dh::render
