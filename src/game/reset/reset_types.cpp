/*
 * Ties the reset to the scene data by name: each string is matched with a member of
 * ClearDataComponent, and ClearDataSystem then finds the filled component through its filter.
 */
#include "game/reset/reset_types.hpp"

#include "ecs/system_registry.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_types.hpp"
#include "game/reset/clear_data_system.hpp"

namespace dh::game {

void registerResetTypes(SceneTypes& types) {
  // A pointer left null switches off only its own part of the reset, since ClearData skips null
  // variables; a null clearDataEvent, though, makes onUpdate return before any fade or reset
  // begins.
  types.provider<ClearDataComponent>("ClearDataProvider")
      .field("clearDataEvent", &ClearDataComponent::clearDataEvent)
      .field("boatLevel", &ClearDataComponent::boatLevel)
      .field("boatLevelStats", &ClearDataComponent::boatLevelStats)
      .field("boatCurrentHealth", &ClearDataComponent::boatCurrentHealth)
      .field("catchedFish", &ClearDataComponent::catchedFish)
      .field("dynamicBoatData", &ClearDataComponent::dynamicBoatData)
      .field("powerUpBool", &ClearDataComponent::powerUpBool)
      .field("collectionLevels", &ClearDataComponent::collectionLevels)
      .field("boatSavedPos", &ClearDataComponent::boatSavedPos)
      .field("fillCargoToContin", &ClearDataComponent::fillCargoToContin)
      .field("keepKeys", &ClearDataComponent::keepKeys)
      .field("keepPrefixes", &ClearDataComponent::keepPrefixes)
      .field("keepSuffixes", &ClearDataComponent::keepSuffixes);
  ecs::SystemRegistry::add<ClearDataSystem>("ClearDataSystem");
}

}  // namespace dh::game
