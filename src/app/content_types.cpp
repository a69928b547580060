/*
 * Fills the shared scene type registry by handing the same SceneTypes object to each module's
 * register function in turn: the game's modules first, then the drift mover and the renderer's
 * parts.
 */
#include "app/content_types.hpp"

#include "engine/render/scene_parts.hpp"
#include "engine/scene/drift_system.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/analytics/analytics_types.hpp"
#include "game/base/base_types.hpp"
#include "game/boat/boat_types.hpp"
#include "game/economy/economy_types.hpp"
#include "game/fish/fish_types.hpp"
#include "game/fishing/fishing_types.hpp"
#include "game/navigation/navigation_types.hpp"
#include "game/framework/framework_types.hpp"
#include "game/state/boot_loader.hpp"
#include "game/state/state_objects.hpp"
#include "game/zones/zones_types.hpp"

namespace dh::app {

void registerContentTypes() {
  // The flag lasts for the whole process, so a second call returns before it touches the registry,
  // and several commands or tests can each call this without registering a type twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  SceneTypes& types = SceneTypes::shared();
  game::registerStartupTypes(types);
  game::registerFishTypes(types);
  game::registerStateObjects(types);
  game::registerBoatTypes(types);
  game::registerFishingTypes(types);
  game::registerBaseTypes(types);
  game::registerFrameworkTypes(types);
  game::registerEconomyTypes(types);
  game::registerZonesTypes(types);
  game::registerNavigationTypes(types);
  game::registerAnalyticsTypes(types);
  registerDrift(types);
  render::registerRenderParts(types);
}

}  // namespace dh::app
