/*
 * Converts between world space and screen pixels for a perspective camera, one function in each
 * direction. Both use the tangent of half the vertical field of view and the viewport's aspect, so
 * a change to one projection has to be mirrored in the other.
 */
#include "engine/ui/camera.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace dh::ui {

ScreenPoint worldToScreenPoint(const Camera& camera, glm::vec3 world) {
  const glm::vec3 v = glm::inverse(camera.rotation) * (world - camera.position);
  const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  const float aspect = camera.viewportSize.y > 0.0f ? camera.viewportSize.x / camera.viewportSize.y : 1.0f;
  // A point on the camera's plane has no projection; keep it finite.
  const float z = std::abs(v.z) > 1e-6f ? v.z : (v.z < 0.0f ? -1e-6f : 1e-6f);
  const glm::vec2 ndc{v.x / (z * tanHalf * aspect), v.y / (z * tanHalf)};
  // Depth is the raw v.z, not the clamped z, so a point exactly on the camera's plane still fails
  // inFront().
  return ScreenPoint{(ndc + 1.0f) * 0.5f * camera.viewportSize, v.z};
}

Ray screenPointToRay(const Camera& camera, glm::vec2 screenPoint) {
  const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  const float aspect = camera.viewportSize.y > 0.0f ? camera.viewportSize.x / camera.viewportSize.y : 1.0f;
  const glm::vec2 ndc = screenPoint / camera.viewportSize * 2.0f - 1.0f;
  const glm::vec3 local{ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f};  // z = 1: scale to near below
  const glm::vec3 direction = glm::normalize(camera.rotation * local);
  // Scales the unnormalized local, whose z is 1, so the origin lands on the near plane even
  // off-axis.
  return Ray{camera.position + camera.rotation * (local * camera.nearClipPlane), direction};
}

}  // namespace dh::ui
