#pragma once
// The boat's scene object. When it starts it puts the boat where the last run left it, or at the
// start position in a new game.
#include <glm/vec3.hpp>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/provider.hpp"
#include "game/boat/boat_component.hpp"

namespace dh::game {

class BoatProvider : public Provider<BoatComponent> {
 public:
  Transform* startPosition = nullptr;
  // The part of the sea a saved position may lie in (world units); one outside is a damaged save
  // and the boat starts at the start position.
  glm::vec3 seaMin{-5000.0f, -100.0f, -5000.0f};
  glm::vec3 seaMax{5000.0f, 100.0f, 5000.0f};

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<BoatProvider>(*this);
  }
  void start() override;
};

// Where a saved position list puts the boat: the first three numbers once any of them is not 0;
// nothing (the start position) for a list of zeros, an empty list or one too short to hold a
// position.
[[nodiscard]] bool savedBoatPosition(std::span<const float> saved, glm::vec3& position);

// What a saved position list may be: empty, or three numbers within [seaMin, seaMax]. Empty when it
// is, else the reason, with the list emptied (the boat starts at the start position).
[[nodiscard]] std::string checkSavedBoatPosition(std::vector<float>& saved, const glm::vec3& seaMin,
                                                 const glm::vec3& seaMax);

}  // namespace dh::game
