#pragma once
// The sea's navigation service as the scene places it: one entity (the sea's object, which carries
// the NavSurface) whose component holds the SeaNavigation every other system asks for paths.
#include <memory>
#include <vector>

#include "game/navigation/sea_navigation.hpp"

namespace dh {
class Collider;
class Transform;
}  // namespace dh

namespace dh::ecs {
class World;
}

namespace dh::game {

struct SeaNavigationComponent {
  Transform* surface = nullptr;  // the object with the NavSurface; the provider's own when empty
  // Walls that open besides the gates' and zones' barriers (found by themselves), e.g. the start wall.
  std::vector<Collider*> barriers;
  // Made when the world starts (SeaNavigationSystem); null before, or when the scene has no physics.
  std::shared_ptr<SeaNavigation> navigation;
};

// The sea's navigation of the world, or null (no such entity, not started yet). A lookup: systems
// call it once when they wake and keep the pointer.
[[nodiscard]] SeaNavigation* seaNavigationOf(ecs::World& world);

}  // namespace dh::game
