#pragma once
// What the mine and exchanger windows show: the structure of a kind nearest to the boat, measured
// on the sea's plane.
#include <glm/geometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"

namespace dh::game {

// The first boat that is set up and steered, or none.
inline const Transform* activeBoat(ecs::World& w, const ecs::Filter& boats) {
  for (ecs::Entity e : boats)
    if (const Transform* t = w.get<BoatComponent>(e).transform) return t;
  return nullptr;
}

// The entity of `structures` (each with a `Component` that has a `transform`) nearest to `boat`;
// null when none has a transform.
template <class Component>
ecs::Entity nearestOnThePlane(ecs::World& w, const ecs::Filter& structures, const Transform& boat) {
  ecs::Entity nearest;
  float best = std::numeric_limits<float>::infinity();
  for (ecs::Entity e : structures) {
    const Component& c = w.get<Component>(e);
    if (c.transform == nullptr) continue;
    glm::vec3 d = c.transform->position() - boat.position();
    d.y = 0.0f;
    const float distance = glm::dot(d, d);
    if (distance < best) {
      best = distance;
      nearest = e;
    }
  }
  return nearest;
}

}  // namespace dh::game
