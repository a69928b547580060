/*
 * Each update first recomputes the cost of living fish that carry RefreshMarker, then tests a
 * share of the living fish for closeness and adds or removes their CloseMarker. The filters both
 * steps walk are built in onAwake. The record's isClose mirrors the marker, so the two must change
 * together.
 */
#include "game/fish/fish_active_system.hpp"

#include <glm/geometric.hpp>

#include "ecs/world.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_spawn_system.hpp"
#include "game/fish/fish_value.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

void FishActiveSystem::onAwake() {
  ecs::World& w = world();
  // The cast gives null when the variable is absent or holds another type; refreshValues then
  // passes 0.
  fishMult_ = dynamic_cast<ecs::GlobalVariable<int>*>(w.globals().findByName("fishMult"));
  boats_ = w.filter().with<BoatComponent>().build();
  living_ = w.filter().with<FishComponent, InitializedMarker, ActiveMarker>().build();
  toRefresh_ = w.filter().with<FishComponent, InitializedMarker, ActiveMarker, RefreshMarker>().build();
}

void FishActiveSystem::onUpdate(float /*deltaTime*/) {
  refreshValues();
  closeTest();
}

bool FishActiveSystem::FishInHome(const FishComponent& fish, const glm::vec3& p) {
  const glm::vec3& s = fish.spawnerPosition;
  const float a = fish.spawnerMaxPatrolArea;
  return p.x > s.x - a && p.x < s.x + a && p.z > s.z - a && p.z < s.z + a;
}

void FishActiveSystem::refreshValues() {
  if (toRefresh_.empty()) return;
  ecs::World& w = world();
  const FishValueFactors factors = FishValueFactors::current(fishMult_ != nullptr ? fishMult_->value() : 0);
  for (ecs::Entity e : toRefresh_) {
    // The marker is the request: taking it off here means one rebuild for each time it is set.
    w.remove<RefreshMarker>(e);
    FishComponent* fish = w.tryGet<FishComponent>(e);
    if (fish == nullptr) continue;
    const FishCoinBonusComponent* bonus = w.tryGet<FishCoinBonusComponent>(e);
    refreshFishCost(*fish, factors, bonus != nullptr ? bonus->amount : 0.0f);
  }
}

void FishActiveSystem::closeTest() {
  ecs::World& w = world();
  const ecs::Entity boatEntity = boats_.first();
  const BoatComponent* boat = boatEntity ? w.tryGet<BoatComponent>(boatEntity) : nullptr;
  if (boat == nullptr || boat->transform == nullptr) return;
  const glm::vec3 b = boat->transform->position();
  const std::int64_t frame = dh::time().frameCount;
  // The fish tested this frame are those at indices i with (frame + i) a multiple of ten.
  std::int64_t i = 0;
  // On frame 123 this is (10 - 3) % 10 = 7, so indices 7, 17, 27 are tested. On frame 120 the
  // outer remainder turns 10 into 0.
  const std::int64_t first = (kTestEveryFrames - frame % kTestEveryFrames) % kTestEveryFrames;
  std::int64_t next = first;
  w.each<FishComponent>(living_, [&](ecs::Entity e, FishComponent& fish) {
    // Counted before any return, so that the index stays the fish's place in this walk even when a
    // fish is skipped.
    const std::int64_t index = i++;
    if (index != next) return;
    next += kTestEveryFrames;
    if (fish.transform == nullptr) return;
    const glm::vec3 p = fish.transform->position();
    const glm::vec3 d = p - b;
    // Squared lengths are compared, 150 * 150 = 22500, which needs no square root; height counts
    // in the distance.
    const bool close =
        fish.alwaysMoving || glm::dot(d, d) < kCloseDistance * kCloseDistance || !FishInHome(fish, p);
    if (close && !fish.isClose) {
      w.add<CloseMarker>(e);
      fish.isClose = true;
    } else if (!close && fish.isClose) {
      w.remove<CloseMarker>(e);
      fish.isClose = false;
    }
  });
}

}  // namespace dh::game
