#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the boat's providers (boat, joystick, start position, cameras, canvases, camera point,
// bars, low-cargo sign, damage overlay), its systems, the screen pieces and the global kind
// "floatList" (a list of floats, as the boat's saved position).
void registerBoatTypes(SceneTypes& types);

}  // namespace dh::game
