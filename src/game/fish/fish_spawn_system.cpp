/*
 * Moves fish through a cycle of entity markers: SpawnFish takes a pooled copy and strips its
 * markers, the end of onUpdate hands it to FishInit, and a fish without ActiveMarker waits until
 * respawn gives it to FishInit again. SpawnTimeComponent holds the state these steps share, a
 * stored count of living fish and a countdown that runs while that count is below fishNormalCount.
 * Countdown pop-ups are lent to spawners in a similar way, with InitializedMarker meaning taken.
 * onAwake has to build the filters first, because the other steps loop over them.
 */
#include "game/fish/fish_spawn_system.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <optional>

#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/render/scene_parts.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/text.hpp"
#include "game/baits/bait_component.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/steering_components.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_entity_ref.hpp"
#include "game/fish/fish_provider.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

namespace {
constexpr float kPopUpTweenSeconds = 0.5f;

SceneGraph& graphOf(const Transform& t) {
  return t.object().graph();
}
}  // namespace

// Hours, then the minutes left over, then the seconds: 3725 gives 1, 62 - 60 = 2 and 5, so
// "01:02:05".
std::string spawnerCountdownText(int s) {
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 - (s / 3600) * 60, s % 60);
}

// The spawner is found through the reference kept in the fish, and a null or dead one ends the
// call. The lower count is what lets the countdown in onUpdate run; the fish itself is left as it
// is.
void lowerSpawnerCount(ecs::World& world, const FishComponent& caught) {
  const ecs::Entity spawner = toEntity(caught.spawnerEntity);
  if (spawner.isNull() || !world.isAlive(spawner)) return;
  if (SpawnTimeComponent* time = world.tryGet<SpawnTimeComponent>(spawner))
    time->setFishCurrentCount(time->fishCurrentCount() - 1);
}

void FishSpawnSystem::onAwake() {
  ecs::World& w = world();
  spawners_ = w.filter().with<FishSpawnerComponent, SpawnTimeComponent>().build();
  unfilled_ =
      w.filter().with<FishSpawnerComponent, SpawnTimeComponent>().without<FilledSpawnerMarker>().build();
  // Both markers missing means a fish not yet readied. A caught fish that still has
  // InitializedMarker stays out of this filter and has to wait for its spawner's countdown.
  newFish_ = w.filter().with<FishComponent>().without<InitializedMarker, ActiveMarker>().build();
  baits_ = w.filter().with<BaitComponent, InitializedMarker>().build();
  popUps_ = w.filter().with<SpawnerTimerOutComponent>().build();
  freePopUps_ = w.filter().with<SpawnerTimerOutComponent>().without<InitializedMarker>().build();
  caughtFish_ = w.filter().with<FishComponent>().without<ActiveMarker>().build();
  boats_ = w.filter().with<BoatComponent>().build();
  initialFill();
}

void FishSpawnSystem::initialFill() {
  if (unfilled_.empty()) return;
  ecs::World& w = world();
  for (ecs::Entity e : unfilled_) {
    // A scene loaded after the world started brings its spawners later: they are filled when first
    // seen, so a spawner is filled once whichever scene it comes in.
    if (w.has<FilledSpawnerMarker>(e)) continue;
    // Marked before the transform check, so a spawner without a transform is passed over once and
    // not tried again.
    w.add<FilledSpawnerMarker>(e);
    FishSpawnerComponent& spawner = w.get<FishSpawnerComponent>(e);
    SpawnTimeComponent& time = w.get<SpawnTimeComponent>(e);
    if (spawner.transform == nullptr) continue;
    // Fish placed in the scene make the spawner's stock as they are.
    if (spawner.transform->childCount() > 0) {
      time.setFishCurrentCount(static_cast<std::int32_t>(spawner.transform->childCount()));
      continue;
    }
    if (spawner.fishPrefab) spawner.pool.objectToPool = spawner.fishPrefab.root->behaviour<FishProvider>();
    // Given a template, this makes as many idle copies as the loop below takes out, so the pool is
    // empty again after the fill.
    spawner.pool.CreatePool(graphOf(*spawner.transform), spawner.fishNormalCount);
    for (int i = 0; i < spawner.fishNormalCount; ++i) SpawnFish(e);
    // SpawnFish counted up from the stored number: with 4 stored and 10 fish placed the count
    // stands at 14, and this line sets it to the 10 children really there.
    time.setFishCurrentCount(static_cast<std::int32_t>(spawner.transform->childCount()));
    time.elapsedTime = static_cast<float>(time.time);
    time.elapsedTimeRounded = time.time;
    time.setLast(Clock::device().utcNow());
  }
}

