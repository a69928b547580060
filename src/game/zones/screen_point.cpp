/*
 * Builds a projection camera from the main camera's transform and lens and the canvas's screen
 * size, projects the point through it, and turns the resulting pixels into canvas units.
 */
#include "game/zones/screen_point.hpp"

#include "engine/render/scene_parts.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "game/boat/steering_components.hpp"

namespace dh::game {

std::optional<glm::vec2> canvasPointOf(ecs::World& world, const ui::Canvas& canvas, glm::vec3 at) {
  Transform* cameraTransform = MainCamera::Get(world);
  if (cameraTransform == nullptr) return std::nullopt;
  ui::Camera camera;
  camera.position = cameraTransform->position();
  camera.rotation = cameraTransform->rotation();
  if (const auto* part = cameraTransform->object().part<render::CameraPart>()) {
    camera.fieldOfView = part->fieldOfView;
    camera.nearClipPlane = part->nearClipPlane;
    camera.farClipPlane = part->farClipPlane;
  }
  camera.viewportSize = canvas.screenSize();
  const ui::ScreenPoint p = ui::worldToScreenPoint(camera, at);
  if (!p.inFront()) return std::nullopt;
  // At a scale factor of 2, pixel 400 becomes unit 200. A factor of zero or less counts as 1,
  // which keeps the division finite.
  const float scale = canvas.scaleFactor() > 0.0f ? canvas.scaleFactor() : 1.0f;
  return p.position / scale;
}

}  // namespace dh::game
