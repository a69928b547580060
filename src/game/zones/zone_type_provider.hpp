#pragma once
// The winter zone's trigger: while a collider tagged "Player" stays inside, the boat counts as in
// the winter zone and its snow falls; leaving ends both.
#include "ecs/filter.hpp"
#include "engine/scene/behaviour.hpp"

namespace dh::game {

class ZoneTypeProvider : public BehaviourOf<ZoneTypeProvider> {
 public:
  void onTriggerStay(SceneObject& other) override;
  void onTriggerExit(SceneObject& other) override;

 private:
  void setInWinter(bool inside);
  ecs::Filter boats_;  // built the first time a boat touches the trigger
};

}  // namespace dh::game
