// One movement step of one slot, by behaviour, and its random patrol points.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "game/fish/fish_movement.hpp"

namespace dh::game {
namespace {

// Drives moveFish on hand-built fish data, with no world or scene, and checks what a step leaves
// in that data. calmFish and boatAt build the usual fish and step parameters; a test changes the
// few fields it is about, calls moveFish and reads target, timers and velocity back. The state
// stays in FishData, so repeated calls on one object act as consecutive frames. The random, edge
// and steering helpers are also called directly, to pin their numbers without a whole step around
// them.
constexpr float kDt = 1.0f / 60.0f;

// The target starts 10 away, well beyond the arrival distance, so a target that changes in a test
// comes from the condition under test.
FishData calmFish(FishBehaviorType behaviour) {
  FishData f;
  f.behaviourType = behaviour;
  f.normalState = {6, 6};
  f.activeState = {16, 6};
  f.activeStateTimer = TimerAction(1.0f);
  f.calmTimer = TimerAction(3.0f);
  f.detectionRadius = 25;
  f.spawnerData.position = {0, 0, 0};
  f.spawnerData.maxPatrolArea = 20;
  f.target = {10, 0, 0};
  f.transformPosition = {0, 0, 0};
  return f;
}

MovementParams boatAt(const glm::vec3& b, float radius = 10.0f) {
  MovementParams m;
  m.seed = 12345;
  m.deltaTime = kDt;
  m.boatPosition = b;
  m.boatRadius = radius;
  return m;
}

TEST(FishRandom, DrawsFromTheStateBeforeEachAdvance) {
  // xorshift32 (13, 17, 5) from 1: 270369, 67634689, ... ; seeded then advanced once, the first draw
  // uses 270369 and the second 67634689.
  FishRandom r(1);
  // Dropping 9 of 32 bits leaves 23, and 8388608 is 2^23, so a draw lies in [0, 1) and a float
  // holds it exactly: 270369 >> 9 = 528.
  EXPECT_FLOAT_EQ(r.nextFloat(), static_cast<float>(270369u >> 9) / 8388608.0f);
  EXPECT_FLOAT_EQ(r.nextFloat(), static_cast<float>(67634689u >> 9) / 8388608.0f);
}

TEST(FishRandom, PatrolPointsFillTheHomeSquareAndDependOnlyOnTheSeed) {
  const glm::vec3 s{100, 3, -50};
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (std::uint32_t k = 1; k < 2000; ++k) {
    // Starting at 1 matters: the odd multiplier maps different k to different seeds, and zero, a
    // state xorshift never leaves, comes from k = 0.
    const std::uint32_t seed = k * 2654435761u;  // the frame's seeds are spread over 31 bits
    const glm::vec3 p = randomPointInHome(seed, s, 8.0f);
    ASSERT_EQ(p.y, 3.0f);
    ASSERT_GE(p.x, 92.0f);
    ASSERT_LT(p.x, 108.0f);
    ASSERT_GE(p.z, -58.0f);
    ASSERT_LT(p.z, -42.0f);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z),
    maxZ = std::max(maxZ, p.z);
    ASSERT_EQ(p, randomPointInHome(seed, s, 8.0f));
  }
  // Nearly two thousand points must come within 1 of each side; a draw confined to the middle
  // would pass the range checks above but fail here.
  EXPECT_LT(minX, 93.0f);
  EXPECT_GT(maxX, 107.0f);
  EXPECT_LT(minZ, -57.0f);
  EXPECT_GT(maxZ, -43.0f);
}

TEST(FishMovement, AFishWithinAFifthOfItsTargetGetsANewOneInTheSameStep) {
  FishData f = calmFish(FishBehaviorType::normal);
  f.target = {0.19f, 0, 0};
  const MovementParams m = boatAt({500, 0, 500});
  moveFish(f, 3, m, {}, false, 0.0f);
  // The slot index is added to the step's seed, so fish handled in the same step draw different
  // points.
  EXPECT_EQ(f.target, randomPointInHome(m.seed + 3, f.spawnerData.position, 20.0f));

  FishData g = calmFish(FishBehaviorType::normal);
  g.target = {0.21f, 0, 0};
  moveFish(g, 3, m, {}, false, 0.0f);
  EXPECT_EQ(g.target, glm::vec3(0.21f, 0, 0));
}

TEST(FishMovement, ABlockedWayOrTheCallHomeGivesANewTarget) {
  const MovementParams m = boatAt({500, 0, 500});
  FishData blocked = calmFish(FishBehaviorType::normal);
  moveFish(blocked, 0, m, {}, false, 3.0f);
  // The old target was still 10 away, so arrival cannot explain the change.
  EXPECT_NE(blocked.target, glm::vec3(10, 0, 0));
  FishData home = calmFish(FishBehaviorType::normal);
  home.forceBackHome = 1;
  moveFish(home, 0, m, {}, false, 0.0f);
  EXPECT_NE(home.target, glm::vec3(10, 0, 0));
  // The call home is used up by the step that answers it; left set, it would replace the target
  // again on the next step.
  EXPECT_EQ(home.forceBackHome, 0);
}

TEST(FishMovement, AnEscaperFleesToEightBeyondItsDetectionRadiusAndDivesLeavingHome) {
  struct Case {
    float rods;
    float boatRadius;
    float expectedReach;
  };
  // The reach is 8 plus the detection radius of 25, here 33. With a rod on the fish the boat's
  // radius counts too if it is larger: 40 + 8 = 48, while 10 changes nothing.
  for (const Case& c : {Case{0, 40, 33}, Case{1, 10, 33}, Case{1, 40, 48}}) {
    FishData f = calmFish(FishBehaviorType::escaper);
    f.targetedRods = c.rods;
    f.transformPosition = {0, 0, 10};
    moveFish(f, 0, boatAt({0, 0, 0}, c.boatRadius), {}, false, 0.0f);
    EXPECT_FLOAT_EQ(f.target.z, c.expectedReach) << c.rods << " " << c.boatRadius;
    // Boat and fish differ along z alone, so the flight has no sideways part.
    EXPECT_FLOAT_EQ(f.target.x, 0.0f);
    // 33 from the boat is 13 beyond the square's edge: the deepest dive.
    EXPECT_FLOAT_EQ(f.target.y, -5.0f);
    EXPECT_TRUE(f.activeStateTimer.isActive());
    EXPECT_EQ(f.multAcceleration, 4.0f);
  }
  FishData inside = calmFish(FishBehaviorType::escaper);
  inside.detectionRadius = 2;
  // With a detection radius of 2 the flight ends 10 from the boat, still 90 inside the edge of
  // this square.
  inside.spawnerData.maxPatrolArea = 100;
  inside.transformPosition = {0, 0, 1};
  moveFish(inside, 0, boatAt({0, 0, 0}), {}, false, 0.0f);
  EXPECT_FLOAT_EQ(inside.target.y, 0.0f) << "well inside home it stays at the surface";
}

TEST(FishMovement, AWallBetweenTheBoatAndTheFishHidesTheBoat) {
  FishData f = calmFish(FishBehaviorType::escaper);
  f.transformPosition = {0, 0, 10};
  // The fish is 10 away with a radius of 25, so the wall flag alone keeps it calm.
  moveFish(f, 0, boatAt({0, 0, 0}), {}, true, 0.0f);
  EXPECT_FALSE(f.activeStateTimer.isActive());
}

TEST(FishMovement, AHookedFishIsAlarmedAnywhereAndSwimsSlowerByTheRodSlowing) {
  FishData f = calmFish(FishBehaviorType::escaper);
  f.targetedRods = 2;
  f.activeState = {30, 1000};
  // The boat is 200 away and the step is told a wall hides it, so neither distance nor sight can
  // raise the alarm; the targeted rods do.
  MovementParams m = boatAt({0, 0, 200});
  m.slowRods = 40;
  f.spawnerData.maxPatrolArea = 1000;  // far from the edge: no dive
  // Two seconds of steps at an acceleration of 1000 are ample to settle at the slowed top speed.
  for (int i = 0; i < 120; ++i) moveFish(f, 0, m, {}, true, 0.0f);
  EXPECT_TRUE(f.activeStateTimer.isActive());
  EXPECT_NEAR(std::abs(f.currentVelocity.z), 18.0f, 1e-3f) << "30 x (1 - 0.4)";
}

TEST(FishMovement, AnAttackerBitesOnceWithinFiveThenCalmsDownAndStopsChasing) {
  FishData f = calmFish(FishBehaviorType::attacker);
  f.damage = 3;
  f.transformPosition = {0, 0, 5.5f};
  const MovementParams m = boatAt({0, 0, 0});
  moveFish(f, 0, m, {}, false, 0.0f);
  EXPECT_EQ(f.dealedDamage, 0.0f) << "5.5 away: out of reach";
  EXPECT_EQ(f.target, glm::vec3(0.0f)) << "chasing the boat";
  EXPECT_GT(f.attackTimer, 0.0f);

  f.transformPosition = {0, 0, 5.0f};
  // Cleared by hand so that the next check sees this step's bite alone.
  f.dealedDamage = 0;
  moveFish(f, 0, m, {}, false, 0.0f);
  EXPECT_EQ(f.dealedDamage, 3.0f) << "exactly 5 away bites";
  EXPECT_TRUE(f.calmTimer.isActive());
  EXPECT_FALSE(f.activeStateTimer.isActive());
  EXPECT_EQ(f.forceBackHome, 1);

  // 170 steps are 2.83 seconds, inside the calm timer's 3.
  for (int i = 0; i < 170; ++i) {  // under three seconds
    f.dealedDamage = 0;
    moveFish(f, 0, m, {}, false, 0.0f);
    ASSERT_EQ(f.dealedDamage, 0.0f) << "one bite per calm period, step " << i;
    ASSERT_EQ(f.attackTimer, 0.0f) << "no chase while calm";
  }
}

TEST(FishMovement, AnAttackerKeepsApartFromItsSiblings) {
  FishData f = calmFish(FishBehaviorType::attacker);
  f.transformPosition = {0, 0, 0};
  // The sibling list may contain the fish itself, at distance zero; it must add no push. The goal
  // lies along z and the other sibling along x, so each influence can be read on its own axis.
  const std::vector<glm::vec3> siblings{{0, 0, 0}, {1, 0, 0}};  // itself, and one just to its right
  const glm::vec3 g = potentialFieldDirection({0, 0, 0}, {0, 0, 30}, siblings);
  EXPECT_LT(g.x, 0.0f) << "pushed away from the sibling";
  EXPECT_FLOAT_EQ(g.x, -100.0f);  // 200 / (1 + 1)
  EXPECT_FLOAT_EQ(g.z, 25.0f);
  const glm::vec3 far = potentialFieldDirection({0, 0, 0}, {0, 0, 30}, std::vector<glm::vec3>{{20, 0, 0}});
  EXPECT_FLOAT_EQ(far.x, 0.0f) << "20 away is beyond the push";
}

TEST(FishMovement, EdgeDistanceIsPositiveInsideAndNegativeOutside) {
  EXPECT_FLOAT_EQ(edgeDistance({0, 0, 0}, {0, 0, 0}, 10), 10.0f);
  // The larger of the two offsets decides: 10 - max(8, 3) = 2.
  EXPECT_FLOAT_EQ(edgeDistance({8, 0, -3}, {0, 0, 0}, 10), 2.0f);
  EXPECT_FLOAT_EQ(edgeDistance({0, 0, 13}, {0, 0, 0}, 10), -3.0f);
}

TEST(FishMovement, ACalmFishSlowsDownOnArrival) {
  FishData f = calmFish(FishBehaviorType::normal);
  f.normalState = {10, 10};
  f.target = {1, 0, 0};
  f.currentVelocity = {10, 0, 0};
  moveFish(f, 0, boatAt({500, 0, 500}), {}, false, 0.0f);
  // t = 0.1 x 10 + 0.5 x sqrt(1 x 10) = 2.58: the wish drops to 2.58 and the steering cuts the speed.
  EXPECT_LT(f.currentVelocity.x, 10.0f);
  EXPECT_NEAR(f.fFishSpeed, std::abs(f.currentVelocity.x), 1e-6f);
  // The position moves by the velocity already steered in this step, not by the one the fish came
  // in with.
  EXPECT_EQ(f.position, f.currentVelocity * kDt);
  EXPECT_EQ(f.transformPosition, f.position);
}

}  // namespace
}  // namespace dh::game
