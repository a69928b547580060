#pragma once
// A spawner owns a fixed number of fish that live in a square home area around it. Caught fish stay
// with their spawner and come back one by one on its countdown.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "ecs/entity.hpp"
#include "engine/core/date_time.hpp"
#include "engine/scene/field_reader.hpp"
#include "engine/scene/provider.hpp"
#include "engine/ui/camera.hpp"
#include "game/state/currency.hpp"

namespace dh {
class SceneGraph;
class SceneObject;
class Transform;
namespace ui {
struct Text;
}
}  // namespace dh

namespace dh::game {

class FishProvider;
class FishSpawnerProvider;

// Idle copies of one fish template.
struct Pool {
  FishProvider* objectToPool = nullptr;  // the template's provider (set by the spawner's validation)
  std::vector<SceneObject*> cachedObjects;

  // A new empty list (no copies).
  void CreatePool();
  // A new list of `count` inactive copies of the template.
  void CreatePool(SceneGraph& graph, int count);
  // The last idle copy, placed under `parent` and made active; a new copy when none is idle.
  SceneObject& Get(SceneGraph& graph, const glm::vec3& position, const glm::quat& rotation,
                   Transform* parent);
  void Reclaim(SceneObject& object);
};

struct FishSpawnerComponent {
  Transform* transform = nullptr;  // centre of the home square, parent of the fish; own by default
  ecs::Entity timerOutCurrent;     // the countdown pop-up shown now, or none
  std::int32_t spawnRadius = 0;    // fish start at whole offsets in [-spawnRadius, spawnRadius - 1]
  std::int32_t maxPatrolArea = 0;  // half the side of the home square
  std::int32_t fishNormalCount = 0;
  std::int32_t timerShowRadius = 0;  // the boat must be closer than this for the pop-up
  // The pop-up keeps clear of the boat: it hides while any part of it lies closer to the boat than
  // the boat's fishing radius (the hull and the catch bars of hooked fish lie inside it) plus this
  // margin, in world units.
  std::int32_t timerClearRadius = 0;
  // How high over the water the labels of hooked fish (their catch bars) reach: on screen, the
  // pop-up keeps clear of the boat's fishing circle raised to this height too.
  float timerClearHeight = 0.0f;
  // Where the pop-up stands about the spawner and half its size (width, height), from its
  // template's world canvas (set at start; a template without one is a point at the spawner).
  glm::vec3 timerOffset{0.0f};
  glm::vec2 timerHalfSize{0.0f};
  bool fishAlwaysMoving = false;
  Pool pool;
  std::vector<ecs::Entity> fishes;
  Template fishPrefab;
  Template timerPrefab;
  std::vector<Cost> resoursePerMinute;  // read by the income estimate only
  float expPerMinute = 0.0f;
  FishSpawnerProvider* provider = nullptr;
};

class FishSpawnerProvider : public Provider<FishSpawnerComponent> {
 public:
  float moneyPredictive = 0.0f;
  float moneyMax = 0.0f;

  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<FishSpawnerProvider>(*this);
  }
  // Fish placed below the spawner in the scene belong to it.
  void start() override;
};

// The spawner's countdown and its saved state. The stored keys are named by `guid`: the last spawn
// time under `guid`, the number of living fish under `guid` + "i".
class SpawnTimeComponent {
 public:
  bool timeBoosted = false;  // a spawn bait has shortened `time` in this run
  std::string guid;
  std::int32_t time = 0;                // respawn period, seconds
  float elapsedTime = 0.0f;             // seconds left until the next respawn
  std::int32_t elapsedTimeRounded = 0;  // whole seconds last shown on the pop-up
  std::int32_t startFishCount = 0;

  [[nodiscard]] std::int32_t fishCurrentCount() const { return _fishCurrentCount; }
  // Every change is stored at once.
  void setFishCurrentCount(std::int32_t value);
  // Takes the stored count without storing it again (an absent key reads as 0).
  void loadFishCurrentCount();

  // The stored last spawn time (UTC); zero when none was stored or it cannot be read.
  [[nodiscard]] DateTime last() const;
  void setLast(const DateTime& utc);

  void ToMinutes() { time *= 60; }
  void ToHours() { time *= 3600; }

 private:
  std::int32_t _fishCurrentCount = 0;
};

class SpawnTimeProvider : public Provider<SpawnTimeComponent> {
 public:
  [[nodiscard]] std::unique_ptr<Behaviour> clone() const override {
    return std::make_unique<SpawnTimeProvider>(*this);
  }
  void awake() override;
};

// Whether the spawner's pop-up, at its place about the spawner, keeps clear of the boat: seen by
// the camera, its picture lies outside the box around the boat's fishing circle (widened by the
// spawner's clear margin) from the water up to the catch bars' height; without a camera, on the
// sea, outside that circle.
[[nodiscard]] bool popUpClearOfBoat(const FishSpawnerComponent& spawner, glm::vec3 spawnerAt, glm::vec3 boatAt,
                                    float boatRadius, const ui::Camera* camera);

// A countdown pop-up: free without InitializedMarker, in use with it.
struct SpawnerTimerOutComponent {
  Transform* transform = nullptr;  // scaled between 0 and 1 to hide and show it; own by default
  ui::Text* timeOut = nullptr;
};

struct PopUpTimerMarker {};  // the spawner shows its countdown near the boat

// A stable GUID text ("8-4-4-4-12" lower-case hex) made from a seed text, for spawners whose scene
// data carries none: the same object path gives the same keys in every run.
[[nodiscard]] std::string guidFromText(std::string_view seed);

}  // namespace dh::game
