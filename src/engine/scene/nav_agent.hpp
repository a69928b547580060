#pragma once
// A navigation agent as the scene declares it; the navigation layer binds it to its crowd and fills
// the run-time fields.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene/part.hpp"

namespace dh {

class NavAgent : public PartOf<NavAgent> {
 public:
  float radius = 0.5f;
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second
  float stoppingDistance = 0.0f;

  // Destination requested by the game; the navigation layer reads it when `hasDestination` is set.
  glm::vec3 destination{0.0f};
  bool hasDestination = false;
  void setDestination(const glm::vec3& point) {
    destination = point;
    hasDestination = true;
  }

  std::int64_t navigationHandle = -1;  // -1 while unbound
};

}  // namespace dh
