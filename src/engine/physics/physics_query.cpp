/*
 * Reduces 3D casts to casts on the plane: points and directions lose their y, and the distance
 * shrinks by the share of the direction that was vertical.
 */
#include "engine/physics/physics_query.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <stdexcept>

namespace dh::physics {

namespace {
// The part of a 3D length that lies on the plane, for a cast along `direction`.
float planeLength(const glm::vec3& direction, float length) {
  // Direction (3, 4, 0) with length 10 gives 10 * 3 / 5 = 6. A vertical direction gives 0, and a
  // zero one returns early to avoid dividing by zero.
  float full = glm::length(direction);
  if (full <= 0.0f) return 0.0f;
  return length * glm::length(glm::vec2(direction.x, direction.z)) / full;
}
}  // namespace

RayCastCommand rayOnPlane(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          LayerMask mask, TriggerQuery triggers) {
  return RayCastCommand{toPlane(origin), toPlane(direction), planeLength(direction, maxDistance), mask,
                        triggers};
}

CircleCastCommand capsuleOnPlane(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                 const glm::vec3& direction, float maxDistance, LayerMask mask,
                                 TriggerQuery triggers) {
  // The tolerance of 0.001 units absorbs rounding in the two ends; point1 alone then places the
  // circle.
  if (glm::length(toPlane(point2 - point1)) > 1e-3f) {
    throw std::invalid_argument("capsule cast: only upright capsules have a circle as their shadow");
  }
  return CircleCastCommand{
      toPlane(point1), radius, toPlane(direction), planeLength(direction, maxDistance), mask, triggers};
}

}  // namespace dh::physics
