#pragma once
// The fish record names entities (its spawner, its health bar, its rods) by a number that the saved
// cargo can carry; 0 is "none".
#include <cstdint>

#include "ecs/entity.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

[[nodiscard]] inline EntityRef toEntityRef(ecs::Entity e) {
  if (e.isNull()) return {};
  return {static_cast<std::int64_t>((std::uint64_t{e.generation} << 32) | e.index) + 1};
}

[[nodiscard]] inline ecs::Entity toEntity(EntityRef r) {
  if (r.id <= 0) return ecs::kNullEntity;
  const auto bits = static_cast<std::uint64_t>(r.id - 1);
  return {static_cast<std::uint32_t>(bits & 0xffffffffu), static_cast<std::uint32_t>(bits >> 32)};
}

}  // namespace dh::game
