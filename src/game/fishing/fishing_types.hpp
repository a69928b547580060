#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the rod's provider, the health bar's provider, the rod ring, the placed fish's
// settings and the fishing systems.
void registerFishingTypes(SceneTypes& types);

}  // namespace dh::game
