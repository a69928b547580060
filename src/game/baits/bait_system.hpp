#pragma once
// The inventory and the placed baits. The inventory adds an item on `addItem` (a new slot for a type
// without one) and, on `useItem`, takes one from its slot and drops the slot's bait at the boat;
// an empty slot goes. A dropped bait takes its radius, power and time from the bait stats, is
// recorded in the saved list and works until its whole minutes are up, also across restarts.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/core/date_time.hpp"
#include "game/baits/baits_placed_list.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/state/buy_events.hpp"

namespace dh {
class SceneGraph;
}

namespace dh::game {

struct BaitComponent;
struct InventoryComponent;
struct ItemComponent;

class InventorySystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  BuyItemEventEnum* addItem = nullptr;
  BuyItemEventEnum* useItem = nullptr;

 private:
  void add(buy_types::ItemType type);
  void use(buy_types::ItemType type);
  // Makes a slot from `slotTemplate` under the slot parent; its count is the shared variable.
  ItemComponent* createSlot(InventoryComponent& inventory, const Template& slotTemplate);
  // Lays the slots out left to right and writes the counts that changed.
  void refreshSlots();

  ecs::Filter slots_;
  ecs::Filter inventory_;
  ecs::Filter boats_;
};

class BaitSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  BaitsPlacedList* baitsPlacedList = nullptr;

  // Whether a bait placed at `spawnTime` for `workTime` minutes still works at `now`: the whole
  // minutes gone by are fewer than its time.
  [[nodiscard]] static bool stillWorks(const DateTime& spawnTime, float workTime, const DateTime& now);

 private:
  void recreate();
  void BaitInit(ecs::Entity e, BaitComponent& bait);
  void expire(ecs::Entity e, BaitComponent& bait, const DateTime& now);

  ecs::Filter newBaits_;
  ecs::Filter placedBaits_;
  ecs::Filter inventory_;
  ecs::Filter boats_;
};

}  // namespace dh::game
