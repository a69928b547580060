#pragma once
// The heads-up display: the three bars follow their variables, one named window at a time, the
// low-cargo sign's time, the fuel gauge, and the catch information blocks (made one per caught fish,
// gone when their time runs out).
#include <string>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/scene/field_reader.hpp"
#include "game/boat/boat_globals.hpp"

namespace dh {
class SceneGraph;
}

namespace dh::game {

class BoatCurrentExp;
struct BoatComponent;
struct BoatExpBarComponent;
struct CatchedInfoComponent;
struct FishComponent;

class UiUpdateSystem : public ecs::System {
 public:
  static const int Full;
  ecs::Filter cargoFilter;
  ecs::Filter boatFilter;
  ecs::Filter expBarFilter;
  ecs::Filter boatHealthFilter;
  ecs::Filter windowsFilter;
  ecs::Filter lowCargoActiveFilter;
  BoatCurrentExp* boatCurrentExp = nullptr;
  ecs::GlobalVariable<int>* boatCurrentLevel = nullptr;
  FloatVariable* boatCargoCurrent = nullptr;
  FloatVariable* boatCurrentHealth = nullptr;
  TextEvent* windowOpen = nullptr;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  void expUpdate();
  void cargoUpdate();
  void healthUpdate();
};

// The cargo bar's text: "hold is full" when full, else "hold" and (weight/capacity), each rounded
// to one decimal with halves to the even neighbour.
[[nodiscard]] std::string cargoBarText(float weight, float capacity);

// One level-up when the experience bar is full (its maximum not above the experience): the level
// rises by one, the experience goes to 0, the boat's level follows and the level-up effect plays.
// Returns whether it levelled up. The level and the heads-up display share it, so whichever runs
// first in a frame levels up and the other finds the experience at 0.
bool levelUpWhenFull(BoatExpBarComponent& bar, BoatComponent& boat, ecs::GlobalVariable<int>& level,
                     ecs::GlobalVariable<float>& exp);

// Removes the catch information blocks whose time ran out.
class InfoWindowSystem : public ecs::System {
 public:
  ecs::Filter infoFilter;
  void onAwake() override;
  void onUpdate(float deltaTime) override;
};

// Keeps the fuel gauges at the fuel left: the screen's line, with its warning while it runs low,
// and the ring beside the hull.
class FuelUiSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter gauges_;
  ecs::Filter boatGauges_;
  ecs::Filter boats_;
  FloatVariable* currentFuel_ = nullptr;
  ecs::GlobalSignal* languageChanged_ = nullptr;  // absent without the framework's scene
  int shownPercent_ = -1;
};

// Puts up catch information blocks, one per kind of fish just caught: its picture, its name, how
// many of it are in the hold and what the catches of that kind brought while the block shows,
// stacked under the blocks still showing. A catch of a kind on the board joins its block and keeps
// it up. Nothing when the scene has no block window.
class CatchInfoBoard {
 public:
  void build(ecs::World& world);
  void show(ecs::World& world, SceneGraph& graph, const FishComponent& fish, int countInHold);

 private:
  static void addEarned(CatchedInfoComponent& info, const FishComponent& fish);
  static void draw(CatchedInfoComponent& info, int countInHold);
  ecs::Filter windows_;
  ecs::Filter shown_;
};

}  // namespace dh::game
