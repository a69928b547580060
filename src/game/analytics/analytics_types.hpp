#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// The analytics events' routing, the play-time counter and their providers
// (RedesignedAnalyticsSystem, PlayTimeSystem, LevelProvider).
void registerAnalyticsTypes(SceneTypes& types);

}  // namespace dh::game
