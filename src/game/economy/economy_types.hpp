#pragma once
// The economy's names for scene files: the attributes, the shop, the markets, the medals and the bank.
namespace dh {
class SceneTypes;
}

namespace dh::game {

// Registers the attribute object, the shop's providers and systems, the market and medal screens,
// the bank, the stat and item purchase events ("statEvent", "itemEvent") and the enumerations
// they read.
void registerEconomyTypes(SceneTypes& types);

}  // namespace dh::game
