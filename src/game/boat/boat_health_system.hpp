#pragma once
// Regeneration, hits (armor, dodge, feedback), destruction with the loss of the trip's catch, and
// the revive at the nearest base.
#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "game/boat/boat_globals.hpp"

namespace dh {
class Transform;
namespace ui {
struct CanvasGroup;
}
}  // namespace dh

namespace dh::game {

struct BoatComponent;

// The screen overlay that flashes red on a hit.
struct DamageUiComponent {
  Transform* ui = nullptr;
  ui::CanvasGroup* canvasGroup = nullptr;
};

class BoatHealthSystem : public ecs::System {
 public:
  static const int Dead;
  FloatVariable* boatCurrentCargo = nullptr;
  FloatVariable* boatCurrentFuel = nullptr;
  FloatVariable* boatCurrentHealth = nullptr;
  FloatEvent* damage = nullptr;
  FlagVariable* fishBigBoost3 = nullptr;
  TextEvent* windowOpen = nullptr;
  ecs::GlobalSignal* revive = nullptr;
  ecs::Filter boatFilter;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  void destroyBoat(ecs::Entity boatEntity, BoatComponent& boat);
  void reviveBoat(ecs::Entity boatEntity, BoatComponent& boat);
  void flash(BoatComponent& boat);
  ecs::Filter bases_;
  ecs::Filter damageUi_;
};

class BoatLevelSystem : public ecs::System {
 public:
  ecs::GlobalVariable<float>* boatCurrentExp = nullptr;
  ecs::GlobalVariable<int>* boatCurrentLevel = nullptr;
  ecs::Filter expBarFilter;
  ecs::Filter boatFilter;

  void onAwake() override;
  void onUpdate(float deltaTime) override;
};

class BoatCargoSystem : public ecs::System {
 public:
  ecs::Filter cargoFilter;
  ecs::Filter boatFilter;
  // The weight in the hold (a float: fish weights add up in whole units, but the bar shows it as
  // the game keeps it).
  FloatVariable* cargoCurrent = nullptr;

  void onAwake() override;
  void onUpdate(float deltaTime) override;
};

}  // namespace dh::game
