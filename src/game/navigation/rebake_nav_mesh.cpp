/*
 * Rebuilds the navigation mesh of one surface on request, doing nothing in a scene without
 * physics.
 */
#include "game/navigation/rebake_nav_mesh.hpp"

#include <exception>

#include "engine/core/log.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"

namespace dh::game {

void RebakeNavMesh::Bake() {
  SceneObject& target = surface != nullptr ? *surface : object();
  ScenePhysics* physics = target.graph().physics();
  if (physics == nullptr) return;
  try {
    // A failed build is logged and goes no further, so the caller never sees the exception.
    physics->rebakeNavMesh(target);
  } catch (const std::exception& e) {
    log::error("navigation: \"{}\" was not rebaked: {}", target.path(), e.what());
  }
}

}  // namespace dh::game
