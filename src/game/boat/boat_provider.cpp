/*
 * Places the boat when its scene object starts and feeds its speed to the animator. The check on
 * the saved position is set before the value is read, so a list that fails it is emptied and the
 * boat falls back to the start position.
 */
#include "game/boat/boat_provider.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "ecs/global_variable.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_object.hpp"

namespace dh::game {

void BoatComponent::AnimControl() {
  if (animator == nullptr || rb == nullptr) return;
  // The share of full speed, with 0 for a boat that has no speed so nothing is divided by zero:
  // velocity 3 at speed 6 gives 0.5.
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

std::string checkSavedBoatPosition(std::vector<float>& saved, const glm::vec3& seaMin, const glm::vec3& seaMax) {
  if (saved.empty()) return {};
  std::string reason;
  if (saved.size() != 3) {
    reason = fmt::format("{} numbers where a position has 3", saved.size());
  } else {
    // Written as "not inside" so that a NaN, which fails both comparisons, counts as outside.
    for (int i = 0; i < 3; ++i)
      if (!(saved[static_cast<std::size_t>(i)] >= seaMin[i] && saved[static_cast<std::size_t>(i)] <= seaMax[i])) {
        reason = fmt::format("({}, {}, {}) is outside the sea ({}, {}, {}) to ({}, {}, {})", saved[0], saved[1],
                             saved[2], seaMin.x, seaMin.y, seaMin.z, seaMax.x, seaMax.y, seaMax.z);
        break;
      }
  }
  if (!reason.empty()) {
    reason += "; the boat starts at the start position";
    // Emptied only after the reason is built, since its text quotes the saved numbers.
    saved.clear();
  }
  return reason;
}

void BoatProvider::start() {
  BoatComponent& boat = live();
  if (boat.boatSavedPos != nullptr)
    boat.boatSavedPos->setCheck(
        [lo = seaMin, hi = seaMax](std::vector<float>& saved) { return checkSavedBoatPosition(saved, lo, hi); });
  if (boat.transform == nullptr) return;
  glm::vec3 position{0.0f};
  if (boat.boatSavedPos != nullptr && savedBoatPosition(boat.boatSavedPos->value(), position)) {
    boat.transform->setPosition(position);
  } else if (startPosition != nullptr) {
    boat.transform->setPosition(startPosition->position());
  }
}

}  // namespace dh::game
