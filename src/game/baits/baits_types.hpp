#pragma once
#include <memory>

#include "engine/scene/provider.hpp"
#include "game/baits/inventory_components.hpp"

namespace dh {
class SceneTypes;
}

namespace dh::game {

// The inventory's scene object; its two bait templates fill itemGOPrefabs when that is left empty.
class InventoryProvider : public Provider<InventoryComponent> {
 public:
  Template baitItemCoinsPrefab;
  Template baitItemSpawnPrefab;
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<InventoryProvider>(*this);
  }
};

// Registers the baits' list, providers and systems.
void registerBaitsTypes(SceneTypes& types);

}  // namespace dh::game
