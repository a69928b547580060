/*
 * Makes the navigation types known to the scene loader by name, with the fields a scene may fill
 * in, and registers the system that builds the mesh.
 */
#include "game/navigation/navigation_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/navigation/navigation_components.hpp"
#include "game/navigation/rebake_nav_mesh.hpp"
#include "game/navigation/sea_navigation_system.hpp"

namespace dh::game {

void registerNavigationTypes(SceneTypes& types) {
  types.provider<SeaNavigationComponent>("SeaNavigationProvider")
      .field("surface", &SeaNavigationComponent::surface)
      .field("barriers", &SeaNavigationComponent::barriers)
      .validate([](SeaNavigationComponent& s, SceneObject& self) {
        // An empty surface becomes the provider's own transform; without this,
        // SeaNavigationSystem::onAwake() would meet null and make no navigation.
        if (s.surface == nullptr) s.surface = &self.transform();
      });
  types.behaviour<RebakeNavMesh>("RebakeNavMesh").field("surface", &RebakeNavMesh::surface);
  ecs::SystemRegistry::add<SeaNavigationSystem>("SeaNavigationSystem");
}

}  // namespace dh::game
