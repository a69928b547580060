#pragma once
// Sets the boat's stats, fills a new game's fuel and health and fills the bars, once when the
// world first runs the boat's systems.
//
// It runs as the first system's start-up step rather than as an initializer: the main scene loads
// into a world that the boot scene already started, and there a scene's initializers run before
// its objects (and so the boat) exist.
#include "ecs/filter.hpp"
#include "ecs/global_variable.hpp"
#include "ecs/system.hpp"
#include "game/boat/boat_globals.hpp"

namespace dh::game {

class BoatCurrentExp;

class BoatInitializer : public ecs::System {
 public:
  ecs::GlobalVariable<int>* boatCurrentLevel = nullptr;
  BoatCurrentExp* boatCurrentExp = nullptr;
  FloatVariable* boatCurrentCargo = nullptr;
  FloatVariable* boatCurrentFuel = nullptr;
  FloatVariable* boatCurrentHealth = nullptr;

  void onAwake() override;
  void onUpdate(float) override {}

  // The main wallet in the log.
  static void SyncCurrency();

  // Puts the checks of the saved tank, hull and hold in place for a boat of these stats. The hull and
  // the hold grow with the markets and the medals, which arrive with a later scene than the boat:
  // until they are there (`final` false) only what no boat can hold is refused, so a restart never
  // cuts a real catch down to the bare hold.
  static void CheckSavedStats(ecs::World& w, float fuel, float health, float cargo, bool final);
};

}  // namespace dh::game
