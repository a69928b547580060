#include "game/analytics/analytics_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/analytics/play_time_system.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace dh::game {

void registerAnalyticsTypes(SceneTypes& types) {
  types.provider<LevelComponent>("LevelProvider").field("oneSec", &LevelComponent::oneSec);
  ecs::SystemRegistry::add<RedesignedAnalyticsSystem>("RedesignedAnalyticsSystem");
  ecs::SystemRegistry::add<PlayTimeSystem>("PlayTimeSystem");
}

}  // namespace dh::game
