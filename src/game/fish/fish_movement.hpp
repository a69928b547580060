#pragma once
// The movement of one fish in one step: plain arithmetic over a slot record, so that the movement job
// can run it for every slot in parallel. The fish record's run-time fields travel in and out of the
// slot on the main thread (FishMovingSystem).
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <span>

#include "ecs/entity.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/timer_action.hpp"

namespace dh::game {

struct FishMovingSystemTypes {
  // Where the positions of a fish's siblings lie in the sibling-position array; (0, 0) for none.
  struct SpawnerRange {
    std::int32_t startIndex = 0;
    std::int32_t count = 0;
  };

  struct SpawnerData {
    glm::vec3 position{0.0f};    // centre of the home square
    float maxPatrolArea = 0.0f;  // half its side
    SpawnerRange range;
  };

  // One moving fish. `transformPosition` and `transformRotation` are the fish object's pose when the
  // slot was filled; the movement job writes the new pose to the object.
  struct FishData {
    ecs::Entity ID;            // the slot's fish, so that next frame's copy-back finds the right record
    glm::vec3 position{0.0f};  // out: the displacement of this step
    glm::vec3 currentVelocity{0.0f};
    glm::vec3 target{0.0f};
    TimerAction activeStateTimer;
    TimerAction calmTimer;
    FishMovementConfig activeState;
    FishMovementConfig normalState;
    float additionalSpeedPerSec = 0.0f;
    float multAcceleration = 1.0f;
    float detectionRadius = 0.0f;
    float attackTimer = 0.0f;
    float targetedRods = 0.0f;  // number of rods on the fish
    std::int32_t forceBackHome = 0;
    float damage = 0.0f;
    float dealedDamage = 0.0f;  // damage dealt in this step
    FishBehaviorType behaviourType = FishBehaviorType::normal;
    SpawnerData spawnerData;
    float fFishSpeed = 0.0f;
    glm::vec3 transformPosition{0.0f};
    glm::quat transformRotation{1.0f, 0.0f, 0.0f, 0.0f};
  };

  // What every slot of one step shares.
  struct MovementParams {
    std::uint32_t seed = 0;  // drawn once per frame; slot i draws from seed + i
    float deltaTime = 0.0f;
    float slowRods = 0.0f;  // percent slower while hooked
    glm::vec3 boatPosition{0.0f};
    float boatRadius = 0.0f;
  };
};

using FishData = FishMovingSystemTypes::FishData;
using SpawnerData = FishMovingSystemTypes::SpawnerData;
using SpawnerRange = FishMovingSystemTypes::SpawnerRange;
using MovementParams = FishMovingSystemTypes::MovementParams;

// xorshift32 (13, 17, 5), advanced once after seeding; each draw uses the state before its advance.
class FishRandom {
 public:
  explicit FishRandom(std::uint32_t seed) : state_(seed) { next(); }
  // A float in [0, 1) from the 23 high bits of the state.
  float nextFloat();

 private:
  std::uint32_t next();
  std::uint32_t state_;
};

// A uniform point of the home square (centre s, half side a) at the centre's height.
[[nodiscard]] glm::vec3 randomPointInHome(std::uint32_t seed, const glm::vec3& s, float a);
// Smallest distance of c to the square's sides on x and z: positive inside, negative outside.
[[nodiscard]] float edgeDistance(const glm::vec3& c, const glm::vec3& s, float a);
// An attacker's heading at p: pushed horizontally from close siblings, pulled towards its target.
[[nodiscard]] glm::vec3 potentialFieldDirection(const glm::vec3& p, const glm::vec3& target,
                                                std::span<const glm::vec3> siblings);

// One step of slot `index`. `boatRayHit`: an obstacle stands between the boat and the fish (read only
// when the fish is within its detection radius of the boat, so the caller may skip the cast beyond).
// `targetHitDistance`: how far the fish can swim towards its old target before touching a wall (0:
// the way is free). Writes the new pose into transformPosition / transformRotation.
void moveFish(FishData& f, int index, const MovementParams& params, std::span<const glm::vec3> siblings,
              bool boatRayHit, float targetHitDistance);

}  // namespace dh::game
