/*
 * Finds the sea's component at the start, gives it a SeaNavigation, hands over the barriers of
 * gates, zones and the scene's own list, then builds the mesh and watches it each frame. Only the
 * first entity with the component is served. Without one, or without a surface or physics, the
 * system stays idle.
 */
#include "game/navigation/sea_navigation_system.hpp"

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::game {

namespace {
Collider* colliderOf(Transform* barrier) {
  // The collider may sit on the barrier's object or on a child of it.
  return barrier != nullptr ? barrier->object().partInChildren<Collider>() : nullptr;
}
}  // namespace

SeaNavigation* seaNavigationOf(ecs::World& world) {
  ecs::Filter seas = world.filter().with<SeaNavigationComponent>().build();
  if (seas.empty()) return nullptr;
  return world.get<SeaNavigationComponent>(seas.first()).navigation.get();
}

void SeaNavigationSystem::onAwake() {
  ecs::World& w = world();
  seas_ = w.filter().with<SeaNavigationComponent>().build();
  if (seas_.empty()) return;
  SeaNavigationComponent& sea = w.get<SeaNavigationComponent>(seas_.first());
  if (sea.surface == nullptr) return;
  ScenePhysics* physics = sea.surface->object().graph().physics();
  if (physics == nullptr) {
    log::warning("navigation: \"{}\" has no physics to build the sea's mesh in", sea.surface->object().path());
    return;
  }
  sea.navigation = std::make_shared<SeaNavigation>(*physics, sea.surface->object());
  // The component's shared pointer owns the navigation; the system keeps a plain pointer, which is
  // valid only while the component holds it.
  SeaNavigation& nav = *sea.navigation;
  for (ecs::Entity e : w.filter().with<GateComponent>().build())
    if (Collider* c = colliderOf(w.get<GateComponent>(e).barrier)) nav.addBarrier(*c);
  for (ecs::Entity e : w.filter().with<ZoneComponent>().build())
    if (Collider* c = colliderOf(w.get<ZoneComponent>(e).barrier)) nav.addBarrier(*c);
  for (Collider* c : sea.barriers)
    if (c != nullptr) nav.addBarrier(*c);
  // Comes after all barriers are added, so this build records the state of each one.
  nav.rebakeNavMesh();
  navigation_ = &nav;
}

void SeaNavigationSystem::onUpdate(float) {
  if (navigation_ != nullptr) navigation_->refresh();
}

}  // namespace dh::game
