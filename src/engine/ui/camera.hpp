#pragma once
// The main camera as the UI needs it: projecting world points onto the screen (health bars over
// fish, pop-ups over buildings) and turning a screen point into a picking ray. The world is
// left-handed as the game's content is: x right, y up, z forward; the camera looks along
// rotation * (0, 0, 1). Screen points are pixels, origin bottom-left, y up (as the widget model).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace dh::ui {

struct Camera {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  glm::vec2 viewportSize{1080.0f, 1920.0f};  // pixels
};

struct ScreenPoint {
  glm::vec2 position{0.0f};  // pixels, y up; mirrored and meaningless when behind the camera
  float depth = 0.0f;        // distance along the view direction; <= 0 is behind the camera
  [[nodiscard]] bool inFront() const { return depth > 0.0f; }
  [[nodiscard]] glm::vec3 asVec3() const { return {position, depth}; }
};

struct Ray {
  glm::vec3 origin{0.0f};     // on the near plane
  glm::vec3 direction{0.0f};  // unit length
  [[nodiscard]] glm::vec3 at(float distance) const { return origin + direction * distance; }
};

[[nodiscard]] ScreenPoint worldToScreenPoint(const Camera& camera, glm::vec3 world);
[[nodiscard]] Ray screenPointToRay(const Camera& camera, glm::vec2 screenPoint);

}  // namespace dh::ui
