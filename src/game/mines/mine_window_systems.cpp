/*
 * Points the mine window at the mine nearest to the active boat, empties that mine into the main
 * wallet on a press, and keeps the shown amount and slider up to date. SetupMineInterfaceSystem
 * chooses the mine and stores it in the window component, where the other two systems read it. The
 * button only puts an OnClickMarker on the window; CollectMineSystem does the work and takes the
 * marker off. MineSliderSystem serves only windows with an InitializedMarker, which the setup adds
 * last.
 */
#include "game/mines/mine_window_systems.hpp"

#include <glm/geometric.hpp>
#include <limits>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "game/base/sell_system.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/framework/float_extension.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/nearest_structure.hpp"
#include "game/mines/mine_update_system.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

void SetupMineInterfaceSystem::onAwake() {
  ecs::World& w = world();
  windows_ = w.filter().with<MineInterfaceComponent>().build();
  mines_ = w.filter().with<MineComponent>().build();
  entered_ = w.filter().with<MineComponent, TriggerEnterContact>().build();
  boats_ = w.filter().with<BoatComponent, InitializedMarker, ActiveMarker>().build();
}

void SetupMineInterfaceSystem::onUpdate(float) {
  ecs::World& w = world();
  auto window = windows_.begin();
  if (window == windows_.end()) return;
  const ecs::Entity windowEntity = *window;
  MineInterfaceComponent& ui = w.get<MineInterfaceComponent>(windowEntity);

  // Sailing into a mine sets the window up again, so that its rows show the mine just reached.
  for (ecs::Entity e : entered_) {
    ui.mineProvider = e;
    // Clearing shownMine makes the comparison below fail, so the setup runs even when the nearest
    // mine is the one already shown.
    ui.shownMine = ecs::Entity{};
    if (w.has<InitializedMarker>(windowEntity)) w.remove<InitializedMarker>(windowEntity);
  }

  const Transform* boat = activeBoat(w, boats_);
  if (boat == nullptr) return;
  const ecs::Entity nearest = nearestOnThePlane<MineComponent>(w, mines_, *boat);
  if (nearest.isNull()) return;
  ui.mineProvider = nearest;
  if (nearest == ui.shownMine) return;
  ui.shownMine = nearest;
  // Crediting keeps amounts at 0 or above, so -1 makes the slider system write its text even when
  // the new mine holds just as much as the former one.
  ui.shownValue = -1.0f;

  MineComponent& mine = w.get<MineComponent>(nearest);
  if (ui.iconMineResource != nullptr) ui.iconMineResource->sprite = currencyIcon(mine.mineCurrencyType);
  // MineUpdateSystem has to have made the attributes by now: shownMine is already set, so rows
  // skipped here are not tried again until the mine changes or one is entered.
  if (ui.capacityPrefab != nullptr && mine.capacity) ui.capacityPrefab->Init(*mine.capacity);
  if (ui.incomePrefab != nullptr && mine.income) ui.incomePrefab->Init(*mine.income);
  // The handler keeps the entity and checks it at the press, since the window may be gone by then.
  // Further presses before the marker is handled add nothing.
  if (ui.collect != nullptr)
    ui.collect->onClick = [&w, windowEntity] {
      if (w.isAlive(windowEntity) && !w.has<OnClickMarker>(windowEntity)) w.add<OnClickMarker>(windowEntity);
    };
  if (!w.has<InitializedMarker>(windowEntity)) w.add<InitializedMarker>(windowEntity);
}

void CollectMineSystem::onAwake() {
  ecs::World& w = world();
  clicked_ = w.filter().with<MineInterfaceComponent, OnClickMarker>().build();
  windows_ = w.filter().with<MineInterfaceComponent>().build();
}

void CollectMineSystem::onUpdate(float) {
  ecs::World& w = world();
  bool changed = false;
  for (ecs::Entity e : clicked_) {
    MineInterfaceComponent& ui = w.get<MineInterfaceComponent>(e);
    if (MineComponent* mine = w.isAlive(ui.mineProvider) ? w.tryGet<MineComponent>(ui.mineProvider) : nullptr) {
      const float amount = mine->currentValue();
      if (CurrencyVariable* wallet = mainWalletOrNull()) wallet->add(CurrencyTuple{mine->mineCurrencyType, amount});
      // The time of the last crediting stays, so what the mine earned since then still arrives at
      // its next turn.
      mine->setCurrentValue(0.0f);
      MineUpdateSystem::drawFill(*mine);
      log::message("mine {} collected {}", mine->mineName, amount);
    }
    // Taken off even when the mine is gone, or the same press would be answered again at the next
    // update.
    w.remove<OnClickMarker>(e);
    changed = true;
  }
  if (changed) w.commit();
  // Runs after the collecting, so a mine just emptied disables its button in the same update.
  for (ecs::Entity e : windows_) {
    MineInterfaceComponent& ui = w.get<MineInterfaceComponent>(e);
    if (ui.collect == nullptr || !w.isAlive(ui.mineProvider)) continue;
    if (MineComponent* mine = w.tryGet<MineComponent>(ui.mineProvider))
      ui.collect->interactable = mine->currentValue() > 0.0f;
  }
}

void MineSliderSystem::onAwake() {
  windows_ = world().filter().with<MineInterfaceComponent, InitializedMarker>().build();
}

void MineSliderSystem::onUpdate(float) {
  ecs::World& w = world();
  for (ecs::Entity e : windows_) {
    MineInterfaceComponent& ui = w.get<MineInterfaceComponent>(e);
    if (!w.isAlive(ui.mineProvider)) continue;
    MineComponent* mine = w.tryGet<MineComponent>(ui.mineProvider);
    if (mine == nullptr) continue;
    const float value = mine->currentValue();
    if (value == ui.shownValue) continue;
    ui.shownValue = value;
    if (ui.rewardText != nullptr) ui.rewardText->text = FloatExtension::Format(value);
    // An amount of 60 with a capacity of 240 sets the slider to 0.25; without capacity it is set
    // to 0 instead of dividing by 0.
    const float cap = mine->capacity ? mine->capacity->value : 0.0f;
    if (ui.slider != nullptr) ui.slider->setValue(cap > 0.0f ? value / cap : 0.0f);
  }
}

}  // namespace dh::game
