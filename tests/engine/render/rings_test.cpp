// A ring lying on the sea shows its line on the circle and its faint inside (when it has one)
// whether it is a cached picture (small on the screen) or a band of triangles (large), and a large
// ring changing size makes no new picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/world_renderer.hpp"
#include "engine/ui/camera.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

struct Rings : testing::Test {
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
    platform::WindowOptions options;
    options.hidden = true;
    window = std::make_unique<platform::Window>(options);
    RendererOptions ro;
    ro.vsync = false;
    ro.driver = "software";
    renderer = std::make_unique<Renderer>(*window, ro);
    sprites = std::make_unique<SpriteLibrary>(*renderer, std::filesystem::temp_directory_path());
    world = std::make_unique<WorldRenderer>(*renderer, *sprites);
    // A black sea without glints, so that every coloured pixel is the ring's.
    world->sea.deep = world->sea.shallow = {0, 0, 0, 255};
    world->sea.glint = {0, 0, 0, 0};
    camera.fieldOfView = 50.0f;
    camera.position = {0.0f, 40.0f, -0.01f};  // straight down
    camera.rotation = glm::quatLookAtLH(glm::normalize(-camera.position), glm::vec3(0, 0, 1));
    camera.viewportSize = glm::vec2(renderer->size());
  }
  void TearDown() override {
    world.reset();
    sprites.reset();
    renderer.reset();
    window.reset();
  }
  Image draw(const VisualDraw& ring) {
    WorldFrame frame;
    frame.visuals.push_back(ring);
    renderer->beginFrame({0, 0, 0, 255});
    world->draw(camera, frame, 0.0f);
    Image shot = renderer->readPixels();
    renderer->present();
    return shot;
  }
  // The strongest red within a pixel of a point (the line is two or three pixels wide).
  static int redNear(const Image& shot, glm::vec2 p) {
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = static_cast<int>(std::lround(p.x)) + dx, y = static_cast<int>(std::lround(p.y)) + dy;
        if (x >= 0 && y >= 0 && x < shot.width && y < shot.height)
          best = std::max(best, int(shot.at(x, y).r));
      }
    return best;
  }
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<SpriteLibrary> sprites;
  std::unique_ptr<WorldRenderer> world;
  ui::Camera camera;
};

TEST_F(Rings, TheLineLiesOnTheCircleAndTheInsideIsFilledOnlyWhenAsked) {
  struct Case {
    float diameter;  // world units: 8 is a picture, 24 and 50 (its top and bottom off the screen) bands
    Rgba fill;
  };
  const Case cases[] = {{8.0f, {0, 0, 0, 0}},     {8.0f, {255, 0, 0, 90}}, {24.0f, {0, 0, 0, 0}},
                        {24.0f, {255, 0, 0, 90}}, {50.0f, {0, 0, 0, 0}},   {50.0f, {255, 0, 0, 90}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "diameter " << c.diameter << " fill " << int(c.fill.a));
    VisualDraw ring;
    ring.shape = Shape::Ring;
    ring.size = {c.diameter, c.diameter};
    ring.color = {255, 0, 0, 255};
    ring.fill = c.fill;
    ring.ringWidth = 0.15f;
    ring.shadow = false;
    const Image shot = draw(ring);
    const float radius = c.diameter * 0.5f;
    int onScreen = 0;
    for (int i = 0; i < 48; ++i) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 48.0f;
      const glm::vec3 dir{std::cos(a), 0.0f, std::sin(a)};
      glm::vec2 on, in, out;
      float depth;
      ASSERT_TRUE(world->project(dir * radius, on, depth));
      ASSERT_TRUE(world->project(dir * (radius * 0.8f), in, depth));
      ASSERT_TRUE(world->project(dir * (radius * 1.2f), out, depth));
      if (on.x < 2 || on.y < 2 || on.x > float(shot.width - 3) || on.y > float(shot.height - 3)) continue;
      ++onScreen;
      SCOPED_TRACE(testing::Message() << "angle " << i << " at " << on.x << "," << on.y);
      EXPECT_GT(redNear(shot, on), 200) << "the line";
      const int outside = shot.at(static_cast<int>(out.x), static_cast<int>(out.y)).r;
      EXPECT_LT(outside, 10) << "beyond the line";
      if (in.x >= 0 && in.y >= 0 && in.x < float(shot.width) && in.y < float(shot.height)) {
        const int inside = shot.at(static_cast<int>(in.x), static_cast<int>(in.y)).r;
        if (c.fill.a > 0)
          EXPECT_NEAR(inside, 90, 12) << "the faint inside";
        else
          EXPECT_LT(inside, 10) << "no inside";
      }
    }
    EXPECT_GT(onScreen, 10);
  }
}

TEST_F(Rings, ALargeRingGrowingMakesNoPictureAndASmallOneIsCached) {
  VisualDraw ring;
  ring.shape = Shape::Ring;
  ring.color = {255, 0, 0, 255};
  ring.shadow = false;
  ring.size = {30.0f, 30.0f};
  (void)draw(ring);  // the sea's strips are made
  for (int step = 1; step <= 4; ++step) {
    ring.size = glm::vec2(30.0f + static_cast<float>(step));
    (void)draw(ring);
    EXPECT_EQ(renderer->stats().cacheMade, 0u) << "a large ring at diameter " << ring.size.x;
  }
  ring.size = {6.0f, 6.0f};
  (void)draw(ring);
  EXPECT_EQ(renderer->stats().cacheMade, 1u) << "a small ring is one picture";
  (void)draw(ring);
  EXPECT_EQ(renderer->stats().cacheMade, 0u) << "and then reused";
}

}  // namespace
}  // namespace dh::render
