#pragma once

namespace dh {
class SceneTypes;
}

namespace dh::game {

// The mines, the exchangers and the income estimate: their providers, windows and systems.
void registerMinesTypes(SceneTypes& types);

}  // namespace dh::game
