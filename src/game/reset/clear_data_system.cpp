#include "game/reset/clear_data_system.hpp"

#include <cmath>
#include <utility>

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/widget.hpp"
#include "game/base/sell_system.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/steering_components.hpp"
#include "game/collections/collection_components.hpp"
#include "game/collections/collection_system.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/shown.hpp"
#include "game/framework/widget_behaviours.hpp"
#include "game/state/loading_window.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

using buy_types::StatType;

namespace {

// Back to the value the scene gives the variable, then assigned again so that the change is
// published and saved like any other.
template <class T>
void resetVariable(ecs::GlobalVariable<T>* v) {
  if (v == nullptr) return;
  v->reset();
  v->setValue(v->initialValue());
}

float truncatedValue(StatType stat) {
  return std::trunc(Balance::GetValue(stat, Variables::savedStatLevel(stat)));
}

}  // namespace

bool resetKeepsKey(const ClearDataComponent& rules, std::string_view key) {
  for (const std::string& k : rules.keepKeys)
    if (key == k) return true;
  for (const std::string& p : rules.keepPrefixes)
    if (key.starts_with(p)) return true;
  for (const std::string& s : rules.keepSuffixes)
    if (key.ends_with(s)) return true;
  return false;
}

void ClearDataSystem::onAwake() {
  ecs::World& w = world();
  rules_ = w.filter().with<ClearDataComponent>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  startPoints_ = w.filter().with<StartPosComponent>().build();
  overlays_ = w.filter().with<LoadingWindowComponent>().build();
  collections_ = w.filter().with<DDECollections, CollectionsComponent, InitializedMarker>().build();
  buttons_ = w.filter().with<BtnComponent>().build();
}

void ClearDataSystem::fade(float from, float to, bool hideAfter) {
  const ecs::Entity e = overlays_.first();
  if (!e) return;
  ui::CanvasGroup* group = world().get<LoadingWindowComponent>(e).loading;
  if (group == nullptr) return;
  const float seconds = world().get<LoadingWindowComponent>(e).loadingTime;
  if (group->owner != nullptr) group->owner->setActive(true);
  group->alpha = from;
  tween::tweens()
      .value(from, to, seconds, [group](float a) { group->alpha = a; })
      .setTarget(group)
      .onComplete([group, hideAfter] {
        if (hideAfter && group->owner != nullptr) group->owner->setActive(false);
      });
}

void ClearDataSystem::onUpdate(float) {
  const ecs::Entity rules = rules_.first();
  if (!rules) return;
  ClearDataComponent& c = world().get<ClearDataComponent>(rules);
  if (c.clearDataEvent == nullptr || !c.clearDataEvent->isPublished()) return;
  fade(0.0f, 1.0f, false);
  const ecs::Entity overlay = overlays_.first();
  const float seconds = overlay ? world().get<LoadingWindowComponent>(overlay).loadingTime : 0.0f;
  // Each request runs its own reset when its delay ends.
  tween::tweens().delayedCall(seconds, [this, rules] {
    if (!world().isAlive(rules)) return;
    ClearData(rules);
    fade(1.0f, 0.0f, true);
  });
}

