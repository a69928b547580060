/*
 * Two systems carry a bait from the inventory to the sea and out again. InventorySystem turns the
 * frame's published item types into changed counts, with slots made and destroyed to match, and
 * use() instantiates the item's prefab at the boat. The new bait has no InitializedMarker, so
 * BaitSystem finds it through newBaits_; BaitInit fills in its stats, records it and marks it, and
 * expire() then tests it in the updates until its time is up. At wake, recreate() feeds the saved
 * records into the same path, with their spawn time already set so that they are not recorded
 * twice.
 */
#include "game/baits/bait_system.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/provider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/baits/bait_component.hpp"
#include "game/baits/inventory_components.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/economy/balance.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

using buy_types::ItemType;
using buy_types::StatType;

namespace {

const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);

// Null when the shared variables do not exist yet or hold no entry for the type; callers treat
// that as no count.
ecs::GlobalVariable<int>* sharedCount(ItemType type) {
  if (Variables::instance == nullptr) return nullptr;
  IntVariable* const* v = Variables::instance->itemCurrentLevel.find(type);
  return v != nullptr ? *v : nullptr;
}

// Reads the item straight from the template's provider, so that its type and count can be tested
// before a slot is instantiated.
const ItemComponent* slotOf(const Template& slotTemplate) {
  if (!slotTemplate) return nullptr;
  auto* p = slotTemplate.root->behaviour<Provider<ItemComponent>>();
  return p != nullptr ? &p->component : nullptr;
}

// The item's own variable goes before the shared one, the same choice createSlot makes; with
// neither, the count is 0 and no slot is made at wake.
int countOf(const ItemComponent& item) {
  ecs::GlobalVariable<int>* v = item.count != nullptr ? item.count : sharedCount(item.type);
  return v != nullptr ? v->value() : 0;
}

float statValue(StatType stat) { return Balance::GetValue(stat, Variables::savedStatLevel(stat)); }

DateTime fromTotalSeconds(double seconds) {
  // Rounding to the nearest tick keeps a product that lands just below a whole tick from losing
  // it, as a plain cast would.
  return DateTime{static_cast<std::int64_t>(std::llround(seconds * DateTime::ticksPerSecond)), DateTimeKind::utc};
}

}  // namespace

// Entries of the right type with an empty prefab are skipped. The pointer leads into the
// inventory's own list, so it holds only as long as that list is unchanged.
const Template* itemGOPrefab(const InventoryComponent& inventory, ItemType type) {
  for (const ItemPrefab& p : inventory.itemGOPrefabs)
    if (p.type == type && p.prefab) return &p.prefab;
  return nullptr;
}

// ---- inventory ----

void InventorySystem::onAwake() {
  ecs::World& w = world();
  slots_ = w.filter().with<ItemComponent>().build();
  inventory_ = w.filter().with<InventoryComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  if (addItem == nullptr) addItem = &requiredGlobal<BuyItemEventEnum>(w, "addItem");
  if (useItem == nullptr) useItem = &requiredGlobal<BuyItemEventEnum>(w, "useItem");
  if (const ecs::Entity ie = inventory_.first()) {
    InventoryComponent& inventory = w.get<InventoryComponent>(ie);
    for (const Template& t : inventory.itemSlotPrefabs)
      if (const ItemComponent* item = slotOf(t); item != nullptr && countOf(*item) > 0) createSlot(inventory, t);
  }
  w.commit();
  refreshSlots();
}

ItemComponent* InventorySystem::createSlot(InventoryComponent& inventory, const Template& slotTemplate) {
  if (inventory.slotsParent == nullptr || !slotTemplate) return nullptr;
  SceneObject& copy = inventory.slotsParent->object().graph().instantiate(*slotTemplate.root, inventory.slotsParent);
  ItemComponent* item = world().tryGet<ItemComponent>(copy.entity());
  if (item == nullptr) return nullptr;
  // Slots without a variable of their own share the type's one, so a change through one slot is a
  // change for all of them.
  if (item->count == nullptr) item->count = sharedCount(item->type);
  if (item->transform == nullptr) item->transform = &copy.transform();
  return item;
}

void InventorySystem::onUpdate(float) {
  bool changed = false;
  // Every item of the frame counts, not only the last: two gifts or a gift and a purchase in one
  // frame must both arrive.
  if (addItem->isPublished()) {
    // Adds run before uses, and add() commits a slot it makes, so an item given and used in the
    // same frame finds its slot.
    for (ItemType t : addItem->batch()) add(t);
    changed = true;
  }
  if (useItem->isPublished()) {
    for (ItemType t : useItem->batch()) use(t);
    changed = true;
  }
  // Slots made or destroyed above must be settled before refreshSlots() walks slots_ and numbers
  // them.
  if (changed) world().commit();
  refreshSlots();
}

