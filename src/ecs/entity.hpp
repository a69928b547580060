#pragma once
// An entity is an index into the world's tables plus the generation of that slot: a handle kept past
// destroy() no longer matches the slot's generation, so World::isAlive() catches stale handles.
#include <compare>
#include <cstdint>
#include <functional>

namespace dh::ecs {

struct Entity {
  static constexpr std::uint32_t kNullIndex = 0xFFFFFFFFu;

  std::uint32_t index = kNullIndex;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool isNull() const { return index == kNullIndex; }
  // True for a handle that names some entity (alive or not); "no entity" is false.
  constexpr explicit operator bool() const { return !isNull(); }
  friend constexpr bool operator==(Entity, Entity) = default;
  friend constexpr auto operator<=>(Entity, Entity) = default;
};

inline constexpr Entity kNullEntity{};

}  // namespace dh::ecs

template <>
struct std::hash<dh::ecs::Entity> {
  std::size_t operator()(dh::ecs::Entity e) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{e.generation} << 32) | e.index);
  }
};
