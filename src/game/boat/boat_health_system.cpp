/*
 * Applies regeneration, hits and revival to the boat and shows its experience and cargo on the
 * bars. A published hit is either dodged or reduced by armor and taken from the health; a lethal
 * one removes ActiveMarker, drops the catch and opens the lose window after a delay.
 * BoatControllerSystem filters on that marker, so a wreck is not steered until a revive puts it
 * back along with fuel and health. The level and cargo systems redraw their bars when the variable
 * they watch is published.
 */
#include "game/boat/boat_health_system.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "game/analytics/analytics_event.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/animator.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visual.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/boat/hud_components.hpp"
#include "game/boat/ui_update_system.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/translator.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

// Hashed once, so the setBool calls pass a number instead of the name.
const int BoatHealthSystem::Dead = Animator::stringToHash("Dead");

namespace {
void emitOne(ParticleEmitter* e) {
  if (e != nullptr) e->emit(1);
}

// The boat model's material: on the active model's renderer object, else below the model parent.
Material* modelMaterial(BoatComponent& boat) {
  if (boat.boatMesh != nullptr)
    if (Material* m = boat.boatMesh->object().partInChildren<Material>()) return m;
  if (boat.modelParent != nullptr) return boat.modelParent->object().partInChildren<Material>();
  return nullptr;
}

// Switches whole objects, so whatever hangs below the radius display and the rod parent goes with
// them. The cargo value is not touched.
void setCargoVisible(BoatComponent& boat, bool visible) {
  if (boat.radiusUi != nullptr) boat.radiusUi->object().setActive(visible);
  if (boat.rodParent != nullptr) boat.rodParent->object().setActive(visible);
}
}  // namespace

void BoatHealthSystem::onAwake() {
  ecs::World& w = world();
  boatCurrentCargo = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  boatCurrentFuel = &requiredGlobal<FloatVariable>(w, "boatCurrentFuel");
  boatCurrentHealth = &requiredGlobal<FloatVariable>(w, "boatCurrentHealth");
  damage = &requiredGlobal<FloatEvent>(w, "damage");
  fishBigBoost3 = optionalGlobal<FlagVariable>(w, "fishBigBoost3");
  windowOpen = &requiredGlobal<TextEvent>(w, "windowOpen");
  revive = &requiredGlobal<ecs::GlobalSignal>(w, "revive");
  // Does not ask for ActiveMarker: a destroyed boat has lost it and must still be found here to be
  // revived.
  boatFilter = w.filter().with<BoatComponent, InitializedMarker>().build();
  bases_ = w.filter().with<BaseComponent>().build();
  damageUi_ = w.filter().with<DamageUiComponent>().build();
}

void BoatHealthSystem::onUpdate(float deltaTime) {
  const ecs::Entity boatEntity = boatFilter.first();
  if (!boatEntity) return;
  BoatComponent& boat = world().get<BoatComponent>(boatEntity);

  if (boat.invincibilityTimer > 0.0f) boat.invincibilityTimer -= deltaTime;
  // Skipped at full health, so the variable is not written without need. The clamp stops
  // overshoot: 99.9 plus 20 per second over 0.02 s would be 100.3 and ends at 100.
  if (boatCurrentHealth->value() < boat.health) {
    const float regenerated = boatCurrentHealth->value() + BoatStats::GetRegen() * deltaTime;
    boatCurrentHealth->setValue(std::clamp(regenerated, 0.0f, boat.health));
  }

  if (damage->isPublished()) {
    // With this boost on, the whole hit is dropped: the boat shows the effect and a pale flash,
    // and the health is not touched.
    if (flagOn(fishBigBoost3)) {
      emitOne(boat.dodgeEffect);
      // The dodge fade is targeted at boat.transform, so this ends one still running before the
      // next begins to write the same colour.
      if (boat.transform != nullptr) tween::tweens().kill(boat.transform);
      if (Material* m = modelMaterial(boat)) {
        const glm::vec4 own = m->getColor();
        // Fades to near white in 0.2 s, then runs the same blend from 1 back to 0. The blend at 0
        // is exactly the captured colour, so the material ends as it was read.
        tween::tweens()
            .value(0.0f, 1.0f, 0.2f,
                   [m, own](float t) { m->setColor(own + (glm::vec4(1.0f, 0.98f, 1.0f, 1.0f) - own) * t); })
            .setTarget(boat.transform)
            .onComplete([m, own] {
              tween::tweens().value(1.0f, 0.0f, 0.2f, [m, own](float t) {
                m->setColor(own + (glm::vec4(1.0f, 0.98f, 1.0f, 1.0f) - own) * t);
              });
            });
      }
      return;
    }
    // Armor is a percentage: a hit of 10 with armor 25 takes 7.5.
    const float hit = damage->last() * (1.0f - BoatStats::GetArmor() * 0.01f);
    boatCurrentHealth->setValue(boatCurrentHealth->value() - hit);
    if (hit == 2.0f) emitOne(boat.damage2Effect);
    if (hit == 1.0f) emitOne(boat.damage1Effect);
    flash(boat);
    if (boatCurrentHealth->value() > 0.0f) return;
    // A wreck that is hit again stays a wreck: the catch is already gone and the lose window open.
    if (world().has<ActiveMarker>(boatEntity)) destroyBoat(boatEntity, boat);
  }

  if (revive->isPublished()) reviveBoat(boatEntity, boat);
}

