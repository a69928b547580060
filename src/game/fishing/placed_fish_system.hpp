#pragma once
// Fish placed in the scene by hand, for seas that have no spawners yet: each comes into play when
// the scene starts (full health, active and close to the boat, so it can be caught), and a caught
// one comes back after the scene's respawn time. A sea with spawners and the fish activation does
// not list this system.
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

struct PlacedFishComponent {
  float respawnTime = 20.0f;  // seconds a caught fish stays out of play
};

class PlacedFishSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  struct Waiting {
    ecs::Entity fish;
    float timer = 0.0f;
  };
  ecs::Filter fresh_;
  ecs::Filter caught_;
  ecs::Filter settings_;
  std::vector<Waiting> waiting_;
};

}  // namespace dh::game
