/*
 * Runs placed fish through a cycle kept in markers. A fish without InitializedMarker is started
 * once; one that has it but no ActiveMarker counts as caught and gets a timer in waiting_. When
 * the timer runs out the fish is restored and marked active, which takes it out of caught_ again.
 */
#include "game/fishing/placed_fish_system.hpp"

#include <algorithm>

#include "ecs/world.hpp"
#include "game/fish/fish_component.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

void PlacedFishSystem::onAwake() {
  ecs::World& w = world();
  fresh_ = w.filter().with<FishComponent>().without<InitializedMarker>().build();
  caught_ = w.filter().with<FishComponent, InitializedMarker>().without<ActiveMarker>().build();
  settings_ = w.filter().with<PlacedFishComponent>().build();
  waiting_.reserve(32);
}

void PlacedFishSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  for (ecs::Entity e : fresh_) {
    FishComponent& fish = w.get<FishComponent>(e);
    fish.currentHealth = fish.health;
    fish.isClose = true;
    w.add<InitializedMarker>(e);
    w.add<ActiveMarker>(e);
    w.add<CloseMarker>(e);
  }
  const ecs::Entity s = settings_.first();
  // Only the first settings entity counts. The delay is copied into the entry, so a later change
  // does not affect fish already waiting.
  const float respawnTime = s ? w.get<PlacedFishComponent>(s).respawnTime : 20.0f;
  // A fish stays in caught_ for its whole wait; without this check it would be queued again every
  // frame.
  for (ecs::Entity e : caught_)
    if (std::none_of(waiting_.begin(), waiting_.end(), [e](const Waiting& x) { return x.fish == e; }))
      waiting_.push_back({e, respawnTime});
  for (Waiting& x : waiting_) {
    x.timer -= deltaTime;
    if (x.timer > 0.0f || !w.isAlive(x.fish)) continue;
    FishComponent& fish = w.get<FishComponent>(x.fish);
    fish.currentHealth = fish.health;
    fish.targetedRods.clear();
    fish.healthBarEntity = {};
    fish.ChangeModelColor(fish.FishAliveColor);
    w.remove<CatchingMarker>(x.fish);
    w.remove<StopCatchingMarker>(x.fish);
    w.add<ActiveMarker>(x.fish);
  }
  // Same condition as above, so revived and dead fish leave together once the loop is over.
  std::erase_if(waiting_, [&](const Waiting& x) { return x.timer <= 0.0f || !w.isAlive(x.fish); });
}

}  // namespace dh::game
