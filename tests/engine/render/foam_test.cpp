// The foam round rocks and isles runs out and fades in a few steps a period: between two steps it
// stands still (a window with nothing else moving then shows the same frame, which costs nothing),
// each shore keeps its own beat, and authored values out of range still give a foam in range.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <set>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/world_renderer.hpp"
#include "engine/ui/camera.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

TEST(FoamPhase, StepsThroughItsPositionsOncePerPeriodAndStandsStillBetween) {
  struct Case {
    float period;
    int steps;
  };
  for (const Case c : {Case{4.0f, 8}, Case{3.2f, 8}, Case{1.0f, 3}, Case{6.0f, 1}}) {
    SCOPED_TRACE(c.steps);
    const VisualDraw::Foam foam{c.period, 2.0f, c.steps};
    const glm::vec3 at{-46.0f, 0.0f, 70.0f};
    std::set<float> seen;
    int changes = 0;
    float last = foamPhase(foam, at, 100.0f);
    // One period at 120 frames a second.
    const int frames = static_cast<int>(c.period * 120.0f);
    for (int i = 1; i <= frames; ++i) {
      const float p = foamPhase(foam, at, 100.0f + static_cast<float>(i) / 120.0f);
      ASSERT_GE(p, 0.0f);
      ASSERT_LT(p, 1.0f);
      const float k = p * static_cast<float>(c.steps);
      ASSERT_NEAR(k, std::round(k), 1e-3f) << "a step's position, not between steps";
      seen.insert(p);
      if (p != last) ++changes;
      last = p;
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.steps) << "every position once a period";
    EXPECT_LE(changes, c.steps) << "the foam moves only at its steps";
    EXPECT_GE(changes, c.steps - 1);
  }
}

TEST(FoamPhase, TheSecondBandIsHalfAPeriodOnAndShoresKeepTheirOwnBeat) {
  const VisualDraw::Foam foam{4.0f, 8, 8};
  const glm::vec3 at{52.0f, 0.0f, 96.0f};
  for (float t : {0.0f, 1.3f, 7.9f, 1000.0f}) {
    const float a = foamPhase(foam, at, t), b = foamPhase(foam, at, t, 0.5f);
    EXPECT_NEAR(std::fmod(b - a + 1.0f, 1.0f), 0.5f, 1e-3f) << t;
  }
  std::set<float> phases;
  for (const glm::vec3 rock : {glm::vec3{-46, 0, 70}, glm::vec3{52, 0, 96}, glm::vec3{-70, 0, -30},
                               glm::vec3{80, 0, 10}, glm::vec3{-46, 0, 62}, glm::vec3{46, 0, 62}})
    phases.insert(foamPhase(foam, rock, 10.0f));
  EXPECT_GE(phases.size(), 3u) << "the shores do not all pulse together";
}

TEST(FoamPhase, AuthoredValuesOutOfRangeStillGiveAPhaseInRange) {
  for (const VisualDraw::Foam foam : {VisualDraw::Foam{0.0f, 1.0f, 0}, VisualDraw::Foam{-3.0f, 1.0f, -5},
                                      VisualDraw::Foam{4.0f, 1.0f, 100000}}) {
    for (float t : {0.0f, 0.05f, 3.7f, 1e6f}) {
      const float p = foamPhase(foam, {3.0f, 0.0f, -8.0f}, t);
      EXPECT_TRUE(std::isfinite(p));
      EXPECT_GE(p, 0.0f);
      EXPECT_LT(p, 1.0f);
    }
  }
}

// A rock's surf ring and an isle's shore, each drawn with and without foam at the same moment: the
// foam shows just outside the line, and only there.
TEST(FoamOnTheSea, ShowsOutsideTheShoreWithinItsReachAndNowhereElse) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  platform::WindowOptions options;
  options.hidden = true;
  options.width = 320;
  options.height = 240;
  platform::Window window(options);
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  ro.partialRedraw = false;
  Renderer renderer(window, ro);
  SpriteLibrary sprites(renderer, std::filesystem::temp_directory_path());
  WorldRenderer world(renderer, sprites);
  ui::Camera camera;
  camera.fieldOfView = 50.0f;
  camera.position = {0.0f, 40.0f, -0.01f};  // straight down: rings stay round on screen
  camera.rotation = glm::quatLookAtLH(glm::normalize(-camera.position), glm::vec3(0, 0, 1));
  camera.viewportSize = {320.0f, 240.0f};
  const glm::vec2 octagon[] = {{3, 0}, {2.1f, 2.1f}, {0, 3}, {-2.1f, 2.1f}, {-3, 0}, {-2.1f, -2.1f}, {0, -3}, {2.1f, -2.1f}};
  const int fan[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7};
  struct Case {
    const char* what;
    Shape shape;
  };
  for (const Case c : {Case{"a rock's ring", Shape::Ring}, Case{"an isle's shore", Shape::Polygon}}) {
    SCOPED_TRACE(c.what);
    VisualDraw shore;
    shore.shape = c.shape;
    shore.position = {0.0f, 0.0f, 0.0f};
    shore.size = {6.0f, 6.0f};
    shore.color = {240, 250, 255, 120};
    shore.outline = octagon;
    shore.triangles = fan;
    shore.foam = {4.0f, 3.0f, 8};
    auto shot = [&](Rgba foam, float time) {
      WorldFrame frame;
      shore.foamColor = foam;
      frame.visuals.push_back(shore);
      renderer.beginFrame({0, 0, 0, 255});
      world.draw(camera, frame, time);
      renderer.present();
      return renderer.readPixels();
    };
    (void)shot({0, 0, 0, 0}, 0.0f);  // the renderer projects through the camera it drew with last
    glm::vec2 centre;
    float depth;
    ASSERT_TRUE(world.project(shore.position, centre, depth));
    const float ppu = world.pixelsPerUnit(depth);
    int outside = 0;
    for (const float time : {0.0f, 1.1f, 2.6f}) {
      const Image plain = shot({0, 0, 0, 0}, time);
      const Image foamy = shot({255, 60, 60, 255}, time);
      for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
          const Rgba a = plain.at(x, y), b = foamy.at(x, y);
          if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
          const float r = glm::distance(glm::vec2(x, y) + 0.5f, centre) / ppu;
          EXPECT_GT(r, 2.2f) << "foam inside the shore at " << x << "," << y;
          EXPECT_LT(r, 3.0f + 3.0f + 1.0f) << "foam beyond its reach at " << x << "," << y;
          if (r > 3.2f) ++outside;
        }
      if (HasFailure()) return;
    }
    EXPECT_GT(outside, 20) << "no foam off the shore";
  }
}

}  // namespace
}  // namespace dh::render
