#pragma once
// The boat's companions in the scene: the joystick, the start position, the cameras, the canvases
// that still need their camera, the camera point and the leave-base timer.
#include <memory>

#include "ecs/entity.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh {
class SceneObject;
class Transform;
namespace ecs {
class World;
}
}  // namespace dh

namespace dh::game {

// The on-screen joystick as the boat reads it: the player's stick, keys or gamepad, whichever the
// input layer reports this frame. Disabled, it reads zero.
class VariableJoystick : public BehaviourOf<VariableJoystick> {
 public:
  bool joystickEnabled = true;
  [[nodiscard]] float Horizontal() const;
  [[nodiscard]] float Vertical() const;
};

struct JoystickComponent {
  VariableJoystick* variableJoystick = nullptr;  // the provider's own when empty
  SceneObject* joystickGo = nullptr;
};
struct LockInputMarker {};  // steering is blocked while the joystick entity carries it

struct StartPosComponent {
  Transform* transform = nullptr;  // the provider's own when empty
};

// The camera's transform: the window draws the world from the main camera object's pose.
struct CameraComponent {
  Transform* camera = nullptr;  // the provider's own when empty
};
struct MainCameraMarker {};

struct CanvasComponent {
  SceneObject* canvas = nullptr;  // the provider's own object when empty
};
struct SetCameraMarker {};

// A constraint of the camera point: only whether it is on is read.
struct Constraint {
  bool enabled = true;
};

struct CameraPointComponent {
  Transform* transform = nullptr;  // the provider's own when empty
  Constraint positionConstraint;
  Constraint lookAtConstraint;
};

struct LeaveBaseComponent {
  float time = 0.0f;
  float timer = 0.0f;
};

// The main camera of the world: the first entity with a camera and the main-camera marker, looked
// up once and kept while it lives.
struct MainCamera {
  [[nodiscard]] static Transform* Get(ecs::World& world);
};

}  // namespace dh::game
