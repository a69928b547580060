#pragma once
// The living sea's names for scene files: the spawner's providers and the three fish systems.
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers FishSpawnerProvider, SpawnTimeProvider, SpawnerTimerOutProvider, PopUpTimerProvider and
// the systems FishSpawnSystem, FishActiveSystem and FishMovingSystem.
void registerFishSystems(SceneTypes& types);

}  // namespace dh::game
