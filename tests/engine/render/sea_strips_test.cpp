// While the camera climbs the sea makes a few of its strips a frame, the others drawing their last
// picture, so the sea is never left with a gap; once the camera stops every strip catches up and
// the frame is the one a new window draws at that camera.
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/world_renderer.hpp"
#include "engine/ui/camera.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

constexpr Rgba clear{255, 0, 255, 255};  // no sea pixel has this colour

struct View {
  explicit View() {
    platform::WindowOptions options;
    options.hidden = true;
    window = std::make_unique<platform::Window>(options);
    RendererOptions ro;
    ro.vsync = false;
    ro.driver = "software";
    renderer = std::make_unique<Renderer>(*window, ro);
    sprites = std::make_unique<SpriteLibrary>(*renderer, std::filesystem::temp_directory_path());
    world = std::make_unique<WorldRenderer>(*renderer, *sprites);
  }
  Image draw(float height) {
    ui::Camera camera;
    camera.fieldOfView = 40.0f;
    camera.position = {0.0f, height, -0.6f * height};  // looking down and ahead, as the game's camera
    camera.rotation =
        glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, -height, 0.6f * height)), glm::vec3(0, 1, 0));
    camera.viewportSize = glm::vec2(renderer->size());
    renderer->beginFrame(clear);
    world->draw(camera, WorldFrame{}, 1.5f);
    Image shot = renderer->readPixels();
    renderer->present();
    return shot;
  }
  std::unique_ptr<platform::Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<SpriteLibrary> sprites;
  std::unique_ptr<WorldRenderer> world;
};

int clearPixels(const Image& shot) {
  int n = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const Rgba p = shot.at(x, y);
      n += p.r == clear.r && p.g == clear.g && p.b == clear.b;
    }
  return n;
}

TEST(SeaStrips, AClimbingCameraMakesAFewStripsAFrameAndTheSeaCatchesUpWhenItStops) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  View view;
  (void)view.draw(30.0f);
  EXPECT_GE(view.renderer->stats().cacheMade, 20u) << "the first frame makes the whole sea";
  float height = 30.0f;
  for (int step = 0; step < 8; ++step) {
    height += 1.5f;
    const Image shot = view.draw(height);
    SCOPED_TRACE(testing::Message() << "height " << height);
    EXPECT_GT(view.renderer->stats().cacheMade, 0u) << "some strips follow the camera at once";
    EXPECT_LE(view.renderer->stats().cacheMade, 4u);
    EXPECT_EQ(clearPixels(shot), 0) << "every strip drew a picture";
  }
  Image settled;
  std::size_t made = 1;
  for (int frame = 0; frame < 12 && made > 0; ++frame) {
    settled = view.draw(height);
    made = view.renderer->stats().cacheMade;
  }
  EXPECT_EQ(made, 0u) << "every strip is at the camera's scale again";
  View fresh;
  const Image expected = fresh.draw(height);
  ASSERT_EQ(settled.width, expected.width);
  ASSERT_EQ(settled.height, expected.height);
  int differing = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const Rgba p = settled.at(x, y), q = expected.at(x, y);
      differing += p.r != q.r || p.g != q.g || p.b != q.b;
    }
  EXPECT_EQ(differing, 0) << "the settled sea is the one a new window draws";
}

}  // namespace
}  // namespace dh::render
