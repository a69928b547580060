// A frame is drawn over the one on the screen: with the software renderer only the rectangles that
// changed are redrawn, and a frame like the one shown draws nothing. The pixels must always be the
// ones a whole redraw gives, whatever moved, appeared, went, changed colour or clip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

struct PartialRedraw : testing::Test {
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
    platform::WindowOptions options;
    options.hidden = true;
    options.width = 320;
    options.height = 200;
    partialWindow = std::make_unique<platform::Window>(options);
    wholeWindow = std::make_unique<platform::Window>(options);
    makeRenderers(RendererOptions{}.textCacheBytes);
  }
  void makeRenderers(std::size_t textCacheBytes) {
    partial.reset();
    whole.reset();
    RendererOptions ro;
    ro.vsync = false;
    ro.driver = "software";
    ro.textCacheBytes = textCacheBytes;
    partial = std::make_unique<Renderer>(*partialWindow, ro);
    ro.partialRedraw = false;
    whole = std::make_unique<Renderer>(*wholeWindow, ro);
  }
  // Both renderers have drawn the same frame: every pixel must agree.
  void expectSamePixels(int step) {
    const Image a = partial->readPixels();
    const Image b = whole->readPixels();
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const Rgba p = a.at(x, y), q = b.at(x, y);
        ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b)
            << "step " << step << " pixel " << x << "," << y << ": " << int(p.r) << "," << int(p.g) << ","
            << int(p.b) << " against " << int(q.r) << "," << int(q.g) << "," << int(q.b);
      }
  }
  void TearDown() override {
    partial.reset();
    whole.reset();
    partialWindow.reset();
    wholeWindow.reset();
  }
  std::unique_ptr<platform::Window> partialWindow, wholeWindow;
  std::unique_ptr<Renderer> partial, whole;
};

// A frame of a little of everything the game draws; `step` moves some of it.
void drawScene(Renderer& r, int step) {
  r.beginFrame({10, 40, 90, 255});
  // Opaque bands as the sea's strips, one of them scrolling its picture.
  for (int i = 0; i < 4; ++i)
    r.fillRectOpaque({0.0f, 20.0f * static_cast<float>(i), 320.0f, 20.0f},
                     {static_cast<std::uint8_t>(20 + i * 30), 80, 140, 255});
  const TextureId stripes = r.cached(keyOf({777, 1}), [] {
    Image img(64, 16, {30, 90, 160, 255});
    for (int x = 0; x < 64; x += 8)
      for (int y = 0; y < 16; ++y) img.set(x, y, {220, 240, 255, 255});
    return img;
  });
  r.drawTexturePart(stripes, {0.0f, 80.0f, 48.0f, 16.0f},
                    {static_cast<float>(step % 16) / 64.0f, 0.0f, 48.0f / 64.0f, 1.0f}, {255, 255, 255, 255});
  // A moving blended box, a still one, and a box that appears every other step.
  r.fillRect({20.0f + static_cast<float>(step) * 3.0f, 100.0f, 30.0f, 20.0f}, {255, 200, 0, 160});
  r.fillRect({200.0f, 30.0f, 40.0f, 40.0f}, {0, 255, 0, 200});
  if (step % 2 == 0) r.fillRect({250.0f, 150.0f, 20.0f, 20.0f}, {255, 0, 0, 255});
  // A circle changing colour, a thin line turning, a thick one.
  r.fillCircle({100.0f, 160.0f}, 15.0f, {static_cast<std::uint8_t>(step * 20 % 256), 0, 255, 255});
  r.drawLine({160.0f, 100.0f}, {160.0f + static_cast<float>(step) * 4.0f, 180.0f}, 1.0f, {255, 255, 255, 255});
  r.drawLine({10.0f, 190.0f}, {300.0f, 185.0f}, 6.0f, {0, 0, 0, 128});
  // Something inside a clip that moves, and text that changes now and then.
  r.pushClip({220.0f + static_cast<float>(step % 3), 90.0f, 60.0f, 40.0f});
  r.fillRect({200.0f, 80.0f, 100.0f, 60.0f}, {255, 255, 255, 90});
  r.popClip();
  r.drawText("Haul " + std::to_string(step / 3), {}, {10.0f, 5.0f}, {255, 255, 255, 255});
}

TEST_F(PartialRedraw, EveryFrameHasThePixelsOfAWholeRedraw) {
  for (int step = 0; step < 24; ++step) {
    // Steps repeat now and then, so that some frames are the one on the screen.
    const int shown = step % 5 == 4 ? step - 1 : step;
    drawScene(*partial, shown);
    partial->present();
    drawScene(*whole, shown);
    whole->present();
    expectSamePixels(step);
    if (HasFatalFailure()) return;
    EXPECT_EQ(whole->stats().redrawnPixels,
              static_cast<std::size_t>(whole->size().x) * static_cast<std::size_t>(whole->size().y));
  }
}

