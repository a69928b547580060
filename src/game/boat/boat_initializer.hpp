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
};

}  // namespace dh::game
