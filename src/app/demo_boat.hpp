#pragma once
// Placeholder behaviour for the content of `deephaul play` and `sim` until the game's own systems
// drive the boat and the screens: the boat follows the joystick (input::current().axes) with the
// camera above and behind it, its engine sound rising with speed, a fishing line to the nearest
// drifting fish in reach; the sample screen's button counts its clicks.
#include <glm/vec3.hpp>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class Transform;
class SceneTypes;
class SoundSource;
class LineRenderer;
namespace ui {
class Button;
class Text;
class Image;
class Slider;
class ScrollRect;
class Widget;
}  // namespace ui
}  // namespace dh

namespace dh::app {

struct DemoBoatComponent {
  Transform* transform = nullptr;  // the boat; its own object when empty
  Transform* camera = nullptr;     // placed at cameraOffset from the boat, looking at it
  glm::vec3 cameraOffset{0.0f, 14.0f, -12.0f};
  float maxSpeed = 8.0f;       // world units per second at full stick
  float bounds = 80.0f;        // the boat stays within this distance of the origin on x and z
  float fishingRadius = 6.0f;  // a line goes to the nearest fish this close
  SoundSource* engine = nullptr;
  LineRenderer* line = nullptr;
  float speed = 0.0f;  // this frame's speed
};

class DemoBoatSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter boats_;
  ecs::Filter fish_;
};

// The sample screen: a button that counts its clicks (the counter text and the panel's colour
// change, the cargo bar empties, a sound plays), a cargo bar that fills slowly, and a scroll list.
class DemoScreen : public BehaviourOf<DemoScreen> {
 public:
  ui::Button* button = nullptr;
  ui::Text* counter = nullptr;
  ui::Image* panel = nullptr;
  ui::Slider* cargo = nullptr;
  ui::ScrollRect* list = nullptr;
  ui::Widget* listContent = nullptr;
  SoundSource* clickSound = nullptr;
  int clicks = 0;

  void start() override;
  void update() override;
};

// Registers DemoBoatProvider, DemoBoatSystem and DemoScreen.
void registerDemoTypes(SceneTypes& types);

}  // namespace dh::app
