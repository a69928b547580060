// Particles of many sizes in one draw: each new size makes and stores a picture from the particle
// sprite, and storing pictures moves the renderer's textures; the sprite's pixels must be found
// again each time (the address sanitizer reports a stale one).
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite_library.hpp"
#include "engine/render/world_renderer.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/ui/camera.hpp"

bool haveDisplay();

namespace dh::render {
namespace {

TEST(Particles, ManyNewSizesInOneDrawAreAllDrawn) {
  if (!haveDisplay()) GTEST_SKIP() << "no display and no xvfb-run";
  platform::WindowOptions options;
  options.hidden = true;
  platform::Window window(options);
  RendererOptions ro;
  ro.vsync = false;
  ro.driver = "software";
  Renderer renderer(window, ro);
  SpriteLibrary sprites(renderer, std::filesystem::temp_directory_path());
  Image dot(16, 16, {255, 255, 255, 255});
  sprites.add("dot", dot);
  WorldRenderer world(renderer, sprites);

  std::vector<Particle> particles;
  for (int i = 0; i < 200; ++i) {
    Particle p;
    p.position = {0.0f, 0.0f, 0.0f};
    p.size = 0.05f * static_cast<float>(i + 1);  // a new pixel size (and so a new picture) each
    p.lifetime = 10.0f;
    particles.push_back(p);
  }
  WorldFrame frame;
  frame.particles.push_back({particles, sprites.get("dot")});
  ui::Camera camera;
  camera.fieldOfView = 50.0f;
  camera.position = {0.0f, 30.0f, -26.0f};
  camera.rotation = glm::quatLookAtLH(glm::normalize(-camera.position), glm::vec3(0, 1, 0));
  camera.viewportSize = glm::vec2(renderer.size());
  renderer.beginFrame({0, 0, 0, 255});
  world.draw(camera, frame, 0.0f);
  renderer.present();
  EXPECT_GT(renderer.stats().cacheMade, 100u) << "a picture per new size";
}

}  // namespace
}  // namespace dh::render
