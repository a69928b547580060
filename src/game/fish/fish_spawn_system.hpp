#pragma once
// Keeps the spawners stocked: the full number of fish when the world starts, then one caught fish
// back whenever a spawner's countdown (unscaled time) runs out; shows the countdown near the boat
// and applies the placed baits.
#include <string>

#include "ecs/filter.hpp"
#include "ecs/system.hpp"

namespace dh::ecs {
class World;
}

namespace dh::game {

struct FishSpawnerComponent;
class SpawnTimeComponent;
struct FishComponent;

class FishSpawnSystem : public ecs::System {
 public:
  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // Places one fish of the spawner's pool in its home area and counts it as living.
  void SpawnFish(ecs::Entity spawner);
  // Readies a fish for a new life: full health, the coin bait's bonus, the markers of a living fish.
  void FishInit(ecs::Entity fish);

 private:
  void initialFill();
  void applySpawnBait(FishSpawnerComponent& spawner, SpawnTimeComponent& time);
  void updatePopUp(ecs::Entity spawnerEntity, FishSpawnerComponent& spawner, SpawnTimeComponent& time,
                   bool boatNear);
  void showPopUp(FishSpawnerComponent& spawner);
  void refreshPopUp(FishSpawnerComponent& spawner, SpawnTimeComponent& time);
  void hidePopUp(FishSpawnerComponent& spawner);
  bool respawn(ecs::Entity spawner);

  ecs::Filter spawners_;
  ecs::Filter unfilled_;
  ecs::Filter newFish_;
  ecs::Filter baits_;
  ecs::Filter popUps_;
  ecs::Filter freePopUps_;
  ecs::Filter caughtFish_;
  ecs::Filter boats_;
};

// A spawner that had its initial fill.
struct FilledSpawnerMarker {};

// The bonus a coin bait added to every value entry of a fish; it stays with the fish for the run and
// is added again whenever its value is rebuilt.
struct FishCoinBonusComponent {
  float amount = 0.0f;
};

// A caught fish leaves its spawner's count of living fish (the catching of the boat and of the bots
// call it when they book a catch); the spawner's countdown then brings a fish back. Nothing happens
// for a fish without a spawner.
void lowerSpawnerCount(ecs::World& world, const FishComponent& caught);

// "hh:mm:ss" of whole seconds, at least two digits each.
[[nodiscard]] std::string spawnerCountdownText(int seconds);

}  // namespace dh::game
