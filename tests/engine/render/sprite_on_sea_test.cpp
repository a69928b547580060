// A picture lying on the sea faces the way its visual does: its top is the visual's front, its left
// the visual's left, whether it is copied from a cached picture (small) or drawn as a quad (large).
#include <gtest/gtest.h>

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

// The picture's quarters: red top-left, green top-right, blue bottom-left, yellow bottom-right.
Image quarters() {
  Image img(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool top = y < 16, left = x < 16;
      img.set(x, y, top ? (left ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                        : (left ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255}));
    }
  return img;
}

bool near(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) < 60 && std::abs(a.g - b.g) < 60 && std::abs(a.b - b.b) < 60;
}

TEST(SpriteOnSea, APictureFacesItsVisualsFrontAtEverySize) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  platform::WindowOptions options;
  options.hidden = true;
  platform::Window window(options);
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  Renderer renderer(window, ro);
  SpriteLibrary sprites(renderer, std::filesystem::temp_directory_path());
  sprites.add("quarters", quarters());
  WorldRenderer world(renderer, sprites);
  ui::Camera camera;
  camera.fieldOfView = 50.0f;
  camera.position = {0.0f, 40.0f, -0.01f};  // straight down, +z up the screen, +x to the right
  camera.rotation = glm::quatLookAtLH(glm::normalize(-camera.position), glm::vec3(0, 0, 1));
  camera.viewportSize = glm::vec2(renderer.size());

  struct Case {
    float size;  // world units: 4 is copied from a cached picture, 30 drawn as a quad
    float yaw;
    Rgba upLeft;  // the quarter seen up and to the left of the middle
  };
  const float half = std::numbers::pi_v<float>;
  const Case cases[] = {
      {4.0f, 0.0f, {255, 0, 0, 255}},   {30.0f, 0.0f, {255, 0, 0, 255}},
      // Turned half round: the picture's bottom-right comes up-left.
      {4.0f, half, {255, 255, 0, 255}}, {30.0f, half, {255, 255, 0, 255}},
      // A quarter turn towards +x: the front points right, the picture's left (red, blue) is up.
      {4.0f, half / 2, {0, 0, 255, 255}}, {30.0f, half / 2, {0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " yaw " << c.yaw);
    WorldFrame frame;
    VisualDraw v;
    v.shape = Shape::Sprite;
    v.sprite = sprites.get("quarters");
    v.size = {c.size, c.size};
    v.yaw = c.yaw;
    v.shadow = false;
    frame.visuals.push_back(v);
    renderer.beginFrame({0, 0, 0, 255});
    world.draw(camera, frame, 0.0f);
    const Image shot = renderer.readPixels();
    renderer.present();
    glm::vec2 mid;
    float depth;
    ASSERT_TRUE(world.project(glm::vec3(0.0f), mid, depth));
    const float quarter = c.size * world.pixelsPerUnit(depth) * 0.25f;
    const int x = static_cast<int>(mid.x - quarter), y = static_cast<int>(mid.y - quarter);
    const Rgba seen = shot.average(x - 1, y - 1, 3, 3);
    EXPECT_TRUE(near(seen, c.upLeft)) << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
  }
}

}  // namespace
}  // namespace dh::render
