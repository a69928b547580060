#pragma once
// Keeps one rod per crew member on the boat and sets new rods in a ring that fits the model tier.
#include <glm/vec3.hpp>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

class FishingRodSystem : public ecs::System {
 public:
  ecs::Filter boatFilter;
  ecs::Filter rodsFilter;
  ecs::Filter catchingFish;
  std::vector<glm::vec3> startRodsCoord;  // per model tier
  std::vector<glm::vec3> endRodsCoord;
  std::vector<float> scaleRods;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  void placeRods();
  void countRods();
};

// The ring of the rods per boat model tier (scene data; the first one counts).
struct RodRingComponent {
  std::vector<glm::vec3> startRodsCoord;
  std::vector<glm::vec3> endRodsCoord;
  std::vector<float> scaleRods;
};

}  // namespace dh::game
