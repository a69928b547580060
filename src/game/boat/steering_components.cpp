#include "game/boat/steering_components.hpp"

#include "ecs/world.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/transform.hpp"

namespace dh::game {

float VariableJoystick::Horizontal() const { return joystickEnabled ? input::current().axes.x : 0.0f; }
float VariableJoystick::Vertical() const { return joystickEnabled ? input::current().axes.y : 0.0f; }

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
