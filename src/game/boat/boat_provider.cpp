#include "game/boat/boat_provider.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

#include "ecs/global_variable.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_object.hpp"

namespace dh::game {

void BoatComponent::AnimControl() {
  if (animator == nullptr || rb == nullptr) return;
  const float ratio = speed > 0.0f ? glm::length(rb->velocity) / speed : 0.0f;
  animator->setFloat("Speed", std::clamp(ratio, 0.0f, 1.0f));
}

bool savedBoatPosition(std::span<const float> saved, glm::vec3& position) {
  for (float v : saved) {
    if (v == 0.0f) continue;
    // A list cut short by an older save holds no whole position: the start position serves.
    if (saved.size() < 3) return false;
    position = {saved[0], saved[1], saved[2]};
    return true;
  }
  return false;
}

void BoatProvider::start() {
  BoatComponent& boat = live();
  if (boat.transform == nullptr) return;
  glm::vec3 position{0.0f};
  if (boat.boatSavedPos != nullptr && savedBoatPosition(boat.boatSavedPos->value(), position)) {
    boat.transform->setPosition(position);
  } else if (startPosition != nullptr) {
    boat.transform->setPosition(startPosition->position());
  }
}

}  // namespace dh::game
