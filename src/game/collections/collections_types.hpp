#pragma once

namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the collections' data, providers and systems.
void registerCollectionsTypes(SceneTypes& types);

}  // namespace dh::game
