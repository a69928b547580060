#pragma once
// The fish record: one component per fish entity, and the element of the boat's cargo list.
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/field_reader.hpp"
#include "game/fish/timer_action.hpp"
#include "game/state/currency.hpp"

namespace dh {
class Animator;
class ParticleEmitter;
class SceneObject;
class Transform;
}  // namespace dh

namespace dh::game {

class FishProvider;

// The numbers of these enumerations are stored in the saved cargo: never renumber.
struct FishMomentClass {
  enum class FishMomementClasses : std::int32_t {
    normalSlow = 0,
    normalFast = 1,
    escaperSlow = 2,
    escaperFast = 3,
    attackerSlow = 4,
    attackerFast = 5,
    easyFish = 6,
    attackerAcceleration = 7,
  };
  enum class FishBehaviorType : std::int32_t { normal = 0, attacker = 1, escaper = 2 };
};
using FishMomementClasses = FishMomentClass::FishMomementClasses;
using FishBehaviorType = FishMomentClass::FishBehaviorType;

enum class FishType : std::int32_t { shrimp = 0, fishSmall = 1, fishBig = 2 };
enum class FishSeason : std::int32_t { summer = 0, winter = 1 };

struct FishMovementConfig {
  float speed = 0.0f;  // units per second
  float acceleration = 0.0f;
  friend bool operator==(const FishMovementConfig&, const FishMovementConfig&) = default;
};

// An entity reference as the cargo carries it (0: none).
struct EntityRef {
  std::int64_t id = 0;
  friend bool operator==(const EntityRef&, const EntityRef&) = default;
};

// Colours are RGBA in 0..1.
using Color = glm::vec4;

// Scene references point into the running scene; a cargo entry read back from the store has none.
struct FishComponent {
  Transform* transform = nullptr;          // the fish's scene object
  FishProvider* entityProvider = nullptr;  // validation: the object's own provider
  Template infoBlockPrefab;
  SceneObject* goldGlow = nullptr;  // shown while a coin bait has raised the value
  Template catchedEffect;
  ParticleEmitter* deathVFX = nullptr;
  float health = 0.0f;  // full health: the catching effort
  FishMovementConfig normalState;
  FishMovementConfig activeState;
  // The value before bonuses, and the current value that catching adds to the on-board wallet. A
  // cargo entry holds its own copy: a later change to the living fish's value does not reach it.
  std::vector<Cost> baseCost;
  std::vector<Cost> cost;
  std::int32_t size = 0;  // cargo units
  float exp = 0.0f;
  float minTimeCatching = 0.0f;  // seconds: catching deals at most health / minTimeCatching per second
  bool alwaysMoving = false;
  float priority = 0.0f;
  float fFishSpeed = 0.0f;    // |vx| + |vy| + |vz|; 0 once caught
  Color _clrFishColor{1.0f};  // from the spawner's colour changer; not saved
  Color FishDeadColor{1.0f};
  Color FishAliveColor{1.0f};
  FishMomementClasses FishClass = FishMomementClasses::normalSlow;
  std::string picture;  // the icon's sprite name
  FishType type = FishType::shrimp;
  FishBehaviorType behaviorType = FishBehaviorType::normal;
  bool addInCollection = false;
  std::string fishName;
  float damage = 0.0f;
  float detectionRadius = 0.0f;
  bool priceBoosted = false;  // a coin bait raised the value in this life
  EntityRef spawnerEntity;
  glm::vec3 spawnerPosition{0.0f};
  float spawnerMaxPatrolArea = 0.0f;  // half the side of the home square
  EntityRef healthBarEntity;
  std::vector<EntityRef> targetedRods;
  float currentHealth = 0.0f;
  TimerAction calmTimer;         // after an attack: no new attack while it runs
  TimerAction activeStateTimer;  // while it runs the fish uses activeState
  float attackTimer = 0.0f;      // seconds the current chase has lasted
  float additionalSpeedPerSec = 0.0f;
  glm::vec3 position{0.0f};  // the spawn point, then the last movement step's displacement
  glm::vec3 currentVelocity{0.0f};
  glm::vec3 targetPoint{0.0f};
  float multAcceleration = 1.0f;   // 1 at rest, 4 on alarm
  std::int32_t forceBackHome = 0;  // 1 asks the next movement step for a new patrol point
  bool isClose = false;
  FishSeason season = FishSeason::summer;
  std::int32_t moveIdx = 0;  // 1 + slot in the last movement batch; 0 when none
  bool doubleExp = false;
  SceneObject* _goModel = nullptr;     // "StickMan" under the control object; not saved
  SceneObject* _goCtrlFish = nullptr;  // "Stickman_heads_sphere_1", holds the animator; not saved
  // Found with the control object, so that the frame's animation looks nothing up while the
  // objects found are still there (the ids tell a living object from a destroyed one). Not saved.
  Animator* _ctrlAnimator = nullptr;
  ObjectId _ctrlFishId;
  ObjectId _modelId;
  std::uint64_t _ctrlCheckedAt = 0;      // the graph's structure version when they were last checked
  const Transform* _ctrlCheckedFor = nullptr;  // ... and for which fish (a copied record is not)

  // Looks up the control object and the model below the fish's transform (none when absent).
  void FishCtrlInit();
  // Paints the model's material ("_Color"); nothing without a model or material.
  void ChangeModelColor(const Color& color);
  // Keeps the model's current colour as the living fish's colour.
  void InitStartColor();
  // Takes the colour, class, behaviour and stats from a StickManColorChanger parent (when there is
  // one), then paints the model with the colour.
  void GetColorFromSpawner();
  // Drives the control object's animator from the current speed: "isMoving" and "Speed". The
  // control object is looked up again only when the one found before is gone, renamed or moved
  // away from the fish (or none was found).
  void AnimControll();
  // Whether the control object and model found last are still the fish's.
  [[nodiscard]] bool ctrlStillFound() const;
};

[[nodiscard]] std::string_view fishMomementClassName(FishMomementClasses value);
[[nodiscard]] std::optional<FishMomementClasses> parseFishMomementClass(std::string_view name);
[[nodiscard]] std::string_view fishBehaviorTypeName(FishBehaviorType value);

}  // namespace dh::game