// Expects a spawner with a transform. The fish is placed and counted here but is not yet alive in
// the game's sense: FishInit does that later, through newFish_.
void FishSpawnSystem::SpawnFish(ecs::Entity e) {
  ecs::World& w = world();
  FishSpawnerComponent& spawner = w.get<FishSpawnerComponent>(e);
  SpawnTimeComponent& time = w.get<SpawnTimeComponent>(e);
  const glm::vec3 p = spawner.transform->position();
  Random& random = Random::shared();
  // The upper bound is left out for whole numbers, so a radius of 5 gives offsets from -5 to 4.
  // The height stays that of the spawner.
  const int dx = random.range(-spawner.spawnRadius, spawner.spawnRadius);
  const int dz = random.range(-spawner.spawnRadius, spawner.spawnRadius);
  const glm::vec3 at(p.x + static_cast<float>(dx), p.y, p.z + static_cast<float>(dz));
  SceneObject& object =
      spawner.pool.Get(graphOf(*spawner.transform), at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), spawner.transform);
  const ecs::Entity fishEntity = object.entity();
  if (FishComponent* fish = w.tryGet<FishComponent>(fishEntity)) {
    fish->spawnerEntity = toEntityRef(e);
    fish->spawnerPosition = p;
    fish->spawnerMaxPatrolArea = static_cast<float>(spawner.maxPatrolArea);
    fish->transform = &object.transform();
    fish->position = at;
    fish->alwaysMoving = spawner.fishAlwaysMoving;
  }
  // A copy may still carry markers from its template or an earlier life. With InitializedMarker or
  // ActiveMarker left on, newFish_ would not match it and FishInit would not run.
  w.remove<InitializedMarker>(fishEntity);
  w.remove<ActiveMarker>(fishEntity);
  w.remove<TargetMarker>(fishEntity);
  spawner.fishes.push_back(fishEntity);
  time.setFishCurrentCount(time.fishCurrentCount() + 1);
}

void FishSpawnSystem::onUpdate(float /*deltaTime*/) {
  ecs::World& w = world();
  const ecs::Entity boatEntity = boats_.first();
  const BoatComponent* boat = boatEntity ? w.tryGet<BoatComponent>(boatEntity) : nullptr;
  const bool hasBoat = boat != nullptr && boat->transform != nullptr;
  const glm::vec3 b = hasBoat ? boat->transform->position() : glm::vec3(0.0f);
  const float step = dh::time().unscaledDeltaTime;
  // Comes before the loop, so that a spawner which has just arrived has its fish and a full
  // countdown before either is read.
  initialFill();
  // The view the pop-ups keep clear of the boat in (a screen of any size: only where things lie
  // against each other counts).
  std::optional<ui::Camera> camera;
  if (Transform* t = MainCamera::Get(w); t != nullptr) {
    camera.emplace();
    camera->position = t->position();
    camera->rotation = t->rotation();
    if (const auto* part = t->object().part<render::CameraPart>()) camera->fieldOfView = part->fieldOfView;
    camera->viewportSize = {1000.0f, 1000.0f};
  }

  for (ecs::Entity e : spawners_) {
    FishSpawnerComponent* spawner = w.tryGet<FishSpawnerComponent>(e);
    SpawnTimeComponent* time = w.tryGet<SpawnTimeComponent>(e);
    if (spawner == nullptr || time == nullptr || spawner->transform == nullptr) continue;
    applySpawnBait(*spawner, *time);
    if (w.has<PopUpTimerMarker>(e)) {
      const glm::vec3 at = spawner->transform->position();
      const float d = hasBoat ? glm::distance(at, b) : 0.0f;
      const bool near = hasBoat && d < static_cast<float>(spawner->timerShowRadius) &&
                        popUpClearOfBoat(*spawner, at, b, boat->radius, camera ? &*camera : nullptr);
      updatePopUp(e, *spawner, *time, near);
    }
    // With a full stock the countdown stands still. Once it has reached zero, a later frame calls
    // respawn; if no caught fish is waiting, the time stays there and the next frame tries again.
    if (time->fishCurrentCount() < spawner->fishNormalCount) {
      if (time->elapsedTime > 0.0f) {
        time->elapsedTime -= step;
      } else if (respawn(e)) {
        time->elapsedTime = static_cast<float>(time->time);
        // The pop-up redraws only when the countdown passes the whole second it last showed: that
        // second goes back to the full period with the countdown, or the pop-up would stay at zero.
        time->elapsedTimeRounded = time->time;
        time->setLast(Clock::device().utcNow());
        // Neither respawn nor FishInit touches the count, so it is raised here, unlike in
        // SpawnFish, which counts its own fish.
        time->setFishCurrentCount(time->fishCurrentCount() + 1);
      }
    }
  }

  for (ecs::Entity e : newFish_) {
    // FishInit changes these markers while the loop runs, so they are read from the entity again
    // instead of relying on the filter.
    if (w.has<InitializedMarker>(e) || w.has<ActiveMarker>(e) || !w.has<FishComponent>(e)) continue;
    FishInit(e);
  }
}