// Raises the count in the first slot of the type that has a variable and stops there. Without such
// a slot it makes one from the matching template and raises the count through it: a shared count
// of 0 becomes 1 as the slot appears. A type with no template, or a world with no inventory,
// changes nothing.
void InventorySystem::add(ItemType type) {
  ecs::World& w = world();
  for (ecs::Entity e : slots_) {
    ItemComponent& item = w.get<ItemComponent>(e);
    if (item.type != type || item.count == nullptr) continue;
    item.count->setValue(item.count->value() + 1);
    return;
  }
  const ecs::Entity ie = inventory_.first();
  if (!ie) return;
  InventoryComponent& inventory = w.get<InventoryComponent>(ie);
  for (const Template& t : inventory.itemSlotPrefabs) {
    const ItemComponent* kind = slotOf(t);
    if (kind == nullptr || kind->type != type) continue;
    if (ItemComponent* item = createSlot(inventory, t); item != nullptr && item->count != nullptr)
      item->count->setValue(item->count->value() + 1);
  }
  // The next item of the frame finds the new slot.
  w.commit();
}

void InventorySystem::use(ItemType type) {
  ecs::World& w = world();
  const ecs::Entity boatEntity = boats_.first();
  const BoatComponent* boat = boatEntity ? w.tryGet<BoatComponent>(boatEntity) : nullptr;
  for (ecs::Entity e : slots_) {
    ItemComponent& item = w.get<ItemComponent>(e);
    if (item.type != type || item.count == nullptr) continue;
    // A slot shown while its count is already spent (another slot of the type used the last one)
    // drops nothing.
    if (item.count->value() <= 0) continue;
    item.count->setValue(item.count->value() - 1);
    if (item.itemPrefab && boat != nullptr && boat->transform != nullptr)
      boat->transform->object().graph().instantiate(item.itemPrefab, boat->transform->position(), identity);
  }
  // A second pass, because slots of one type can share a variable: a slot visited early may have
  // its count brought to 0 by a later one. It looks at slots of every type, and one without a
  // variable goes as well.
  for (ecs::Entity e : slots_) {
    ItemComponent& item = w.get<ItemComponent>(e);
    if (item.count != nullptr && item.count->value() > 0) continue;
    if (item.transform != nullptr) item.transform->object().graph().destroy(item.transform->object());
    w.destroy(e);
  }
}

void InventorySystem::refreshSlots() {
  ecs::World& w = world();
  const ecs::Entity ie = inventory_.first();
  const float spacing = ie ? w.get<InventoryComponent>(ie).slotSpacing : 0.0f;
  int index = 0;
  for (ecs::Entity e : slots_) {
    ItemComponent& item = w.get<ItemComponent>(e);
    const int count = item.count != nullptr ? item.count->value() : 0;
    if (count == item.shownCount) {
      // A slot skipped here still takes up its place, so a changed third slot is put at 2 *
      // spacing whether or not the first two changed.
      ++index;
      continue;
    }
    item.shownCount = count;
    if (item.countText != nullptr) item.countText->text = "x" + std::to_string(count);
    if (item.transform != nullptr)
      if (auto* part = item.transform->object().part<WidgetPart>(); part != nullptr && part->widget() != nullptr)
        part->widget()->rect.anchoredPosition.x = spacing * static_cast<float>(index);
    ++index;
  }
}

// ---- placed baits ----

bool BaitSystem::stillWorks(const DateTime& spawnTime, float workTime, const DateTime& now) {
  // With a workTime of 10, a bait 9 min 59 s old has 9 whole minutes and works; at 10 min exactly
  // it stops. A workTime of 2.5 lasts until the third minute is full, as 2 < 2.5 but 3 is not. If
  // the clock was set back, the minutes are negative and the bait goes on working.
  const double minutes = std::floor((now.totalSeconds() - spawnTime.totalSeconds()) / 60.0);
  return minutes < static_cast<double>(workTime);
}

void BaitSystem::onAwake() {
  ecs::World& w = world();
  newBaits_ = w.filter().with<BaitComponent>().without<InitializedMarker>().build();
  placedBaits_ = w.filter().with<BaitComponent, InitializedMarker>().build();
  inventory_ = w.filter().with<InventoryComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  if (baitsPlacedList == nullptr) baitsPlacedList = &requiredGlobal<BaitsPlacedList>(w, "BaitsPlacedList");
  recreate();
  w.commit();
}

