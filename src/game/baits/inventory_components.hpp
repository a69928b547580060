#pragma once
// The player's inventory: one slot per item type the player owns, each with its saved count, under
// the inventory's slot parent; a slot's button drops the slot's bait at the boat.
#include <cstdint>
#include <vector>

#include "ecs/global_variable.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/state/stat_types.hpp"

namespace dh {
class Transform;
namespace ui {
class Text;
}
}  // namespace dh

namespace dh::game {

// The template of the bait an item type places.
struct ItemPrefab {
  buy_types::ItemType type = buy_types::ItemType::none;
  Template prefab;
};

struct InventoryComponent {
  // Filled when the scene is validated, when empty, from baitItemCoinsPrefab and baitItemSpawnPrefab.
  std::vector<ItemPrefab> itemGOPrefabs;
  Transform* slotsParent = nullptr;
  std::vector<Template> itemSlotPrefabs;  // each carries an ItemProvider
  float slotSpacing = 150.0f;             // canvas units between the slots, left to right
};

struct ItemComponent {
  Template itemPrefab;  // the bait this slot places
  buy_types::ItemType type = buy_types::ItemType::none;
  ecs::GlobalVariable<int>* count = nullptr;  // the item's saved count; the shared variable when empty
  Transform* transform = nullptr;             // the slot
  ui::Text* countText = nullptr;              // shows the count; may be empty
  std::int32_t shownCount = -1;               // what countText shows now
};

[[nodiscard]] const Template* itemGOPrefab(const InventoryComponent& inventory, buy_types::ItemType type);

}  // namespace dh::game
