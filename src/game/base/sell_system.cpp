/*
 * Carries out a sale when the sell signal is published, and turns trigger contacts into components
 * that systems can filter for. SellSystem unlocks the shop button on the first sale, starts the
 * boat's effects, empties the hold, moves the on-board wallet into the main one and refills fuel
 * and health. The money part runs even when no initialised boat exists. ColliderProvider adds
 * contact components to its own entity, and BaseColliderTriggerSystem reacts to those on bases.
 */
#include "game/base/sell_system.hpp"

#include "ecs/world.hpp"
#include "engine/core/key_value_store.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/ads/ads_requests.hpp"
#include "game/base/base_component.hpp"
#include "game/base/base_provider.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/hud_components.hpp"
#include "game/boat/steering_components.hpp"
#include "game/framework/shown.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

void ShopBtnProvider::provide(ecs::World& world, ecs::Entity entity) {
  // The base call supplies the BtnComponent; the marker added after it is what lets shopBtnFilter
  // tell this button from others with the same component.
  Provider<BtnComponent>::provide(world, entity);
  world.add<ShopBtnMarker>(entity);
}

void SellSystem::onAwake() {
  ecs::World& w = world();
  // The globals are fetched by name once and then used in onUpdate without null checks, so these
  // names must match the variables the scenes declare.
  cargoCurrent = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  currentHealth = &requiredGlobal<FloatVariable>(w, "boatCurrentHealth");
  currentFuel = &requiredGlobal<FloatVariable>(w, "boatCurrentFuel");
  sell = &requiredGlobal<ecs::GlobalSignal>(w, "sell");
  boatFilter = w.filter().with<BoatComponent, InitializedMarker>().build();
  shopBtnFilter = w.filter().with<BtnComponent, ShopBtnMarker>().build();
  lowCargoSigns_ = w.filter().with<LowCargoSignComponent>().build();
  cargoBars_ = w.filter().with<CargoBarComponent>().build();
}

void SellSystem::onUpdate(float) {
  if (!sell->isPublished()) return;
  ecs::World& w = world();
  for (ecs::Entity e : lowCargoSigns_) w.get<LowCargoSignComponent>(e).closeTimer = 0.0f;
  for (ecs::Entity e : cargoBars_) w.get<CargoBarComponent>(e).cdTimer = 0.0f;

  if (const ecs::Entity btnEntity = shopBtnFilter.first()) {
    BtnComponent& btn = w.get<BtnComponent>(btnEntity);
    // A button that cannot be pressed means the shop is still locked. The first sale unlocks it,
    // stores that fact and shows the finger; later sales find it interactable and skip the block,
    // so the finger is not shown again from here.
    if (btn.button != nullptr && !btn.button->interactable) {
      store().setInt("shopTutorial", 1);
      btn.button->interactable = true;
      if (btn.btnImage != nullptr) btn.btnImage->enabled = true;
      if (btn.transform != nullptr && btn.transform->childCount() > 0)
        setShown(&btn.transform->child(0)->object(), true);
      setShown(btn.finger, true);
    }
  }

  const ecs::Entity boatEntity = boatFilter.first();
  BoatComponent* boat = boatEntity ? &w.get<BoatComponent>(boatEntity) : nullptr;
  if (boat != nullptr) {
    if (ParticleEmitter* effect = boat->dollarsEffect) {
      // The number of effects already waiting is used as the delay in seconds, which spaces them
      // out: with none waiting the effect starts after 0 s, and a second sale right behind it
      // after 1 s. The count must be read before it is raised below, and it drops again one second
      // after the particle is emitted.
      tween::tweens().delayedCall(static_cast<float>(boat->currentEffectCount), [effect, boat] {
        effect->emit(1);
        tween::tweens().delayedCall(1.0f, [boat] { --boat->currentEffectCount; });
      });
      ++boat->currentEffectCount;
    }
    if (ParticleForceField* field = boat->filed) {
      // The pull begins one second after the sale, lasts one second at range 100 and is then
      // switched off by setting the range to 0.
      tween::tweens().delayedCall(1.0f, [field] {
        field->endRange = 100.0f;
        tween::tweens().delayedCall(1.0f, [field] { field->endRange = 0.0f; });
      });
    }
  }

  // This also ends the selling in BaseProvider, whose stay handler returns when the cargo is not
  // above zero.
  cargoCurrent->setValue(0.0f);
  // The base emptied the list when the boat came in; a fish booked since is sold with the hold, so
  // the list goes with it (the list, the hold and the on-board wallet are saved together).
  if (Variables::instance != nullptr && Variables::instance->catchedFish != nullptr &&
      !Variables::instance->catchedFish->value().empty())
    Variables::instance->catchedFish->setValue({});
  // The earnings must be added before the on-board wallet is reset; the other way round they would
  // be lost.
  Currency::currencies().add(Currency::onBoatCurrencies());
  Currency::onBoatCurrencies().ForceReset();

  // The rest needs the boat's stats and parts, while the hold and wallets are settled by now.
  if (boat == nullptr) return;
  // The boat's fuel and health members are its capacities, so copying them into the current values
  // fills both up.
  currentFuel->setValue(boat->fuel);
  currentHealth->setValue(boat->health);
  if (Transform* barrels = boat->barrels; barrels != nullptr && barrels->localScale() != glm::vec3(0.0f)) {
    // A tween still running on the barrels would go on writing their scale, so it is stopped
    // before the shrinking starts. The x scale stands for all three axes: from 0.8 they shrink
    // evenly to 0 in half a second.
    tween::tweens().kill(barrels);
    const float from = barrels->localScale().x;
    tween::tweens()
        .value(from, 0.0f, 0.5f, [barrels](float s) { barrels->setLocalScale(glm::vec3(s)); })
        .setTarget(barrels);
    if (boat->rodParent != nullptr) boat->rodParent->object().setActive(true);
  }
  requestInterstitial();
  if (boat->botActive) {
    boat->target = nullptr;
    log::error("BUYING DOES NOT WORK, FIX ME ASAP");
  }
}

