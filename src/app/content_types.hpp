#pragma once
// The scene types that the game's content names, registered once into SceneTypes::shared(): the
// start-up, the fish, the game state, the boat, fishing and the base, the drift mover and the
// window's parts. `play`, `sim` and the scene tests call it.
namespace dh::app {
void registerContentTypes();
}
