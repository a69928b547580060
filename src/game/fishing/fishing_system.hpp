#pragma once
// The catching: fish in the fishing radius get rods, lose health at a rate capped by their
// shortest catching time, and at zero health go into the hold; a full hold lets them go with a
// warning; a fish that leaves the radius is let go and heals.
#include <glm/vec3.hpp>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"
#include "engine/physics/collider.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/ui_update_system.hpp"

namespace dh::game {

class BoatCurrentExp;
class HapticsEvent;
struct BoatComponent;
struct FishComponent;

class FishingSystem : public ecs::System {
 public:
  ecs::Filter boatFilter;
  ecs::Filter rodFilter;
  ecs::Filter fishAllFilter;
  ecs::Filter fishCatchingFilter;
  ecs::Filter fishStopCatchingFilter;
  BoatCurrentExp* boatCurrentExp = nullptr;
  ecs::GlobalVariable<int>* boatTeamBuilding = nullptr;
  FloatVariable* boatCurrentCargo = nullptr;
  FloatVariable* boatCurrentHealth = nullptr;
  float startTime = 0.0f;
  FlagVariable* fishEnemyBoost1 = nullptr;
  FlagVariable* fishEnemyBoost3 = nullptr;
  FlagVariable* vibro = nullptr;
  HapticsEvent* hapticsEvent = nullptr;  // the full-hold warning's vibration, while `vibro` is on
  FlagVariable* fishBigEnemyBoost1 = nullptr;
  FlagVariable* fishBigEnemyBoost2 = nullptr;
  FlagVariable* fishBigEnemyBoost3 = nullptr;
  FlagVariable* fishBigBoost2 = nullptr;
  std::vector<ecs::Entity> SortedFish;
  physics::LayerMask losLayers = 0;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Lets one fish go: it heals, its rods and its bar are freed, its catching markers go.
  void StopCatchingFish(ecs::Entity fishEntity);

 private:
  // Returns false when no bar was free for the fish: the rest of the frame's catching waits.
  [[nodiscard]] bool hookAndWearDown(ecs::Entity fishEntity, BoatComponent& boat, glm::vec3 boatPos,
                                     float deltaTime);
  void cargoFullWarning(BoatComponent& boat);
  void book(ecs::Entity fishEntity, FishComponent& fish, BoatComponent& boat);
  void releaseBar(FishComponent& fish);

  ecs::Filter healthBars_;
  ecs::Filter freeHealthBars_;
  ecs::Filter fishCanvas_;
  ecs::Filter cargoBars_;
  ecs::Filter collections_;  // a catch is counted only where there are collections
  CatchInfoBoard catchInfo_;
  ecs::Filter expEvents_;
};

}  // namespace dh::game
