#pragma once
// Cast commands and hit records. Every cast sees only colliders on the layers of its mask that are
// enabled; whether triggers count is the command's choice.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/collider.hpp"

namespace dh::physics {

enum class TriggerQuery {
  collide,  // triggers are hit like solid colliders
  ignore,
};

// A query starting inside a collider does not hit that collider (rays and circles alike).
struct RayCastCommand {
  glm::vec2 origin{0.0f, 0.0f};
  glm::vec2 direction{1.0f, 0.0f};  // need not be unit length; zero hits nothing
  float maxDistance = 0.0f;
  LayerMask mask = kAllLayers;
  TriggerQuery triggers = TriggerQuery::collide;
};

// A circle of `radius` swept from origin along direction; the distance is how far its centre travels.
struct CircleCastCommand {
  glm::vec2 origin{0.0f, 0.0f};
  float radius = 0.5f;
  glm::vec2 direction{1.0f, 0.0f};
  float maxDistance = 0.0f;
  LayerMask mask = kAllLayers;
  TriggerQuery triggers = TriggerQuery::collide;
};

struct RayHit {
  ColliderId collider;    // invalid when nothing was hit
  float distance = 0.0f;  // 0 when nothing was hit
  glm::vec2 point{0.0f, 0.0f};
  glm::vec2 normal{0.0f, 0.0f};  // of the surface hit, pointing back towards the caster
  bool isTrigger = false;
  std::uint64_t userHandle = 0;
  [[nodiscard]] bool hit() const { return collider.valid(); }
};

// The game works in 3D; the walls of the sea stand on the plane at every height, so a 3D cast is the
// cast of its shadow. The distances of such casts are measured on the plane.
[[nodiscard]] inline glm::vec2 toPlane(const glm::vec3& p) {
  return {p.x, p.z};
}

[[nodiscard]] RayCastCommand rayOnPlane(const glm::vec3& origin, const glm::vec3& direction,
                                        float maxDistance, LayerMask mask,
                                        TriggerQuery triggers = TriggerQuery::collide);

// An upright capsule (point1 and point2 differ only in height) of `radius` swept along direction.
[[nodiscard]] CircleCastCommand capsuleOnPlane(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                               const glm::vec3& direction, float maxDistance, LayerMask mask,
                                               TriggerQuery triggers = TriggerQuery::collide);

}  // namespace dh::physics
