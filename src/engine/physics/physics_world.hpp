#pragma once
// The physics of the sea: colliders on a plane, trigger contacts, casts and the boat's body.
// Everything runs on the main thread, except the batched casts, which run on the workers of a job
// system while nobody changes the world.
#include <cstdint>
#include <glm/vec2.hpp>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_query.hpp"

namespace dh::physics {

enum class TriggerPhase { enter, stay, exit };

// One contact of a trigger with another collider. The other's tag and handle are copied when the
// event is made, so an exit of a destroyed collider still says what it was.
struct TriggerEvent {
  TriggerPhase phase = TriggerPhase::enter;
  ColliderId trigger;
  std::uint64_t triggerHandle = 0;
  ColliderId other;
  std::uint64_t otherHandle = 0;
  std::string_view otherTag;  // lives as long as the world
};

class PhysicsWorld {
 public:
  // One fixed step; step(dt) runs as many as the accumulated time holds.
  static constexpr float kFixedStep = 1.0f / 60.0f;
  // At most this many fixed steps per step(dt) call; a longer hitch is dropped, not caught up.
  static constexpr int kMaxStepsPerCall = 8;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Layers: names registered with numbers 0 .. 31. "Default" (0) and "Walls" (10) are registered.
  void setLayerName(int layer, std::string_view name);
  [[nodiscard]] int layerOf(std::string_view name) const;  // -1 for an unknown name
  [[nodiscard]] std::string_view layerName(int layer) const;
  // The mask of the named layers; an unknown name is an error (std::invalid_argument).
  [[nodiscard]] LayerMask maskOf(std::initializer_list<std::string_view> names) const;
  // Whether solid colliders of the two layers block each other (all pairs do at first).
  void setLayersCollide(int layerA, int layerB, bool collide);

  // Colliders. Invalid input (shape, layer) is an error (std::invalid_argument); a stale id passed to
  // any call below is an error too (std::out_of_range), except to contains() and destroy().
  ColliderId create(const ColliderDesc& desc);
  // Destroying a collider inside triggers reports its exits now (in triggerEvents()).
  void destroy(ColliderId id);
  [[nodiscard]] bool contains(ColliderId id) const;
  [[nodiscard]] std::size_t colliderCount() const;

  // A disabled collider is gone for contacts and casts; disabling reports its exits now.
  void setEnabled(ColliderId id, bool enabled);
  [[nodiscard]] bool enabled(ColliderId id) const;
  // Teleports (any kind of body). Trigger contacts follow at the next fixed step.
  void setTransform(ColliderId id, glm::vec2 position, float angle);
  [[nodiscard]] glm::vec2 position(ColliderId id) const;
  [[nodiscard]] float angle(ColliderId id) const;
  // Velocity of a velocity-driven or kinematic body, in units per second (static bodies: zero).
  void setVelocity(ColliderId id, glm::vec2 velocity);
  [[nodiscard]] glm::vec2 velocity(ColliderId id) const;
  void setShape(ColliderId id, const Shape& shape);
  void setLayer(ColliderId id, int layer);
  [[nodiscard]] int layer(ColliderId id) const;
  void setTag(ColliderId id, std::string_view tag);
  [[nodiscard]] std::string_view tag(ColliderId id) const;
  [[nodiscard]] std::uint64_t userHandle(ColliderId id) const;
  [[nodiscard]] bool isTrigger(ColliderId id) const;
  [[nodiscard]] BodyKind kind(ColliderId id) const;

  // Advances by dt seconds of game time in fixed steps; returns the number of fixed steps run.
  int step(float dt);

  // Trigger contacts since the last clearTriggerEvents(). Per fixed step: every overlapping
  // (trigger, other) pair ordered by the trigger's id, then the other's id (slot index), each as
  // enter (first step of the overlap), stay (every later step) or exit (first step apart). Exits made
  // by destroy() or setEnabled(false) come at the time of the call, in the same pair order.
  // Pairs of two static bodies never touch.
  [[nodiscard]] std::span<const TriggerEvent> triggerEvents() const;
  void clearTriggerEvents();

  // Queries. They are const and may run on several threads at once while the world does not change.
  [[nodiscard]] RayHit rayCast(const RayCastCommand& command) const;
  // The first collider on the segment from `from` to `to`.
  [[nodiscard]] RayHit lineCast(glm::vec2 from, glm::vec2 to, LayerMask mask = kAllLayers,
                                TriggerQuery triggers = TriggerQuery::collide) const;
  [[nodiscard]] RayHit circleCast(const CircleCastCommand& command) const;
  // Colliders overlapping the circle, in id order, into `out` (cleared first); returns their number.
  std::size_t overlapCircle(glm::vec2 center, float radius, LayerMask mask, TriggerQuery triggers,
                            std::vector<ColliderId>& out) const;

  // Batched casts on the job system's workers: results[i] is what the serial cast of commands[i]
  // gives. The spans must stay alive and the world unchanged until the work is done; changing the
  // world while a batch runs is an error (std::logic_error).
  void rayCastBatch(jobs::JobSystem& jobs, std::span<const RayCastCommand> commands,
                    std::span<RayHit> results, int chunkSize = 32) const;
  void circleCastBatch(jobs::JobSystem& jobs, std::span<const CircleCastCommand> commands,
                       std::span<RayHit> results, int chunkSize = 32) const;
  [[nodiscard]] jobs::JobHandle scheduleRayCasts(jobs::JobSystem& jobs,
                                                 std::span<const RayCastCommand> commands,
                                                 std::span<RayHit> results, int chunkSize = 32,
                                                 std::span<const jobs::JobHandle> dependsOn = {}) const;
  [[nodiscard]] jobs::JobHandle scheduleCircleCasts(jobs::JobSystem& jobs,
                                                    std::span<const CircleCastCommand> commands,
                                                    std::span<RayHit> results, int chunkSize = 32,
                                                    std::span<const jobs::JobHandle> dependsOn = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dh::physics
