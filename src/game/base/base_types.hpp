#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the base's providers, the starting gate, the shop button, the trigger providers and
// the selling systems.
void registerBaseTypes(SceneTypes& types);

}  // namespace dh::game