// The first spawn bait in reach shortens the period, and timeBoosted keeps a second one from doing
// so again: 60 seconds with a power of 20 become 40. A countdown under way keeps its remaining
// time; the shorter period counts from the next reset.
void FishSpawnSystem::applySpawnBait(FishSpawnerComponent& spawner, SpawnTimeComponent& time) {
  if (time.timeBoosted) return;
  ecs::World& w = world();
  const glm::vec3 p = spawner.transform->position();
  for (ecs::Entity baitEntity : baits_) {
    const BaitComponent* bait = w.tryGet<BaitComponent>(baitEntity);
    if (bait == nullptr || bait->transform == nullptr) continue;
    if (bait->baitType != buy_types::ItemType::baitSpawnUp) continue;
    if (glm::distance(bait->transform->position(), p) > bait->workRadius) continue;
    time.time -= static_cast<std::int32_t>(bait->workPower);
    time.timeBoosted = true;
    return;
  }
}

// Revives the first inactive fish whose spawner reference is this one, so a spawner gets back its
// own fish and no new object is made. False means none is waiting, and the caller then leaves
// countdown and count alone.
bool FishSpawnSystem::respawn(ecs::Entity spawner) {
  ecs::World& w = world();
  const EntityRef self = toEntityRef(spawner);
  for (ecs::Entity e : caughtFish_) {
    if (w.has<ActiveMarker>(e)) continue;
    const FishComponent* fish = w.tryGet<FishComponent>(e);
    if (fish == nullptr || fish->spawnerEntity != self) continue;
    FishInit(e);
    return true;
  }
  return false;
}

// Serves both new and caught fish, and expects one without ActiveMarker, as both callers check.
// Position and home data are not set here: SpawnFish has written them for pooled fish.
void FishSpawnSystem::FishInit(ecs::Entity e) {
  ecs::World& w = world();
  FishComponent& fish = w.get<FishComponent>(e);
  fish.currentHealth = fish.health;
  fish.targetedRods = {};
  fish.multAcceleration = 1.0f;
  fish.forceBackHome = 1;
  fish.minTimeCatching += Random::shared().range(-0.1f, 0.1f);

  if (fish.transform != nullptr) {
    const glm::vec3 p = fish.transform->position();
    for (ecs::Entity baitEntity : baits_) {
      const BaitComponent* bait = w.tryGet<BaitComponent>(baitEntity);
      if (bait == nullptr || bait->transform == nullptr) continue;
      if (glm::distance(p, bait->transform->position()) > bait->workRadius) continue;
      // priceBoosted limits a fish to one coin bait, and since it is not cleared here, a revived
      // fish keeps its bonus without gaining another. The power is cut to a whole number: 5.7 adds
      // 5 to every cost entry, so 10 becomes 15.
      if (bait->baitType != buy_types::ItemType::baitCoinsUp || fish.priceBoosted) continue;
      const float bonus = static_cast<float>(static_cast<std::int32_t>(bait->workPower));
      for (Cost& c : fish.cost) c.value += bonus;
      w.add<FishCoinBonusComponent>(e, {bonus});
      if (fish.goldGlow != nullptr) fish.goldGlow->setActive(true);
      fish.priceBoosted = true;
    }
  }

  // A revived fish may still have this marker from its last life, a new one does not.
  if (!w.has<InitializedMarker>(e)) w.add<InitializedMarker>(e);
  w.add<ActiveMarker>(e);
  w.add<RefreshMarker>(e);
  w.commit();
}

