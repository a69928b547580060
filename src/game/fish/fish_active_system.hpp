#pragma once
// Keeps the fish records current: rebuilds the value of fish that ask for it, and marks the fish that
// move (near the boat, always moving, or away from home), testing each fish every tenth frame.
#include <glm/vec3.hpp>

#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"

namespace dh::game {

struct FishComponent;

class FishActiveSystem : public ecs::System {
 public:
  // Fish farther than this from the boat rest (when at home and not always moving).
  static constexpr float kCloseDistance = 150.0f;
  static constexpr int kTestEveryFrames = 10;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Strictly inside the fish's home square (x and z); the edge counts as outside.
  [[nodiscard]] static bool FishInHome(const FishComponent& fish, const glm::vec3& position);

 private:
  void refreshValues();
  void closeTest();

  ecs::GlobalVariable<int>* fishMult_ = nullptr;  // absent: 0
  ecs::Filter boats_;
  ecs::Filter living_;
  ecs::Filter toRefresh_;
};

}  // namespace dh::game
