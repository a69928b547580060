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
    pathPending = true;
    destinationRequested = true;
  }

  // Filled by the navigation layer every frame.
  bool pathPending = false;  // from setDestination until the crowd has computed the path
  glm::vec3 velocity{0.0f};
  glm::vec3 desiredVelocity{0.0f};  // along the path, before acceleration limits it
  // Set by setDestination, cleared when the navigation layer has passed the destination on.
  bool destinationRequested = false;

  std::int64_t navigationHandle = -1;  // -1 while unbound
};

}  // namespace dh