TEST_F(PartialRedraw, TheFrameOnTheScreenDrawsNothingAndASmallChangeLittle) {
  const std::size_t screen =
      static_cast<std::size_t>(partial->size().x) * static_cast<std::size_t>(partial->size().y);
  auto frame = [&](float x) {
    partial->beginFrame({0, 0, 0, 255});
    partial->fillRectOpaque({0.0f, 0.0f, 320.0f, 200.0f}, {20, 60, 120, 255});
    partial->fillRect({x, 50.0f, 10.0f, 10.0f}, {255, 255, 255, 255});
    partial->fillRect({200.0f, 120.0f, 50.0f, 30.0f}, {255, 0, 0, 128});
    partial->present();
  };
  frame(40.0f);
  EXPECT_EQ(partial->stats().redrawnPixels, screen) << "the first frame is drawn whole";
  frame(40.0f);
  EXPECT_EQ(partial->stats().redrawnPixels, 0u) << "the same frame again draws nothing";
  frame(42.0f);
  const std::size_t moved = partial->stats().redrawnPixels;
  EXPECT_GT(moved, 0u);
  EXPECT_LT(moved, 20u * 20u) << "a 10-pixel box moved by 2 redraws about its own place";
  // A window whose pixels were lost is drawn whole even when nothing changed.
  partial->invalidate();
  frame(42.0f);
  EXPECT_EQ(partial->stats().redrawnPixels, screen);
}

// A still row of labels drawn after something that comes and goes (a particle, a fish), as the
// screens are drawn after the world: the labels are not redrawn for being shifted in the frame's
// order, and a text made in this frame redraws its own place, not the window.
TEST_F(PartialRedraw, ACommandThatComesOrGoesRedrawsOnlyItsOwnPlace) {
  const std::size_t screen =
      static_cast<std::size_t>(partial->size().x) * static_cast<std::size_t>(partial->size().y);
  const TextureId dot = partial->cached(keyOf({778, 1}), [] { return Image(8, 8, {250, 220, 40, 255}); });
  auto frame = [&](bool withDot, bool withNewText, bool moveLabel) {
    partial->beginFrame({10, 40, 90, 255});
    partial->fillRectOpaque({0.0f, 0.0f, 320.0f, 200.0f}, {20, 60, 120, 255});
    if (withDot) partial->drawTexture(dot, {150.0f, 20.0f, 8.0f, 8.0f});
    for (int i = 0; i < 8; ++i) {
      const float x = 5.0f + static_cast<float>(i % 4) * 78.0f + (moveLabel && i == 2 ? 3.0f : 0.0f);
      partial->drawText("Label " + std::to_string(i), {}, {x, 60.0f + static_cast<float>(i / 4) * 60.0f},
                        {255, 255, 255, 255});
    }
    if (withNewText) partial->drawText("Catch!", {}, {120.0f, 170.0f}, {255, 255, 255, 255});
    partial->present();
  };
  frame(false, false, false);
  frame(false, false, false);
  ASSERT_EQ(partial->stats().redrawnPixels, 0u);
  const std::size_t smallPlace = 30u * 30u;  // the 8-pixel dot with its margins, merged
  struct Case {
    const char* what;
    bool withDot, withNewText, moveLabel;
    std::size_t atMost;
  };
  const Case cases[] = {
      {"a picture came before the labels", true, false, false, smallPlace},
      {"it went again", false, false, false, smallPlace},
      {"it came back while one label moved", true, false, true, smallPlace + 140u * 40u},
      {"a text made in this frame", true, true, false, screen / 4},
  };
  for (const Case& c : cases) {
    frame(c.withDot, c.withNewText, c.moveLabel);
    EXPECT_GT(partial->stats().redrawnPixels, 0u) << c.what;
    EXPECT_LE(partial->stats().redrawnPixels, c.atMost) << c.what;
  }
}

// With a text cache too small to keep any text beyond the frame, the first text of each frame (a new
// one every time) destroys the last frame's texts, and the next text made may come at the address
// of one of them. Numbers of two digits have one width, so a changed number draws the same
// triangles with another picture at perhaps the same address: the frame on the screen must not be
// taken as having drawn it.
TEST_F(PartialRedraw, ATextureAtTheAddressOfADestroyedOneIsRedrawn) {
  makeRenderers(1);
  const char* numbers[] = {"10", "47", "47", "83", "29", "29", "56", "10", "38", "38", "71", "64"};
  for (int step = 0; step < 12; ++step) {
    for (Renderer* r : {partial.get(), whole.get()}) {
      r->beginFrame({10, 40, 90, 255});
      r->fillRectOpaque({0.0f, 0.0f, 320.0f, 200.0f}, {20, 60, 120, 255});
      r->drawText("x" + std::to_string(step), {}, {200.0f, 120.0f}, {255, 230, 0, 255});
      r->drawText(numbers[step], {}, {40.0f, 40.0f}, {255, 255, 255, 255});
      r->present();
    }
    expectSamePixels(step);
    if (HasFatalFailure()) return;
  }
}
}  // namespace
}  // namespace dh::render
