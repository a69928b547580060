#pragma once
// The fish's names for scene files.
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers FishProvider (every field of the fish record, and the generation inputs),
// StickManColorChanger, FootCloudSpawner and FishCanvasProvider, with the fish's enumerations and
// records (movement configs, timers, costs).
void registerFishTypes(SceneTypes& types);

}  // namespace dh::game
