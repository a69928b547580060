#pragma once

namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the reset's provider and system.
void registerResetTypes(SceneTypes& types);

}  // namespace dh::game
