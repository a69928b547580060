#pragma once
// The mine window: it shows the mine nearest to the boat (its currency, its store, the collect
// button and the two upgrade rows), collects the store into the main wallet, and draws the store.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::game {

// Which mine the window shows: the nearest to the boat, set up again when that changes or when the
// boat sails into a mine.
class SetupMineInterfaceSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter windows_;
  ecs::Filter mines_;
  ecs::Filter entered_;
  ecs::Filter boats_;
};

// The window's collect press moves the store into the main wallet; the button is pressable only
// while the mine holds something.
class CollectMineSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter clicked_;
  ecs::Filter windows_;
};

// The stored amount and the fill of the window's bar.
class MineSliderSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  ecs::Filter windows_;
};

}  // namespace dh::game