void BaitSystem::recreate() {
  ecs::World& w = world();
  const ecs::Entity ie = inventory_.first();
  if (!ie) return;
  const InventoryComponent& inventory = w.get<InventoryComponent>(ie);
  ecs::Entity last;
  for (const BaitData& data : baitsPlacedList->value()) {
    const Template* prefab = itemGOPrefab(inventory, data.type);
    // A record whose type has no prefab in the inventory makes no bait but stays in the saved
    // list.
    if (prefab == nullptr) continue;
    SceneObject& object = prefab->root->graph().instantiate(*prefab, data.position, identity);
    BaitComponent* bait = w.tryGet<BaitComponent>(object.entity());
    if (bait == nullptr) continue;
    bait->baitType = data.type;
    // A spawn time that is already set tells BaitInit that this bait has its record; createTime is
    // copied unchanged because expire() looks the record up by exact equality.
    bait->spawnTime = fromTotalSeconds(data.createTime);
    bait->createTime = data.createTime;
    log::message("Created from db: {} spawn time was {}", object.entity().index, formatGeneralDate(bait->spawnTime));
    last = object.entity();
  }
  // Only the last one is initialised here. The others still lack InitializedMarker, so newBaits_
  // hands them to BaitInit in an update.
  if (last) BaitInit(last, w.get<BaitComponent>(last));
}

void BaitSystem::onUpdate(float) {
  ecs::World& w = world();
  if (!newBaits_.empty()) {
    for (ecs::Entity e : newBaits_) BaitInit(e, w.get<BaitComponent>(e));
  }
  if (placedBaits_.empty()) return;
  // One reading of the clock serves the whole pass, so baits placed at the same moment for the
  // same time expire together.
  const DateTime now = Clock::device().utcNow();
  for (ecs::Entity e : placedBaits_) expire(e, w.get<BaitComponent>(e), now);
}

// Takes the stats as they stand now: an upgrade does not reach a bait already marked, but a bait
// restored at the next start gets the levels of that start, since the record holds only position,
// time and type.
void BaitSystem::BaitInit(ecs::Entity e, BaitComponent& bait) {
  ecs::World& w = world();
  if (w.has<InitializedMarker>(e)) return;
  bait.workRadius = statValue(StatType::baitRadius);
  bait.workPower = statValue(StatType::BaitPower);
  bait.workTime = statValue(StatType::BaitTime);
  // A zero spawn time means the bait was just dropped; only then does it get a record, stamped
  // with the present time.
  if (bait.spawnTime == DateTime{}) {
    const DateTime now = Clock::device().utcNow();
    // The record takes the bait's own position, where it went into the water: the boat may have
    // sailed on since the drop, and the record must name this bait whatever it did.
    BaitData record;
    record.position = bait.transform != nullptr ? bait.transform->position() : glm::vec3(0.0f);
    record.createTime = now.totalSeconds();
    record.type = bait.baitType;
    baitsPlacedList->mutableValue().push_back(record);
    baitsPlacedList->publish();
    bait.spawnTime = now;
    // The very same double as in the record, not one worked out again from spawnTime, so that the
    // == in expire() holds.
    bait.createTime = record.createTime;
    log::debug("Set as new: {} spawn time: {} saved time: {}", e.index, formatGeneralDate(now), record.createTime);
  }
  if (bait.workEffect != nullptr) {
    bait.workEffect->shapeRadius = bait.workRadius;
    // Both visuals grow with the radius: at 8 the emission rate is 16, and the ring's size is its
    // diameter, 16.
    bait.workEffect->rateOverTime = 2.0f * bait.workRadius;
  }
  if (bait.workArea != nullptr) bait.workArea->size = glm::vec2(2.0f * bait.workRadius);
  w.add<InitializedMarker>(e);
}

// Leaves a bait that still works untouched; otherwise takes its record out of the saved list,
// publishes the list and removes the bait from the scene. A bait with no matching record is
// removed all the same.
void BaitSystem::expire(ecs::Entity e, BaitComponent& bait, const DateTime& now) {
  if (stillWorks(bait.spawnTime, bait.workTime, now)) return;
  BaitDataList& list = baitsPlacedList->mutableValue();
  // The last record of this bait: its placing time and type, and its position where the record
  // has one (two baits dropped in the same tick are told apart by where they lie).
  const glm::vec3 at = bait.transform != nullptr ? bait.transform->position() : glm::vec3(0.0f);
  auto match = list.end();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->createTime == bait.createTime && it->type == bait.baitType) match = it;
  // Replaces the first pass's choice only where a record lies at exactly the bait's position. If
  // none does, for example because the bait has moved, the match by time and type stands, so the
  // record does not remain to bring the bait back at the next start.
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->createTime == bait.createTime && it->type == bait.baitType && it->position == at) match = it;
  if (match != list.end()) list.erase(match);
  baitsPlacedList->publish();
  ecs::World& w = world();
  w.remove<InitializedMarker>(e);
  if (bait.transform != nullptr) {
    bait.transform->object().graph().destroy(bait.transform->object());
  } else {
    w.destroy(e);
  }
}

}  // namespace dh::game