void ClearDataSystem::ClearData(ecs::Entity rulesEntity) {
  ecs::World& w = world();
  ClearDataComponent& c = w.get<ClearDataComponent>(rulesEntity);
  log::message("Starting over: the progress is reset");

  // 1. The store is emptied of the progress; what a new game keeps is written back at once. The
  // saved globals are kept as they are in memory: the reset ones are written again below.
  std::vector<std::pair<std::string, StoreValue>> kept;
  for (const std::string& key : store().keys())
    if (resetKeepsKey(c, key))
      if (std::optional<StoreValue> v = store().value(key)) kept.emplace_back(key, std::move(*v));
  store().deleteAll();
  for (const auto& [key, value] : kept) store().setValue(key, value);

  // 2-4. The collections start over.
  resetVariable(c.collectionLevels);
  for (auto* v : c.powerUpBool) resetVariable(v);
  for (auto* v : c.catchedFish) resetVariable(v);

  // 5. The boat's levels.
  resetVariable(c.boatLevel);
  if (Variables::instance != nullptr)
    for (StatType stat : c.boatLevelStats)
      if (IntVariable* const* level = Variables::instance->statCurrentLevel.find(stat); level != nullptr)
        resetVariable(*level);

  // 6-7. The boat rebuilt from the reset levels.
  const ecs::Entity boatEntity = boats_.first();
  BoatComponent* boat = boatEntity ? w.tryGet<BoatComponent>(boatEntity) : nullptr;
  if (boat != nullptr) {
    if (c.boatLevel != nullptr) boat->level = static_cast<float>(c.boatLevel->value());
    boat->health = truncatedValue(StatType::health);
    boat->speed = truncatedValue(StatType::speed);
    boat->crewSize = static_cast<std::int32_t>(truncatedValue(StatType::crewSize));
    boat->cargo = truncatedValue(StatType::cargo);
    boat->power = truncatedValue(StatType::power);
    boat->radius = truncatedValue(StatType::radius);
    boat->fuel = truncatedValue(StatType::fuel);
    if (Transform* barrels = boat->barrels) {
      const float from = barrels->localScale().x;
      tween::tweens().value(from, 0.0f, 1.0f, [barrels](float s) { barrels->setLocalScale(glm::vec3(s)); }).setTarget(barrels);
    }
    if (boat->radiusUi != nullptr) setShown(&boat->radiusUi->object(), true);
    if (boat->rodParent != nullptr) setShown(&boat->rodParent->object(), true);
  }

  // 8-9. The boat's running values, then its health full.
  for (auto* v : c.dynamicBoatData) resetVariable(v);
  // The experience goes with the level it was gathering towards.
  if (Variables::instance != nullptr && Variables::instance->boatCurrentExp != nullptr)
    resetVariable<float>(Variables::instance->boatCurrentExp);
  if (c.boatCurrentHealth != nullptr && boat != nullptr) c.boatCurrentHealth->setValue(boat->health);

  // 10. The collections' badge goes out; their pages show the new game.
  for (ecs::Entity e : collections_) {
    CollectionsComponent& cc = w.get<CollectionsComponent>(e);
    if (cc.alarmMark != nullptr) cc.alarmMark->setActive(false);
    for (ecs::Entity page : cc.descriptionProviders) drawCollectionPage(w, w.get<DDECollections>(e), cc, page);
  }

  // 11. The collections and shop buttons are locked as in a new game.
  for (ecs::Entity e : buttons_) {
    if (!w.has<CollectionsBtnMarker>(e) && !w.has<ShopBtnMarker>(e)) continue;
    BtnComponent& btn = w.get<BtnComponent>(e);
    if (btn.button != nullptr) btn.button->interactable = false;
    if (btn.btnImage != nullptr) btn.btnImage->enabled = false;
    if (btn.transform != nullptr && btn.transform->childCount() > 0) setShown(&btn.transform->child(0)->object(), false);
    setShown(btn.finger, false);
  }

  // 12. Back at the start point.
  if (const ecs::Entity start = startPoints_.first(); start && boat != nullptr && boat->transform != nullptr)
    if (Transform* at = w.get<StartPosComponent>(start).transform) {
      const glm::vec3 p = at->position();
      boat->transform->setPosition(p);
      if (c.boatSavedPos != nullptr) c.boatSavedPos->setValue({p.x, p.y, p.z});
    }

  // 13. The start wall's first child shows again.
  if (c.fillCargoToContin != nullptr && c.fillCargoToContin->transform().childCount() > 0)
    setShown(&c.fillCargoToContin->transform().child(0)->object(), true);
}

}  // namespace dh::game