template <class C>
void ColliderProvider::contact(SceneObject& other) {
  // The check is virtual, so ColliderTagProvider filters by tag here without a handler of its own.
  if (!accepts(other)) return;
  ecs::World* w = world();
  if (w == nullptr || !w->isAlive(entity())) return;
  // The component goes on this provider's entity and points at the other object.
  w->add<C>(entity(), C{&other});
}
// The header's inline trigger callbacks call these; an optimised build inlines the uses here and
// would emit none of them.
template void ColliderProvider::contact<TriggerEnterContact>(SceneObject& other);
template void ColliderProvider::contact<TriggerStayContact>(SceneObject& other);
template void ColliderProvider::contact<TriggerExitContact>(SceneObject& other);

void ColliderProvider::onTriggerExit(SceneObject& other) {
  // Checked here as well as in contact, because the removal below must not run when an object with
  // another tag leaves while an accepted one is still inside.
  if (!accepts(other)) return;
  contact<TriggerExitContact>(other);
  if (dynamic_cast<ColliderTagProvider*>(this) != nullptr)
    if (ecs::World* w = world(); w != nullptr && w->isAlive(entity()))
      w->remove<TriggerStayContact>(entity());
}

void BaseColliderTriggerSystem::onAwake() {
  ecs::World& w = world();
  // Requiring BaseComponent limits this system to bases; contacts on other entities are left for
  // whoever filters for them.
  entered_ = w.filter().with<BaseComponent, TriggerEnterContact>().build();
  exited_ = w.filter().with<BaseComponent, TriggerExitContact>().build();
  boats_ = w.filter().with<BoatComponent>().build();
}

void BaseColliderTriggerSystem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : entered_) {
    BaseComponent& base = w.get<BaseComponent>(e);
    if (base.animator != nullptr) base.animator->setTrigger(BaseProvider::GiveMoney);
    if (base.coins != nullptr) base.coins->play();
    // Removing the contact makes the animation and coins play once per entry instead of on each
    // update.
    w.remove<TriggerEnterContact>(e);
  }
  for (ecs::Entity e : exited_) {
    const ecs::Entity boat = boats_.first();
    if (!boat || w.has<LeaveBaseComponent>(boat)) return;
    w.add<LeaveBaseComponent>(boat, {2.0f, 2.0f});
    w.remove<TriggerExitContact>(e);
  }
}

}  // namespace dh::game
