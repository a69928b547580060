#pragma once
// The placeholder scene of `deephaul play`, built in code until the game's own scene files load:
// a sea with shores and rocks, drifting fish, a boat steered by the joystick, the fishing radius and
// lines to the nearest fish, spray particles, and a sample screen (a cargo bar, a button that counts
// its clicks, colour-tagged text, a scrolling list, a toggle and an input field).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/world_renderer.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"

namespace dh::app {

class DemoScene {
 public:
  explicit DemoScene(glm::vec2 screenSize);

  void update(float dt, glm::vec2 steering);
  void fill(render::WorldFrame& frame);
  [[nodiscard]] ui::Camera camera(glm::vec2 viewport) const;

  ui::Canvas canvas;
  int clicks = 0;
  glm::vec3 boatPosition{0.0f, 0.0f, 0.0f};
  float boatYaw = 0.0f;
  float boatSpeed = 0.0f;  // units per second, for the engine sound

  // The button and the counter text (tests look at them).
  ui::Widget* counterButton = nullptr;
  ui::Text* counterText = nullptr;
  ui::Slider* cargoBar = nullptr;

 private:
  void buildScreen();

  struct Fish {
    glm::vec3 position;
    float yaw;
    float speed;
    float turn;
    render::Rgba color;
  };
  struct Obstacle {
    std::vector<glm::vec2> outline;
    std::vector<int> triangles;
    render::Rgba color;
    render::Rgba rim;
  };
  Random random_{7};
  std::vector<Fish> fish_;
  std::vector<Obstacle> obstacles_;
  std::unique_ptr<render::ParticleEmitter> spray_;
  std::unique_ptr<render::ParticleEmitter> splash_;
  float time_ = 0.0f;
  float splashTimer_ = 0.0f;
};

}  // namespace dh::app
