#pragma once
// The engine's one Euler-angle convention, shared by scene files, transforms and rotation tweens.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace dh {

// Euler angles in degrees (x pitch, y yaw, z roll), applied in the order z, x, y, as a rotation.
[[nodiscard]] inline glm::quat eulerRotation(const glm::vec3& degrees) {
  const glm::vec3 r = glm::radians(degrees);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace dh
