#include "game/fish/fish_movement.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace dh::game {

namespace {

constexpr float kNewTargetDistance = 0.2f;
constexpr float kAlarmAcceleration = 4.0f;
constexpr float kFleeBeyond = 8.0f;
constexpr float kBiteReach = 5.0f;
constexpr float kSiblingReach = 20.0f;
// Kept between a fish and a wall it swims at, so that the next cast starts outside the wall (a cast
// does not see a wall it starts in).
constexpr float kWallGap = 0.25f;

float length(const glm::vec3& v) {
  return std::sqrt(glm::dot(v, v));
}

glm::vec3 clampEach(const glm::vec3& v, float limit) {
  return {std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit), std::clamp(v.z, -limit, limit)};
}

// The rotation whose forward (+z) is `forward` and whose up leans to the world's up.
glm::quat lookRotation(const glm::vec3& forward) {
  const glm::vec3 dir = glm::normalize(forward);
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  if (std::abs(glm::dot(dir, up)) > 0.9999f) up = glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::quatLookAtLH(dir, up);
}

}  // namespace

std::uint32_t FishRandom::next() {
  std::uint32_t x = state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  return x;
}

float FishRandom::nextFloat() {
  const std::uint32_t before = state_;
  next();
  return std::bit_cast<float>(0x3f800000u | (before >> 9)) - 1.0f;
}

glm::vec3 randomPointInHome(std::uint32_t seed, const glm::vec3& s, float a) {
  FishRandom random(seed);
  const float u1 = random.nextFloat();
  const float u2 = random.nextFloat();
  return {s.x + (2.0f * u1 - 1.0f) * a, s.y, s.z + (2.0f * u2 - 1.0f) * a};
}

float edgeDistance(const glm::vec3& c, const glm::vec3& s, float a) {
  return std::min({c.x - (s.x - a), (s.x + a) - c.x, c.z - (s.z - a), (s.z + a) - c.z});
}

glm::vec3 potentialFieldDirection(const glm::vec3& p, const glm::vec3& target,
                                  std::span<const glm::vec3> siblings) {
  glm::vec3 g(0.0f);
  for (const glm::vec3& x : siblings) {
    const glm::vec3 d = x - p;
    const float dist = length(d);
    if (dist <= 0.0f || dist >= kSiblingReach) continue;
    const glm::vec3 push = -d / dist * (200.0f / (dist * dist + 1.0f));
    g.x += push.x;
    g.z += push.z;
  }
  const glm::vec3 toTarget = target - p;
  const float toTargetLength = length(toTarget);
  if (toTargetLength > 0.0f) g += 25.0f * toTarget / toTargetLength;
  return g;
}

