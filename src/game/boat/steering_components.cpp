#include "game/boat/steering_components.hpp"

#include "ecs/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/transform.hpp"
#include "game/framework/play_hold.hpp"

namespace dh::game {

// A held play (a dialog waiting for the player's answer) steers nothing.
float VariableJoystick::Horizontal() const {
  return joystickEnabled && !PlayHold::held() ? input::current().axes.x : 0.0f;
}
float VariableJoystick::Vertical() const {
  return joystickEnabled && !PlayHold::held() ? input::current().axes.y : 0.0f;
}

Transform* MainCamera::Get(ecs::World& world) {
  // Cached per world: tests and restarts make new worlds.
  static ecs::World* cachedWorld = nullptr;
  static ecs::Entity cached;
  if (cachedWorld != &world || !world.isAlive(cached) || !world.has<CameraComponent>(cached)) {
    cachedWorld = &world;
    cached = world.filter().with<CameraComponent, MainCameraMarker>().build().first();
    if (!cached) return nullptr;
  }
  return world.get<CameraComponent>(cached).camera;
}

}  // namespace dh::game
