#pragma once
// An entity as the fish record refers to it (EntityRef, 0 for none) and back.
#include <cstdint>

#include "ecs/entity.hpp"
#include "game/fish/fish_component.hpp"

namespace dh::game {

[[nodiscard]] inline EntityRef toRef(ecs::Entity e) {
  if (!e) return {};
  // The generation is stored one up so that entity 0 of generation 0 is not "none".
  return {static_cast<std::int64_t>(((std::uint64_t{e.generation} + 1) << 32) | e.index)};
}

[[nodiscard]] inline ecs::Entity fromRef(EntityRef r) {
  if (r.id == 0) return ecs::kNullEntity;
  const auto bits = static_cast<std::uint64_t>(r.id);
  return {static_cast<std::uint32_t>(bits & 0xFFFFFFFFu), static_cast<std::uint32_t>((bits >> 32) - 1)};
}

}  // namespace dh::game
