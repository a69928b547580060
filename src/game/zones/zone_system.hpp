#pragma once
// Level zones: circles the boat cannot leave below the zone's level. The barrier (the zone's first
// child) shows while the zone is locked; a locked boat inside the circle is stopped as soon as its
// bow points out of it, and can turn back in. A boat outside the circle is free.
#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "game/state/variables.hpp"

namespace dh::game {

class ZoneSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

 private:
  IntVariable* boatCurrentLevel = nullptr;
  ecs::Filter zones_;
  ecs::Filter boats_;
};

}  // namespace dh::game