// Shows a hit in two places: the screen overlay fades in over 0.5 s and out over 1.5 s, while the
// model's material blends to red in 0.2 s.
void BoatHealthSystem::flash(BoatComponent& boat) {
  auto& tw = tween::tweens();
  if (const ecs::Entity e = damageUi_.first())
    if (ui::CanvasGroup* group = world().get<DamageUiComponent>(e).canvasGroup) {
      // A second hit during the fade starts again from the present alpha instead of leaving two
      // tweens writing it.
      tw.kill(&group->alpha);
      tw.fade(&group->alpha, 1.0f, 0.5f).onComplete([group] {
        tween::tweens().fade(&group->alpha, 0.0f, 1.5f);
      });
    }
  if (boat.transform != nullptr) tw.kill(boat.transform);
  if (Material* m = modelMaterial(boat)) {
    // Has to come before the colour is read. A flash still running is taken back first, or a
    // half-red tint would be captured as the model's own colour and restored as such.
    tw.rewind(m);
    const glm::vec4 own = m->getColor();
    tw.value(0.0f, 1.0f, 0.2f,
             [m, own](float t) { m->setColor(own + (glm::vec4(1.0f, 0.0f, 0.12f, 1.0f) - own) * t); })
        .setTarget(m)
        .onComplete([m, own] { m->setColor(own); });
  }
}

// Turns the boat into a wreck. Removing ActiveMarker keeps onUpdate from running this twice for
// one wreck and takes the boat out of the controller's filters.
void BoatHealthSystem::destroyBoat(ecs::Entity boatEntity, BoatComponent& boat) {
  world().remove<ActiveMarker>(boatEntity);
  // Weight, boat currencies and the list of caught fish all describe the same trip, so they are
  // cleared together.
  boatCurrentCargo->setValue(0.0f);
  Currency::onBoatCurrencies().ForceReset();
  if (Variables::instance != nullptr && Variables::instance->catchedFish != nullptr)
    Variables::instance->catchedFish->setValue({});
  if (boat.collider != nullptr) boat.collider->enabled = false;
  // The controller no longer handles this boat and so would not brake it; without this the wreck
  // could drift on at its last speed.
  if (boat.rb != nullptr) boat.rb->velocity = glm::vec3(0.0f);
  if (boat.animator != nullptr) boat.animator->setBool(Dead, true);
  if (boat.explosionEffect != nullptr) boat.explosionEffect->play();
  // Copying the pointer lets the delayed call hold the event itself and not this system.
  TextEvent* window = windowOpen;
  tween::tweens().delayedCall(1.0f, [window] { window->publish("lose"); }).setTarget(window);
  boat.invincibilityTimer = boat.invincibilityTime;
}

// Undoes destroyBoat: moves the boat to the nearest base, restores the collider and animation,
// refills fuel and health, then makes it active again. The catch stays lost.
void BoatHealthSystem::reviveBoat(ecs::Entity boatEntity, BoatComponent& boat) {
  boat.invincibilityTimer = boat.invincibilityTime;
  glm::vec3 position{0.0f};
  if (boat.transform != nullptr) {
    // Only bases closer than 1000 are considered. With none in reach, position keeps its initial
    // value and the boat returns at the origin.
    float best = 1000.0f;
    const glm::vec3 here = boat.transform->position();
    for (ecs::Entity e : bases_) {
      const Transform* base = world().get<BaseComponent>(e).transform;
      if (base == nullptr) continue;
      const float distance = glm::distance(base->position(), here);
      if (distance < best) {
        best = distance;
        position = base->position();
      }
    }
  }
  if (boat.collider != nullptr) boat.collider->enabled = true;
  if (boat.transform != nullptr) {
    boat.transform->setPosition(position);
    // A restart right after the revive must not put the wreck's position back.
    if (boat.boatSavedPos != nullptr) boat.boatSavedPos->setValue({position.x, position.y, position.z});
  }
  if (boat.animator != nullptr) boat.animator->setBool(Dead, false);
  // The hold is empty after a loss, so the barrels shrink from their present scale to nothing
  // within a second. The kill stops an earlier tween from writing the scale meanwhile.
  if (Transform* barrels = boat.barrels) {
    tween::tweens().kill(barrels);
    const float from = barrels->localScale().x;
    tween::tweens()
        .value(from, 0.0f, 1.0f, [barrels](float s) { barrels->setLocalScale(glm::vec3(s)); })
        .setTarget(barrels);
  }
  setCargoVisible(boat, true);
  // Refills to the maxima held in the component. The controller sets them only for an active boat,
  // so after a loss they date from its last active frame.
  boatCurrentFuel->setValue(boat.fuel);
  boatCurrentHealth->setValue(boat.health);
  // The check keeps the marker from being added twice if the revive reaches a boat that is still
  // active.
  if (!world().has<ActiveMarker>(boatEntity)) world().add<ActiveMarker>(boatEntity);
  boat.inWinterZone = false;
}