void moveFish(FishData& f, int index, const MovementParams& m, std::span<const glm::vec3> siblings,
              bool boatRayHit, float targetHitDistance) {
  const glm::vec3 p = f.transformPosition;
  const glm::vec3 b = m.boatPosition;
  const float dt = m.deltaTime;
  const glm::vec3 oldTarget = f.target;
  const bool targetBlocked = targetHitDistance > 0.0f;

  // 1. A new patrol point when there, when asked, or when a wall stands in the way.
  if (length(p - f.target) < kNewTargetDistance || f.forceBackHome == 1 || targetBlocked) {
    f.forceBackHome = 0;
    f.target = randomPointInHome(m.seed + static_cast<std::uint32_t>(index), f.spawnerData.position,
                                 f.spawnerData.maxPatrolArea);
  }

  // 2. A hooked fish is alarmed; so is one that sees the boat within its detection radius.
  const float boatDistance = length(b - p);
  bool alarmed = f.targetedRods > 0.0f;
  if (boatDistance < f.detectionRadius && !boatRayHit) alarmed = true;

  // 3. The alarm's acceleration eases back to 1.
  if (f.multAcceleration > 1.01f) f.multAcceleration += (1.0f - f.multAcceleration) * dt * 4.0f;

  // 4. Heading by behaviour.
  glm::vec3 q = f.target;
  switch (f.behaviourType) {
    case FishBehaviorType::attacker:
      if (alarmed && !f.calmTimer.isActive()) {
        f.activeStateTimer.Start();
        f.multAcceleration = kAlarmAcceleration;
        f.target = b;
        const glm::vec3 g = potentialFieldDirection(p, f.target, siblings);
        const float gLength = length(g);
        f.attackTimer += dt;
        q = gLength > 0.0f ? p + boatDistance * g / gLength : p;
      } else {
        f.attackTimer = 0.0f;
      }
      break;
    case FishBehaviorType::escaper:
      if (alarmed) {
        f.activeStateTimer.Start();
        f.multAcceleration = kAlarmAcceleration;
        float reach = f.detectionRadius;
        if (f.targetedRods > 0.0f && m.boatRadius > reach) reach = m.boatRadius;
        reach += kFleeBeyond;
        const glm::vec3 away = p - b;
        const float awayLength = length(away);
        const glm::vec3 u = awayLength > 0.0f ? away / awayLength : glm::vec3(0.0f);
        const glm::vec3 c = b + reach * u;
        // Surface while well inside home, diving as the flight leaves it.
        const float y = std::clamp(
            edgeDistance(c, f.spawnerData.position, f.spawnerData.maxPatrolArea) - 3.0f, -5.0f, 0.0f);
        f.target = {c.x, y, c.z};
        q = f.target;
      }
      break;
    case FishBehaviorType::normal:
      break;
  }

  // 5. A bite: within reach of the boat, once per calm period.
  if (boatDistance <= kBiteReach && f.damage != 0.0f && !f.calmTimer.isActive()) {
    f.forceBackHome = 1;
    f.calmTimer.Start();
    f.activeStateTimer.Stop();
    f.dealedDamage = f.damage;
  }

  // 6.
  f.activeStateTimer.Update(dt);
  f.calmTimer.Update(dt);

  // 7. Speed and acceleration.
  const bool active = f.activeStateTimer.isActive();
  const FishMovementConfig& state = active ? f.activeState : f.normalState;
  float s = state.speed + f.attackTimer * f.additionalSpeedPerSec;
  if (f.targetedRods > 0.0f) s = s * (1.0f - m.slowRods * 0.01f);
  const float a = f.multAcceleration * (state.acceleration + f.attackTimer * f.additionalSpeedPerSec);

  // 8. Desired velocity, slowing down on arrival while calm.
  const glm::vec3 toQ = q - p;
  const float l = length(toQ);
  glm::vec3 desired = l > 0.0f ? s * toQ / l : glm::vec3(0.0f);
  if (!active) desired = clampEach(desired, 0.1f * s + 0.5f * std::sqrt(std::max(l * a, 0.0f)));

  // 9. Steering.
  glm::vec3 e = desired - f.currentVelocity;
  const float c = (2.0f * length(e) / (s + 0.01f) + 1.0f) * a * dt;
  f.currentVelocity = clampEach(f.currentVelocity + clampEach(e, c), s);

  // A wall on the way to the old target: the fish goes no farther that way than the cast reached,
  // and loses its speed into the wall.
  glm::vec3 step = f.currentVelocity * dt;
  if (targetBlocked) {
    glm::vec3 towards(oldTarget.x - p.x, 0.0f, oldTarget.z - p.z);
    const float towardsLength = length(towards);
    if (towardsLength > 0.0f) {
      towards /= towardsLength;
      const float along = glm::dot(step, towards);
      const float room = std::max(targetHitDistance - kWallGap, 0.0f);
      if (along > room) step -= (along - room) * towards;
      const float into = glm::dot(f.currentVelocity, towards);
      if (into > 0.0f) f.currentVelocity -= into * towards;
    }
  }

  // 10, 11.
  f.fFishSpeed =
      std::abs(f.currentVelocity.x) + std::abs(f.currentVelocity.y) + std::abs(f.currentVelocity.z);
  f.position = step;
  f.transformPosition = p + step;

  // 12. Turn towards the heading.
  if (glm::dot(f.currentVelocity, f.currentVelocity) > 1e-12f) {
    glm::quat goal = lookRotation(f.currentVelocity);
    const glm::quat& from = f.transformRotation;
    if (glm::dot(from, goal) < 0.0f) goal = -goal;
    const float t = std::clamp(10.0f * dt, 0.0f, 1.0f);
    f.transformRotation =
        glm::normalize(glm::quat(from.w + (goal.w - from.w) * t, from.x + (goal.x - from.x) * t,
                                 from.y + (goal.y - from.y) * t, from.z + (goal.z - from.z) * t));
  }
}

}  // namespace dh::game
