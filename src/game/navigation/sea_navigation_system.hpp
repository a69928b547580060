#pragma once
// Builds the sea's navigation mesh when the world starts (after the gates took their saved states)
// and rebuilds the tiles of a barrier that opened or closed, in the frame it did.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

class SeaNavigation;

class SeaNavigationSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter seas_;
  SeaNavigation* navigation_ = nullptr;
};

}  // namespace dh::game
