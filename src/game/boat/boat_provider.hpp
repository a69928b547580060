#pragma once
// The boat's scene object. When it starts it puts the boat where the last run left it, or at the
// start position in a new game.
#include <span>

#include "engine/scene/provider.hpp"
#include "game/boat/boat_component.hpp"

namespace dh::game {

class BoatProvider : public Provider<BoatComponent> {
 public:
  Transform* startPosition = nullptr;

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<BoatProvider>(*this);
  }
  void start() override;
};

// Where a saved position list puts the boat: the first three numbers once any of them is not 0;
// nothing (the start position) for a list of zeros, an empty list or one too short to hold a
// position.
[[nodiscard]] bool savedBoatPosition(std::span<const float> saved, glm::vec3& position);

}  // namespace dh::game
