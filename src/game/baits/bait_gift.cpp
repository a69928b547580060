/*
 * Gives a crate's baits to the boat by publishing its item type on addItem once per item, then
 * saves the crate's flag and marks the entity taken. The marker takes it out of gifts_, so later
 * updates pass it by. At wake, crates whose flag is already saved go through the same take(), but
 * give nothing and show no notice.
 */
#include "game/baits/bait_gift.hpp"

#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/framework/shown.hpp"

namespace dh::game {

std::string baitGiftKey(const std::string& key) { return "baitGift." + key; }

void BaitGiftSystem::onAwake() {
  ecs::World& w = world();
  gifts_ = w.filter().with<BaitGiftComponent>().without<GiftTakenMarker>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  if (addItem == nullptr) addItem = &requiredGlobal<BuyItemEventEnum>(w, "addItem");
  // Crates given in an earlier run are gone from the sea.
  for (ecs::Entity e : gifts_) {
    BaitGiftComponent& gift = w.get<BaitGiftComponent>(e);
    if (saved::readInt(baitGiftKey(gift.key), 0, 0, 1) != 0) take(e, gift, false);
  }
  w.commit();
}

void BaitGiftSystem::onUpdate(float) {
  if (gifts_.empty()) return;
  ecs::World& w = world();
  const ecs::Entity be = boats_.first();
  const BoatComponent* boat = be ? w.tryGet<BoatComponent>(be) : nullptr;
  if (boat == nullptr || boat->transform == nullptr) return;
  const glm::vec3 b = boat->transform->position();
  for (ecs::Entity e : gifts_) {
    BaitGiftComponent& gift = w.get<BaitGiftComponent>(e);
    if (gift.transform == nullptr) continue;
    glm::vec3 d = gift.transform->position() - b;
    // Only the distance across the water counts: an offset of (6, 9, 0) measures 6 and is within a
    // radius of 8, though the full length is about 10.8.
    d.y = 0.0f;
    if (glm::length(d) > gift.radius) continue;
    // Next frame: the inventory's turn in this frame may have passed.
    for (int i = 0; i < gift.count; ++i) addItem->nextFrame(gift.type);
    store().setInt(baitGiftKey(gift.key), 1);
    log::debug("bait gift {} taken: {} x {}", gift.key, gift.count, static_cast<int>(gift.type));
    take(e, gift, true);
  }
}

void BaitGiftSystem::take(ecs::Entity e, BaitGiftComponent& gift, bool announce) {
  world().add<GiftTakenMarker>(e);
  if (gift.transform != nullptr) setShown(&gift.transform->object(), false);
  if (!announce || gift.notice == nullptr) return;
  SceneObject* notice = gift.notice;
  setShown(notice, true);
  // The callback keeps the notice's pointer rather than the gift, so it does not depend on the
  // component's place in memory; the notice itself must outlast the delay.
  tween::tweens().delayedCall(gift.noticeTime, [notice] { setShown(notice, false); });
}

}  // namespace dh::game
