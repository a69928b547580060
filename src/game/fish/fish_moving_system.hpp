#pragma once
// Moves the fish near the boat. The main thread gathers every moving fish into a slot of fixed
// arrays, then three jobs and two batches of wall casts run over the slots on the job system; the
// records take the results at the start of the next frame, and a bite reaches the boat through the
// "damage" event one frame after that.
#include <array>
#include <chrono>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "ecs/filter.hpp"
#include "ecs/global_event.hpp"
#include "ecs/system.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/physics/physics_query.hpp"
#include "game/fish/fish_movement.hpp"

namespace dh {
class ScenePhysics;
class Transform;
}  // namespace dh

namespace dh::game {

// The worker count of the fish movement's job system, for worlds made from now on (0: one per
// hardware thread). `deephaul sim --workers N` sets it.
void setFishWorkerCount(int workers);
[[nodiscard]] int fishWorkerCount();

class FishMovingSystem : public ecs::System {
 public:
  static constexpr int ACTIVE_FISH_COUNT = 512;
  static constexpr int SPAWNERS_FISH_COUNT = 512;
  static constexpr int kChunk = 32;  // slots per work item of the jobs and cast batches

  FishMovingSystem();
  ~FishMovingSystem() override;

  void onAwake() override;
  void onUpdate(float deltaTime) override;

  // The last frame: fish moved, fish left without a slot (beyond ACTIVE_FISH_COUNT), and the main
  // thread's own time (gathering and scheduling, without waiting for the jobs), in seconds.
  [[nodiscard]] int movedCount() const { return fishCount_; }
  [[nodiscard]] int unslottedCount() const { return unslotted_; }
  [[nodiscard]] double mainThreadSeconds() const { return mainSeconds_; }
  [[nodiscard]] int workerCount() const { return jobs_ ? jobs_->workerCount() : 0; }

 private:
  void copyBack(ecs::Entity e, struct FishComponent& fish);
  SpawnerRange siblingRange(const struct FishComponent& fish);
  void schedule(ScenePhysics* physics, const glm::vec3& boatPosition, float boatRadius, float deltaTime);

  // Preallocated once; only the first fishCount_ slots are in use in a frame.
  std::vector<FishData> fishData_;
  std::vector<glm::vec3> spawnersFishes_;
  std::vector<physics::RayCastCommand> commands_;
  std::vector<physics::RayHit> results_;
  std::vector<physics::CircleCastCommand> targetRaycastCommand_;
  std::vector<physics::RayHit> targetResults_;
  std::vector<Transform*> transformsArray_;
  // Spawner -> sibling range, for the spawners gathered this frame (a flat table reused each frame).
  std::vector<std::pair<std::int64_t, SpawnerRange>> ranges_;
  int rangeCount_ = 0;
  int siblingCount_ = 0;
  int fishCount_ = 0;
  int unslotted_ = 0;
  bool warnedOverflow_ = false;
  double mainSeconds_ = 0.0;
  MovementParams params_;
  physics::LayerMask mask_ = 1u << 10;

  ecs::GlobalEvent<float>* damage_ = nullptr;
  ecs::Filter moving_;
  ecs::Filter boats_;
  // Last, so that it goes first: its destructor waits for the work over the arrays above.
  std::unique_ptr<jobs::JobSystem> jobs_;
  jobs::JobHandle handle_;
};

}  // namespace dh::game
