#pragma once
// The fish record names entities (its spawner, its health bar, its rods) by a number that the saved
// cargo can carry; 0 is "none". One encoding for the whole game: the catching's.
#include "game/fishing/entity_ref.hpp"

namespace dh::game {

[[nodiscard]] inline EntityRef toEntityRef(ecs::Entity e) {
  return toRef(e);
}

[[nodiscard]] inline ecs::Entity toEntity(EntityRef r) {
  return fromRef(r);
}

}  // namespace dh::game