void FishSpawnSystem::updatePopUp(ecs::Entity /*spawnerEntity*/, FishSpawnerComponent& spawner,
                                  SpawnTimeComponent& time, bool boatNear) {
  // The pop-up needs both a boat near enough and fish missing. A spawner with full stock hides it
  // even beside the boat.
  if (boatNear && time.fishCurrentCount() != spawner.fishNormalCount) {
    if (spawner.timerOutCurrent)
      refreshPopUp(spawner, time);
    else
      showPopUp(spawner);
  } else {
    hidePopUp(spawner);
  }
}

// Reuses a free pop-up before making a new one. The text and the growing are left to refreshPopUp,
// which runs from the next update on.
void FishSpawnSystem::showPopUp(FishSpawnerComponent& spawner) {
  ecs::World& w = world();
  const glm::vec3 p = spawner.transform->position();
  for (ecs::Entity e : freePopUps_) {
    if (w.has<InitializedMarker>(e)) continue;  // taken by another spawner this frame
    SpawnerTimerOutComponent& popUp = w.get<SpawnerTimerOutComponent>(e);
    if (popUp.transform != nullptr) popUp.transform->setPosition(p);
    spawner.timerOutCurrent = e;
    w.add<InitializedMarker>(e);
    return;
  }
  // The new copy is not tied to this spawner yet. It has no owner until a later call finds it
  // among the free pop-ups and claims it.
  if (spawner.timerPrefab)
    graphOf(*spawner.transform).instantiate(spawner.timerPrefab, p, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Redraws once the time has fallen to the second last shown: from 60, a time of 59.4 shows 59, and
// the next redraw waits until 59 or less.
void FishSpawnSystem::refreshPopUp(FishSpawnerComponent& spawner, SpawnTimeComponent& time) {
  if (time.elapsedTime > static_cast<float>(time.elapsedTimeRounded)) return;
  SpawnerTimerOutComponent* popUp = world().tryGet<SpawnerTimerOutComponent>(spawner.timerOutCurrent);
  // The pop-up entity no longer has its component. Dropping the reference lets the next update
  // show another one.
  if (popUp == nullptr) {
    spawner.timerOutCurrent = ecs::kNullEntity;
    return;
  }
  const int s = static_cast<int>(time.elapsedTime);
  time.elapsedTimeRounded = s;
  if (popUp->timeOut != nullptr) popUp->timeOut->text = spawnerCountdownText(s);
  Transform* t = popUp->transform;
  // A scale of exactly zero marks a hidden pop-up, so the growing starts once and later redraws
  // leave the scale alone.
  if (t != nullptr && t->localScale() == glm::vec3(0.0f)) {
    tween::tweens()
        .value(0.0f, 1.0f, kPopUpTweenSeconds, [t](float v) { t->setLocalScale(glm::vec3(v)); })
        .setTarget(t);
  }
}

void FishSpawnSystem::hidePopUp(FishSpawnerComponent& spawner) {
  if (!spawner.timerOutCurrent) return;
  ecs::World& w = world();
  const ecs::Entity e = spawner.timerOutCurrent;
  // Cleared at once, so the spawner stops updating this pop-up while it shrinks.
  spawner.timerOutCurrent = ecs::kNullEntity;
  SpawnerTimerOutComponent* popUp = w.tryGet<SpawnerTimerOutComponent>(e);
  if (popUp == nullptr) return;
  Transform* t = popUp->transform;
  if (t == nullptr) {
    w.remove<InitializedMarker>(e);
    return;
  }
  tween::TweenManager& tw = tween::tweens();
  // Stops a growing tween still running on this transform, as both would write the scale. The
  // shrink then starts from the size reached so far.
  tw.kill(t);
  const float from = t->localScale().x;
  ecs::World* worldPtr = &w;
  // The marker goes when the shrink ends and not before, so no other spawner can claim the pop-up
  // while it is still visible.
  tw.value(from, 0.0f, kPopUpTweenSeconds, [t](float v) { t->setLocalScale(glm::vec3(v)); })
      .setTarget(t)
      .onComplete([worldPtr, e] { worldPtr->remove<InitializedMarker>(e); });
}

}  // namespace dh::game
