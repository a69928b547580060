#pragma once
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the gift chest and its window, the boost panel, its rows and alarm, the crystal offer
// buttons and the offers' systems.
void registerOffersTypes(SceneTypes& types);

}  // namespace dh::game