void BoatLevelSystem::onAwake() {
  ecs::World& w = world();
  // onUpdate uses the experience variable without a null check, so a wrong start order has to stop
  // here.
  if (Variables::instance == nullptr || Variables::instance->boatCurrentExp == nullptr)
    throw std::logic_error("the boat's level starts before the shared variables exist");
  boatCurrentExp = Variables::instance->boatCurrentExp;
  boatCurrentLevel = &requiredGlobal<ecs::GlobalVariable<int>>(w, "boatCurrentLevel");
  expBarFilter = w.filter().with<BoatExpBarComponent, InitializedMarker>().build();
  boatFilter = w.filter().with<BoatComponent, InitializedMarker>().build();
}

// Redraws the level bar when experience is published, after first raising the level if the bar is
// full.
void BoatLevelSystem::onUpdate(float) {
  if (!boatCurrentExp->isPublished()) return;
  const ecs::Entity barEntity = expBarFilter.first();
  const ecs::Entity boatEntity = boatFilter.first();
  if (!barEntity || !boatEntity) return;
  BoatExpBarComponent& bar = world().get<BoatExpBarComponent>(barEntity);
  BoatComponent& boat = world().get<BoatComponent>(boatEntity);
  // The slider's maximum is the price set on an earlier pass, so the test compares against the
  // level not yet raised. Reaching it exactly is enough: 100 of 100 levels up.
  if (bar.expSlider != nullptr && !(bar.expSlider->maxValue() > boatCurrentExp->value())) {
    log::debug("LVLUP In Level system");
    if (levelUpWhenFull(bar, boat, *boatCurrentLevel, *boatCurrentExp))
      reportAnalyticsEvent(world(), "NewLvl", "NewLvl", boatCurrentLevel->value());
  }
  // Read after the possible level-up, so the range and text below already show the price of the
  // new level.
  const float needed =
      Balance::GetPrice(buy_types::StatType::level, boatCurrentLevel->value())[Currency::Type::Money];
  if (bar.expSlider != nullptr) {
    bar.expSlider->setRange(0.0f, needed);
    bar.expSlider->setValue(boatCurrentExp->value());
  }
  // The text takes the slider's value when there is one, so the number and the bar agree.
  const float shown = bar.expSlider != nullptr ? bar.expSlider->value() : boatCurrentExp->value();
  if (bar.textOut != nullptr)
    bar.textOut->text =
        fmt::format("{} {} ({}/{})", Translator::Translate("Level"), boat.level, shown, needed);
  if (bar.textLvl != nullptr) bar.textLvl->text = fmt::format("{}", boat.level);
}

void BoatCargoSystem::onAwake() {
  ecs::World& w = world();
  cargoFilter = w.filter().with<CargoBarComponent, InitializedMarker>().build();
  boatFilter = w.filter().with<BoatComponent, InitializedMarker>().build();
  cargoCurrent = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
}

// Redraws when the weight is published. The controller sets the weight to its own value when the
// capacity changes, which brings the new range here although nothing was loaded.
void BoatCargoSystem::onUpdate(float) {
  if (!cargoCurrent->isPublished()) return;
  const ecs::Entity barEntity = cargoFilter.first();
  const ecs::Entity boatEntity = boatFilter.first();
  if (!barEntity || !boatEntity) return;
  CargoBarComponent& bar = world().get<CargoBarComponent>(barEntity);
  const BoatComponent& boat = world().get<BoatComponent>(boatEntity);
  if (bar.bar != nullptr) {
    // The range comes first so that the value is placed against the present capacity and not the
    // former one.
    bar.bar->setRange(0.0f, boat.cargo);
    bar.bar->setValue(cargoCurrent->value());
  }
  // The weight is cut to whole units for display, so 7.9 reads as 7, while the capacity is printed
  // as stored.
  if (bar.textOut != nullptr)
    bar.textOut->text = fmt::format("{} ({}/{})", Translator::Translate("hold"),
                                    static_cast<int>(cargoCurrent->value()), boat.cargo);
}

}  // namespace dh::game
