#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// The sea's navigation: SeaNavigationProvider, the RebakeNavMesh behaviour and SeaNavigationSystem.
void registerNavigationTypes(SceneTypes& types);

}  // namespace dh::game
