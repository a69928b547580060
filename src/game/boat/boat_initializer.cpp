/*
 * Prepares the boat once its world starts: it finds the saved variables, works out the boat's
 * stats, bounds the saved values by those stats and fills the bars. The order matters. The level
 * is checked before it is read, the stats give the limits of the saved tank, hull and hold, and
 * zero health is filled before its bar shows it. The boat's own markers come last, so whoever
 * filters on them meets a finished boat.
 */
#include "game/boat/boat_initializer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/saved_value.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/boat/hud_components.hpp"
#include "game/boat/steering_components.hpp"
#include "game/economy/balance.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/translator.hpp"
#include "game/state/fish_list_variable.hpp"
#include "game/state/markers.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

namespace {
using S = buy_types::StatType;
std::string fmtNumber(float v) {
  return FloatExtension::Format(v);
}
}  // namespace

void BoatInitializer::SyncCurrency() {
  log::debug("Currency = " + Currency::currencies().logText());
}

// The checks capture their limits by value, so they keep the numbers given here even when the
// boat's stats change later; a new limit needs a new call.
void BoatInitializer::CheckSavedStats(ecs::World& w, float fuel, float health, float cargo, bool final) {
  constexpr float any = std::numeric_limits<float>::max();
  // The tank keeps its real limit either way. Hull and hold get the largest float instead, which
  // still leaves negative values out of range.
  if (!final) health = cargo = any;
  // The upper end is held at 0 so that a negative stat cannot turn the range upside down: a fuel
  // of 80 gives 0 to 80, one of -5 gives 0 to 0.
  requiredGlobal<FloatVariable>(w, "boatCurrentFuel")
      .setCheck([fuel](float& v) { return saved::checkRange(v, 0.0f, std::max(fuel, 0.0f), 0.0f); });
  requiredGlobal<FloatVariable>(w, "boatCurrentHealth")
      .setCheck([health](float& v) { return saved::checkRange(v, 0.0f, std::max(health, 0.0f), 0.0f); });
  requiredGlobal<FloatVariable>(w, "boatCurrentCargo")
      .setCheck([cargo](float& v) { return saved::checkRange(v, 0.0f, std::max(cargo, 0.0f), 0.0f); });
  // The list of caught fish gets the same limit as the cargo number, so the two saved forms of a
  // catch are held to one hold size.
  Variables::instance->catchedFish->setCheck([cargo](FishList& fish) { return checkCargo(fish, cargo); });
}

