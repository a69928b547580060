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
  // How far the camera may draw back while the boat sails fast: the hull stays at least
  // `minBoatPixels` long on a window `referenceHeight` pixels high (0: no bound). The bound never
  // brings the camera lower than `lowestHeight` over the point, the height of the resting view.
  float minBoatPixels = 0.0f;
  float referenceHeight = 720.0f;
  float lowestHeight = 100.0f;
};

// The camera's height over the camera point, drawn back no further than keeps a hull of
// `hullLength` world units at `point.minBoatPixels` on screen, the camera standing `back` units
// behind the point with a vertical field of view of `fovDegrees`.
[[nodiscard]] float boundedCameraHeight(float height, float back, float hullLength, float fovDegrees,
                                        const CameraPointComponent& point);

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
