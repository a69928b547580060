/*
 * Carries the close fish through one movement step per frame. An update first takes the last
 * step's results out of the slots, then refills the slots from the records, then queues a chain of
 * jobs: rays from the boat, capsule casts towards the targets, and the move itself. The jobs work
 * through raw pointers into fixed arrays, so nothing may resize these or refill a slot while the
 * chain runs. onAwake has to come before the first update, as it makes the job system and the
 * filters and finds the damage event.
 */
#include "game/fish/fish_moving_system.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <stdexcept>

#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_physics.hpp"
#include "engine/scene/transform.hpp"
#include "game/boat/boat_component.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_entity_ref.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/state/markers.hpp"

namespace dh::game {

namespace {
int& workerSetting() {
  static int workers = 1;  // see docs/jobs.md: one thread moves the sea near the boat fastest
  return workers;
}

using Clock = std::chrono::steady_clock;
}  // namespace

// A negative count becomes 0, so -3 means the same as 0. The value is read when a system awakes;
// one that already has its job system keeps its workers.
void setFishWorkerCount(int workers) {
  workerSetting() = std::max(workers, 0);
}

int fishWorkerCount() {
  return workerSetting();
}

FishMovingSystem::FishMovingSystem()
    : fishData_(ACTIVE_FISH_COUNT),
      spawnersFishes_(SPAWNERS_FISH_COUNT),
      commands_(ACTIVE_FISH_COUNT),
      results_(ACTIVE_FISH_COUNT),
      targetRaycastCommand_(ACTIVE_FISH_COUNT),
      targetResults_(ACTIVE_FISH_COUNT),
      transformsArray_(ACTIVE_FISH_COUNT, nullptr),
      ranges_(ACTIVE_FISH_COUNT) {}

// jobs_ is null if onAwake never got as far as creating it. Otherwise queued work has to end
// first, since it holds pointers into the arrays and params_.
FishMovingSystem::~FishMovingSystem() {
  if (jobs_) jobs_->waitAll();
}

void FishMovingSystem::onAwake() {
  ecs::World& w = world();
  // The cast also gives null for an event of this name that carries another type, so both cases
  // end in the exception below. After that copyBack can use damage_ without a check.
  damage_ = dynamic_cast<ecs::GlobalEvent<float>*>(w.globals().findByName("damage"));
  if (damage_ == nullptr)
    throw std::invalid_argument("FishMovingSystem: the scene declares no float event \"damage\"");
  moving_ = w.filter().with<FishComponent, InitializedMarker, CloseMarker>().build();
  boats_ = w.filter().with<BoatComponent, InitializedMarker, ActiveMarker>().build();
  jobs_ = std::make_unique<jobs::JobSystem>(fishWorkerCount());
}

void FishMovingSystem::onUpdate(float deltaTime) {
  ecs::World& w = world();
  const ecs::Entity boatEntity = boats_.first();
  // Only the first matching boat counts. Without one, or with no close fish, nothing moves, and
  // results not yet copied stay in their slots for a later update.
  const BoatComponent* boat = boatEntity ? w.tryGet<BoatComponent>(boatEntity) : nullptr;
  if (boat == nullptr || boat->transform == nullptr || moving_.empty()) return;

  // The previous frame's work is over by now (see below); this wait only collects it.
  jobs_->wait(handle_);
  handle_ = {};
  const auto started = Clock::now();

  rangeCount_ = 0;
  siblingCount_ = 0;
  const glm::vec3 b = boat->transform->position();
  const float r = boat->radius;

  // Every record takes its results before any slot is refilled: a fish's slot can change from frame
  // to frame, and filling slot i must not overwrite results that a later fish still has to read.
  w.each<FishComponent>(moving_, [&](ecs::Entity e, FishComponent& fish) { copyBack(e, fish); });

  // Slots are dense and moveIdx is one-based, so that 0 can mean no slot. With fish A, B and C,
  // where B has no transform, A gets slot 0 and C slot 1, and their moveIdx values are 1, 0 and 2.
  int i = 0;
  unslotted_ = 0;
  w.each<FishComponent>(moving_, [&](ecs::Entity e, FishComponent& fish) {
    // The arrays are fixed: fish beyond them (in filter order) wait for a free slot.
    if (i >= ACTIVE_FISH_COUNT || fish.transform == nullptr) {
      // Zero makes the next copyBack skip this fish, so its record keeps the values it has now.
      fish.moveIdx = 0;
      if (fish.transform != nullptr) ++unslotted_;
      return;
    }
    fish.moveIdx = i + 1;
    transformsArray_[static_cast<std::size_t>(i)] = fish.transform;

    FishData& d = fishData_[static_cast<std::size_t>(i)];
    d.ID = e;
    d.position = fish.position;
    d.currentVelocity = fish.currentVelocity;
    d.target = fish.targetPoint;
    d.activeStateTimer = fish.activeStateTimer;
    d.calmTimer = fish.calmTimer;
    d.activeState = fish.activeState;
    d.normalState = fish.normalState;
    d.additionalSpeedPerSec = fish.additionalSpeedPerSec;
    d.multAcceleration = fish.multAcceleration;
    d.detectionRadius = fish.detectionRadius;
    d.attackTimer = fish.attackTimer;
    d.targetedRods = static_cast<float>(fish.targetedRods.size());
    d.forceBackHome = fish.forceBackHome;
    d.damage = fish.damage;
    d.dealedDamage = 0.0f;
    d.behaviourType = fish.behaviorType;
    d.spawnerData.position = fish.spawnerPosition;
    d.spawnerData.maxPatrolArea = fish.spawnerMaxPatrolArea;
    d.spawnerData.range =
        fish.behaviorType == FishBehaviorType::attacker ? siblingRange(fish) : SpawnerRange{};
    d.fFishSpeed = 0.0f;
    // Reading the pose here also brings the parents' cached matrices up to date, so that the jobs
    // only read them.
    d.transformPosition = fish.transform->position();
    d.transformRotation = fish.transform->rotation();
    ++i;
  });
  fishCount_ = i;
  if (unslotted_ > 0 && !warnedOverflow_) {
    warnedOverflow_ = true;
    log::warning("FishMovingSystem: {} close fish beyond the {} movement slots wait for a free slot",
                 unslotted_, ACTIVE_FISH_COUNT);
  }
  if (fishCount_ == 0) return;

  ScenePhysics* physics = boat->transform->object().graph().physics();
  schedule(physics, b, r, deltaTime);
  mainSeconds_ = std::chrono::duration<double>(Clock::now() - started).count();
  // The casts lock the physics world until they are done, and the next frame's physics step and any
  // system that makes or moves a collider would change it: the work is collected before returning.
  jobs_->wait(handle_);
}

// Moves one fish's results from its slot to its record. moveIdx alone is not enough: if the fish
// left the filter holding moveIdx 5, slot 4 may since have gone to another fish, and the ID
// comparison then leaves the record unchanged.
void FishMovingSystem::copyBack(ecs::Entity e, FishComponent& fish) {
  const int j = fish.moveIdx - 1;
  if (j < 0 || j >= ACTIVE_FISH_COUNT) return;
  const FishData& d = fishData_[static_cast<std::size_t>(j)];
  if (d.ID != e) return;
  fish.calmTimer = d.calmTimer;
  fish.activeStateTimer = d.activeStateTimer;
  fish.fFishSpeed = d.fFishSpeed;
  fish.forceBackHome = d.forceBackHome;
  fish.attackTimer = d.attackTimer;
  fish.position = d.position;
  fish.currentVelocity = d.currentVelocity;
  fish.targetPoint = d.target;
  fish.multAcceleration = d.multAcceleration;
  if (d.dealedDamage > 0.0f) damage_->nextFrame(d.dealedDamage);
  // Copied once: a fish that is not moved again must not bite twice.
  fishData_[static_cast<std::size_t>(j)].ID = ecs::kNullEntity;
}

// Gives the stretch of spawnersFishes_ that holds the positions of one spawner's fish. The first
// attacker of a spawner appends them, and later ones find the same range by id. With siblingCount_
// at 40 and 12 usable fish, the range is {40, 12} and siblingCount_ becomes 52. The positions are
// copies taken before the jobs start, so moving one fish does not change what its siblings read.
SpawnerRange FishMovingSystem::siblingRange(const FishComponent& fish) {
  const std::int64_t id = fish.spawnerEntity.id;
  for (int k = 0; k < rangeCount_; ++k)
    if (ranges_[static_cast<std::size_t>(k)].first == id) return ranges_[static_cast<std::size_t>(k)].second;
  SpawnerRange range{siblingCount_, 0};
  ecs::World& w = world();
  if (const FishSpawnerComponent* spawner = w.tryGet<FishSpawnerComponent>(toEntity(fish.spawnerEntity))) {
    for (ecs::Entity sibling : spawner->fishes) {
      if (siblingCount_ >= SPAWNERS_FISH_COUNT) break;  // the rest of the school is not avoided
      const FishComponent* other = w.tryGet<FishComponent>(sibling);
      if (other == nullptr || other->transform == nullptr) continue;
      spawnersFishes_[static_cast<std::size_t>(siblingCount_++)] = other->transform->position();
      ++range.count;
    }
  }
  if (range.count == 0) range.startIndex = 0;
  // Each slotted fish adds at most one entry and the table is as long as the slots, so it has room
  // for every spawner of a frame.
  if (rangeCount_ < static_cast<int>(ranges_.size()))
    ranges_[static_cast<std::size_t>(rangeCount_++)] = {id, range};
  return range;
}

// Queues the chain and keeps its last handle for the caller to wait on. A cast batch starts only
// after the job that fills its commands. The move starts after both batches, since it reads both
// hit arrays and overwrites the poses that the earlier jobs read.
void FishMovingSystem::schedule(ScenePhysics* physics, const glm::vec3& boatPosition, float boatRadius,
                                float deltaTime) {
  const int n = fishCount_;
  params_.seed = static_cast<std::uint32_t>(Random::shared().range(0, 2147483647));
  params_.deltaTime = deltaTime;
  params_.slowRods = attributeValue(AttributeId::slowRods);
  params_.boatPosition = boatPosition;
  params_.boatRadius = boatRadius;

  FishData* data = fishData_.data();
  physics::RayCastCommand* rays = commands_.data();
  physics::CircleCastCommand* capsules = targetRaycastCommand_.data();
  const physics::RayHit* rayHits = results_.data();
  const physics::RayHit* capsuleHits = targetResults_.data();
  const glm::vec3* siblings = spawnersFishes_.data();
  Transform* const* transforms = transformsArray_.data();
  const physics::LayerMask mask = mask_;
  const MovementParams* params = &params_;

  jobs::JobSystem& jobs = *jobs_;
  jobs::JobHandle prepared = jobs.scheduleParallelFor(n, kChunk, [=](int begin, int end) {
    for (int k = begin; k < end; ++k) {
      const glm::vec3 p = data[k].transformPosition;
      const glm::vec3 d = p - params->boatPosition;
      // Only a fish within its detection radius asks whether a wall hides the boat (moveFish): the
      // others cast nothing (a zero-length ray hits nothing at once).
      const float distance = glm::length(d);
      // With a detection radius of 25, a fish 20 away gets a ray of length 20, and one 25 or 30
      // away gets length 0.
      rays[k] = physics::rayOnPlane(params->boatPosition, d, distance < data[k].detectionRadius ? distance : 0.0f,
                                    mask);
    }
  });
  jobs::JobHandle rayBatch;
  if (physics != nullptr) {
    rayBatch = physics->world().scheduleRayCasts(jobs, {rays, static_cast<std::size_t>(n)},
                                                 {results_.data(), static_cast<std::size_t>(n)}, kChunk,
                                                 std::span<const jobs::JobHandle>(&prepared, 1));
  } else {
    // Without physics the hits are reset, as the array may still hold those of an earlier frame.
    std::fill_n(results_.begin(), n, physics::RayHit{});
    rayBatch = prepared;
  }
  jobs::JobHandle targeted = jobs.scheduleParallelFor(
      n, kChunk,
      [=](int begin, int end) {
        for (int k = begin; k < end; ++k) {
          const glm::vec3 p = data[k].transformPosition;
          // The aim is 2 above the target. For a target 30 away at the same height the length is
          // about 30.07; for a target at the fish's own position it is 2, straight up. The zero
          // check below covers a target exactly 2 below, where dividing would give NaN.
          const glm::vec3 d = data[k].target - p + glm::vec3(0.0f, 2.0f, 0.0f);
          const float length = glm::length(d);
          const glm::vec3 dir = length > 0.0f ? d / length : glm::vec3(0.0f);
          capsules[k] = physics::capsuleOnPlane(p, p + glm::vec3(0.0f, 10.0f, 0.0f), 2.0f, dir, length, mask);
        }
      },
      {rayBatch});
  jobs::JobHandle capsuleBatch;
  if (physics != nullptr) {
    capsuleBatch = physics->world().scheduleCircleCasts(
        jobs, {capsules, static_cast<std::size_t>(n)}, {targetResults_.data(), static_cast<std::size_t>(n)},
        kChunk, std::span<const jobs::JobHandle>(&targeted, 1));
  } else {
    std::fill_n(targetResults_.begin(), n, physics::RayHit{});
    capsuleBatch = targeted;
  }
  // Iteration k writes only slot k and the pose of transform k, so the chunks can run in any
  // order.
  handle_ = jobs.scheduleParallelFor(
      n, kChunk,
      [=](int begin, int end) {
        for (int k = begin; k < end; ++k) {
          FishData& f = data[k];
          const SpawnerRange range = f.spawnerData.range;
          std::span<const glm::vec3> school(siblings + range.startIndex,
                                            static_cast<std::size_t>(range.count));
          // A distance other than 0 counts as a wall between boat and fish, so a ray that hit
          // nothing has to leave 0 there.
          moveFish(f, k, *params, school, rayHits[k].distance != 0.0f, capsuleHits[k].distance);
          Transform& t = *transforms[k];
          t.setPositionAndRotation(f.transformPosition, f.transformRotation);
        }
      },
      {rayBatch, capsuleBatch});
}

}  // namespace dh::game