void BoatInitializer::onAwake() {
  // Fuel, the camera's and the sound's smoothing count frames: the window must not outrun 60.
  time().targetFrameRate = 60;
  ecs::World& w = world();
  boatCurrentLevel = &requiredGlobal<ecs::GlobalVariable<int>>(w, "boatCurrentLevel");
  boatCurrentCargo = &requiredGlobal<FloatVariable>(w, "boatCurrentCargo");
  boatCurrentFuel = &requiredGlobal<FloatVariable>(w, "boatCurrentFuel");
  boatCurrentHealth = &requiredGlobal<FloatVariable>(w, "boatCurrentHealth");
  // The experience comes from the shared variables and not from the world's globals, so they have
  // to exist first; throwing here keeps a null pointer from being read further down.
  if (Variables::instance == nullptr || Variables::instance->boatCurrentExp == nullptr)
    throw std::logic_error("the boat starts before the shared variables exist");
  boatCurrentExp = Variables::instance->boatCurrentExp;

  const ecs::Entity boatEntity = w.filter().with<BoatComponent>().build().first();
  const ecs::Entity expBar = w.filter().with<BoatExpBarComponent>().build().first();
  const ecs::Entity cargoBar = w.filter().with<CargoBarComponent>().build().first();
  const ecs::Entity healthBar = w.filter().with<BoatHealthBarComponent>().build().first();
  // Without a boat there are no stats to measure against: no check is set, no bar is filled and no
  // marker is added.
  if (!boatEntity) return;
  BoatComponent& boat = w.get<BoatComponent>(boatEntity);

  // A damaged save is put right here, where the stats say what a tank, a hull and a hold hold.
  boatCurrentLevel->setCheck([](int& level) { return saved::checkRange(level, 1, Balance::MaxLevel(S::level)); });
  // The cold's damage is 0 or more (the winter clamps it to the boat's cold capacity as it runs).
  if (boat.currentColdDamage != nullptr)
    boat.currentColdDamage->setCheck(
        [](float& v) { return saved::checkRange(v, 0.0f, std::numeric_limits<float>::max(), 0.0f); });
  // Read after its check is in place, as the level also picks the price that the experience bar
  // uses.
  boat.level = static_cast<float>(boatCurrentLevel->value());
  boat.health = BoatStats::GetHealth();
  boat.speed = BoatStats::GetSpeed();
  // Crew members are whole: a value of 2.9 gives 2.
  boat.crewSize = static_cast<std::int32_t>(std::trunc(Balance::GetValue(S::crewSize, -1)));
  boat.cargo = BoatStats::GetCargo();
  boat.power = BoatStats::GetPower();
  boat.radius = BoatStats::GetRadius();
  boat.fuel = Balance::GetValue(S::fuel, -1);
  // The main camera's height sets the default range; with no main camera the boat keeps the range
  // it already has.
  if (Transform* camera = MainCamera::Get(w)) boat.cameraDefaultRange = camera->localPosition().y;

  CheckSavedStats(w, boat.fuel, boat.health, boat.cargo, BoatStats::ExtrasLoaded());

  // 0 stands for a tank that was never filled. A tank saved at exactly 0 is filled too, as the two
  // look the same here.
  if (boatCurrentFuel->value() == 0.0f) boatCurrentFuel->setValue(boat.fuel);

  const float exp = boatCurrentExp->value();
  const float needed = Balance::GetPrice(S::level, boatCurrentLevel->value())[Currency::Type::Money];
  if (expBar) {
    auto& bar = w.get<BoatExpBarComponent>(expBar);
    if (bar.expSlider != nullptr) {
      bar.expSlider->interactable = false;  // a gauge, not a control
      bar.expSlider->setRange(0.0f, needed);
      bar.expSlider->setValue(exp);
    }
    if (bar.textOut != nullptr)
      bar.textOut->text = fmt::format("{} {} ({}/{})", Translator::Translate("Level"), boat.level,
                                      fmtNumber(exp), fmtNumber(needed));
    if (bar.textLvl != nullptr) bar.textLvl->text = fmt::format("{}", boat.level);
    w.add<InitializedMarker>(expBar);
  }
  // The hold is not topped up as fuel and health are: 0 is an empty hold and a valid amount.
  if (cargoBar) {
    auto& bar = w.get<CargoBarComponent>(cargoBar);
    if (bar.bar != nullptr) {
      bar.bar->interactable = false;
      bar.bar->setRange(0.0f, boat.cargo);
      bar.bar->setValue(boatCurrentCargo->value());
    }
    if (bar.textOut != nullptr)
      bar.textOut->text = fmt::format("{} ({}/{})", Translator::Translate("hold"),
                                      fmtNumber(boatCurrentCargo->value()), fmtNumber(boat.cargo));
    w.add<InitializedMarker>(cargoBar);
  }
  // Has to come before the bar below, which would otherwise show an empty hull in a new game.
  if (boatCurrentHealth->value() == 0.0f) boatCurrentHealth->setValue(boat.health);
  if (healthBar) {
    auto& bar = w.get<BoatHealthBarComponent>(healthBar);
    if (bar.bar != nullptr) {
      bar.bar->interactable = false;
      bar.bar->setRange(0.0f, boat.health);
      bar.bar->setValue(boatCurrentHealth->value());
    }
    if (bar.textOut != nullptr)
      bar.textOut->text = fmt::format("{} ({}/{})", Translator::Translate("hp"),
                                      fmtNumber(boatCurrentHealth->value()), fmtNumber(boat.health));
    w.add<InitializedMarker>(healthBar);
  }
  // The screen pieces look for a boat with InitializedMarker, so this line lets them start; the
  // cargo size and speed they read are set by now.
  w.add<InitializedMarker>(boatEntity);
  w.add<ActiveMarker>(boatEntity);
  SyncCurrency();
}

}  // namespace dh::game
