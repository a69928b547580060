/*
 * Drives a PhysicsWorld through its public calls: casts, overlaps, layers, collider ids, trigger
 * events, boat movement and batched casts on a JobSystem. The first tests use small hand-placed
 * scenes whose distances can be worked out on paper. The later ones use seeded random scenes and
 * compare with a second answer: serial casts, a freshly built world, fine overlap sampling or a
 * brute-force pair test. Trigger events pile up in the world until they are cleared, so event
 * tests clear them around the step they look at. While a scheduled batch is pending the world
 * refuses changes, so a test has to wait for the batch before it moves anything.
 */
#include "engine/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using namespace dh::physics;
using glm::vec2;

// A mask has one bit for each layer: 1024 is 1 << 10, the layer box() uses by default, and
// kDefault is 1 << 0, the default layer of circle().
constexpr LayerMask kWalls = 1024;
constexpr LayerMask kDefault = 1;
// Box2D keeps a skin of 0.01 round polygons; casts land within a little of the exact surface.
constexpr float kTol = 0.03f;

// half is the half extent, so box({10, 0}, {1, 1}) covers x from 9 to 11. The default layer
// differs from that of circle(), and the mask tests rely on this to tell boxes from circles.
ColliderDesc box(vec2 at, vec2 half, int layer = 10, bool trigger = false) {
  ColliderDesc d;
  d.shape = BoxShape{half};
  d.position = at;
  d.layer = layer;
  d.isTrigger = trigger;
  return d;
}

ColliderDesc circle(vec2 at, float radius, int layer = 0) {
  ColliderDesc d;
  d.shape = CircleShape{radius};
  d.position = at;
  d.layer = layer;
  return d;
}

// A wall box at x = 10 (Walls), a circle at z = 10 (Default) and a trigger box at x = -10 (Walls).
struct CastScene : ::testing::Test {
  // The world has to stay the first member: members are initialised in declaration order and the
  // ids below call create() on it. Their order matters too, as the overlap test expects wall,
  // ball, zone as id order.
  PhysicsWorld world;
  ColliderId wall = world.create(box({10, 0}, {1, 1}));
  ColliderId ball = world.create(circle({0, 10}, 2));
  ColliderId zone = world.create(box({-10, 0}, {1, 1}, 10, true));
};

// One row of the ray table. expected picks a collider by its place in the ids array of the test,
// and on a miss distance must be 0 while normal is not looked at.
struct RayCase {
  const char* name;
  RayCastCommand command;
  int expected;  // 0 none, 1 wall, 2 ball, 3 zone
  float distance;
  vec2 normal;
};

TEST_F(CastScene, RayCastsHitTheFirstColliderOfTheirMask) {
  const RayCase cases[] = {
      {"wall ahead", {{0, 0}, {1, 0}, 100, kAllLayers}, 1, 9, {-1, 0}},
      {"direction need not be unit", {{0, 0}, {5, 0}, 100, kWalls}, 1, 9, {-1, 0}},
      {"wall out of reach", {{0, 0}, {1, 0}, 8.5f, kAllLayers}, 0, 0, {}},
      {"wall not in mask", {{0, 0}, {1, 0}, 100, kDefault}, 0, 0, {}},
      {"circle", {{0, 0}, {0, 1}, 100, kAllLayers}, 2, 8, {0, -1}},
      {"circle not in mask", {{0, 0}, {0, 1}, 100, kWalls}, 0, 0, {}},
      {"trigger hit when asked", {{0, 0}, {-1, 0}, 100, kAllLayers, TriggerQuery::collide}, 3, 9, {1, 0}},
      {"trigger ignored when asked", {{0, 0}, {-1, 0}, 100, kAllLayers, TriggerQuery::ignore}, 0, 0, {}},
      {"starting inside a box", {{10, 0}, {1, 0}, 100, kAllLayers}, 0, 0, {}},
      {"zero direction", {{0, 0}, {0, 0}, 100, kAllLayers}, 0, 0, {}},
  };
  // Slot 0 holds a default id, which is what a miss reports, so a single comparison serves hits
  // and misses alike.
  const ColliderId ids[] = {{}, wall, ball, zone};
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit hit = world.rayCast(c.command);
    EXPECT_EQ(hit.collider, ids[c.expected]);
    EXPECT_EQ(hit.hit(), c.expected != 0);
    EXPECT_NEAR(hit.distance, c.distance, kTol);
    if (c.expected == 0) continue;
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
    // Distances are in world units, not multiples of the given direction: {5, 0} and {1, 0} both
    // reach the wall at 9. The direction is therefore normalised before the expected point is
    // worked out.
    vec2 dir = glm::normalize(c.command.direction);
    EXPECT_NEAR(hit.point.x, c.command.origin.x + dir.x * c.distance, kTol);
    EXPECT_NEAR(hit.point.y, c.command.origin.y + dir.y * c.distance, kTol);
    EXPECT_EQ(hit.isTrigger, c.expected == 3);
  }
}

TEST_F(CastScene, LineCastFindsWhatLiesBetweenTwoPoints) {
  EXPECT_EQ(world.lineCast({0, 0}, {20, 0}, kWalls).collider, wall);
  // The line ends at x = 8, one unit before the near face of the wall at 9.
  EXPECT_FALSE(world.lineCast({0, 0}, {8, 0}, kWalls).hit());
  EXPECT_EQ(world.lineCast({20, 0}, {0, 0}, kWalls).collider, wall);  // from the other side
  // Coming from x = 20 the first face met is the one at 11, so the distance is again 9.
  EXPECT_NEAR(world.lineCast({20, 0}, {0, 0}, kWalls).distance, 9, kTol);
  world.setEnabled(wall, false);
  EXPECT_FALSE(world.lineCast({0, 0}, {20, 0}, kWalls).hit());
  world.setEnabled(wall, true);
  // At y = 5 the wall covers y from 4 to 6, clear of the line along y = 0. The cast must use the
  // new place at once, with no step in between.
  world.setTransform(wall, {10, 5}, 0);
  EXPECT_FALSE(world.lineCast({0, 0}, {20, 0}, kWalls).hit());
}

TEST_F(CastScene, CircleCastStopsItsCentreOneRadiusShortOfTheSurface) {
  // The face is at x = 9 and the radius is 1, so the centre travels 8. The reported point is the
  // contact on the face, not the centre of the stopped circle.
  RayHit hit = world.circleCast({{0, 0}, 1, {1, 0}, 100, kAllLayers});
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 8, kTol);
  EXPECT_NEAR(hit.point.x, 9, kTol);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
  // A circle grazes what a ray along its centre misses.
  EXPECT_FALSE(world.rayCast({{0, 1.5f}, {1, 0}, 100, kWalls}).hit());
  // The wall ends at y = 1, so a path along y = 1.5 passes 0.5 above it: too far for a ray, but
  // within the radius of 1.
  EXPECT_EQ(world.circleCast({{0, 1.5f}, 1, {1, 0}, 100, kWalls}).collider, wall);
  // 7.5 is half a unit less than the 8 the centre needs to touch the wall.
  EXPECT_FALSE(world.circleCast({{0, 0}, 1, {1, 0}, 7.5f, kAllLayers}).hit());
  EXPECT_FALSE(world.circleCast({{0, 0}, 1, {1, 0}, 100, kDefault}).hit());
  EXPECT_FALSE(world.circleCast({{0, 0}, 1, {-1, 0}, 100, kAllLayers, TriggerQuery::ignore}).hit());
  // With no trigger query given, the trigger box is hit, so leaving the argument out includes
  // triggers.
  EXPECT_EQ(world.circleCast({{0, 0}, 1, {-1, 0}, 100, kAllLayers}).collider, zone);
  // Overlapping the wall at the start: the wall is not hit.
  EXPECT_FALSE(world.circleCast({{9.5f, 0}, 1, {1, 0}, 100, kWalls}).hit());
}

TEST_F(CastScene, UprightCapsulesCastAsTheirShadow) {
  // Both ends of the capsule have the same x and z, so its shadow is one circle of radius 1. The
  // direction {3, 4, 0} has length 5, of which 3 lie on the plane. The 12 units left are enough,
  // as the circle meets the wall after 8.
  CircleCastCommand c = capsuleOnPlane({0, -3, 0}, {0, 7, 0}, 1, {3, 4, 0}, 20, kWalls);
  EXPECT_FLOAT_EQ(c.maxDistance, 12);  // 3/5 of 20 lies on the plane
  EXPECT_EQ(world.circleCast(c).collider, wall);
  // The ends differ by 1 in x, so the capsule leans. Its shadow would be longer than a circle, and
  // the conversion refuses it.
  EXPECT_THROW((void)capsuleOnPlane({0, 0, 0}, {1, 10, 0}, 1, {1, 0, 0}, 5, kWalls), std::invalid_argument);
  RayCastCommand r = rayOnPlane({0, 50, 0}, {0, -1, 0}, 100, kWalls);
  EXPECT_FALSE(world.rayCast(r).hit());  // straight down moves nowhere on the plane
}

TEST_F(CastScene, OverlapCircleListsCollidersInIdOrder) {
  std::vector<ColliderId> found;
  EXPECT_EQ(world.overlapCircle({0, 0}, 30, kAllLayers, TriggerQuery::collide, found), 3u);
  EXPECT_EQ(found, (std::vector<ColliderId>{wall, ball, zone}));
  // found still holds three ids from the call above. Each call replaces the contents instead of
  // adding to them, so one vector can serve many queries.
  world.overlapCircle({0, 0}, 30, kWalls, TriggerQuery::ignore, found);
  EXPECT_EQ(found, std::vector<ColliderId>{wall});
  // The nearest surfaces are the ball at 8 and the boxes at 9, all outside a radius of 5.
  world.overlapCircle({0, 0}, 5, kAllLayers, TriggerQuery::collide, found);
  EXPECT_TRUE(found.empty());
}

// The static colliders sit in a grid of cells; a query reaching far beyond it (a huge radius, a
// circle cast from far out at sea) must still find them, and a NaN position must find nothing.
TEST_F(CastScene, QueriesFarBeyondTheCollidersStillSeeThem) {
  std::vector<ColliderId> found;
  // ball is on layer 0 and is masked out; zone counts because triggers are asked for here.
  EXPECT_EQ(world.overlapCircle({0, 0}, 1.0e10f, kWalls, TriggerQuery::collide, found), 2u);
  EXPECT_EQ(found, (std::vector<ColliderId>{wall, zone}));
  // These radii lie beyond the range of a 32-bit int, about 2.1e9, and end at infinity, so a cell
  // number taken straight from them would not fit. The second centre is about 2.2e6 from the
  // origin, which even the smallest radius covers.
  for (float radius : {3.0e9f, 1.0e10f, 1.0e30f, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(world.overlapCircle({0, 0}, radius, kWalls, TriggerQuery::ignore, found), 1u) << radius;
    EXPECT_EQ(world.overlapCircle({1.0e6f, 2.0e6f}, radius, kWalls, TriggerQuery::ignore, found), 1u)
        << radius;
  }
  EXPECT_EQ(world.overlapCircle({3.0e9f, 3.0e9f}, 1.0f, kWalls, TriggerQuery::collide, found), 0u);

  // NaN compares false with everything, so a bounds check written the wrong way round would let it
  // through. The three kinds of query are each tried with it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(world.overlapCircle({nan, 0}, 30, kAllLayers, TriggerQuery::collide, found), 0u);
  EXPECT_FALSE(world.rayCast({{nan, 0}, {1, 0}, 100, kAllLayers}).hit());
  EXPECT_FALSE(world.circleCast({{0, nan}, 0.5f, {1, 0}, 100, kAllLayers}).hit());

  // From 2e9 out, along the x axis: the wall's near face is at x = 9.
  const RayHit ray = world.rayCast({{-2.0e9f, 0}, {1, 0}, 1.0e6f, kWalls, TriggerQuery::ignore});
  EXPECT_FALSE(ray.hit()) << "a cast reaches at most a million units";
}

TEST(PhysicsLayers, NamesMapToNumbersAndMasks) {
  PhysicsWorld world;
  EXPECT_EQ(world.layerOf("Walls"), 10);
  EXPECT_EQ(world.maskOf({"Walls"}), 1024u);
  world.setLayerName(3, "Bots");
  // The masks of the names are joined bit by bit: layer 10 gives 1024, layer 3 gives 8 and layer 0
  // gives 1.
  EXPECT_EQ(world.maskOf({"Walls", "Bots", "Default"}), 1024u | 8u | 1u);
  EXPECT_EQ(world.layerOf("Nothing"), -1);
  EXPECT_THROW((void)world.maskOf({"Nothing"}), std::invalid_argument);
  // A name may stand for one layer only, and this one already belongs to layer 10; otherwise
  // layerOf() would have two answers.
  EXPECT_THROW(world.setLayerName(4, "Walls"), std::invalid_argument);
  EXPECT_THROW(world.setLayerName(32, "Far"), std::invalid_argument);
  EXPECT_THROW(world.create(box({0, 0}, {1, 1}, 40)), std::invalid_argument);
}

TEST(PhysicsColliders, BadShapesAreRejectedAndStaleIdsAreErrors) {
  PhysicsWorld world;
  ColliderDesc concave;
  // The point {1, 1} lies inside the line from {4, 0} to {0, 4}, since 1 + 1 is less than 4, so
  // the outline has a dent.
  concave.shape = PolygonShape{{{0, 0}, {4, 0}, {1, 1}, {0, 4}}};
  EXPECT_THROW(world.create(concave), std::invalid_argument);
  EXPECT_THROW(world.create(circle({0, 0}, 0)), std::invalid_argument);
  ColliderDesc shortChain;
  shortChain.shape = ChainShape{{{0, 0}}, false};
  EXPECT_THROW(world.create(shortChain), std::invalid_argument);
  // A create() that throws must leave nothing behind, so three refused shapes still count as zero
  // colliders.
  EXPECT_EQ(world.colliderCount(), 0u);

  ColliderDesc triangle;
  triangle.shape = PolygonShape{{{0, 0}, {0, 4}, {4, 0}}};  // clockwise is fine
  ColliderId t = world.create(triangle);
  EXPECT_NEAR(world.rayCast({{-5, 1}, {1, 0}, 20}).distance, 5, kTol);
  world.destroy(t);
  EXPECT_FALSE(world.contains(t));
  EXPECT_THROW((void)world.position(t), std::out_of_range);
  ColliderId reused = world.create(circle({0, 0}, 1));
  // The freed slot is taken again, so the index alone does not identify a collider. The ids must
  // differ in their other part, or the old t would silently refer to the new circle.
  EXPECT_EQ(reused.index, t.index);
  EXPECT_NE(reused, t);
  EXPECT_FALSE(world.contains(t));
  world.destroy(t);  // stale: nothing happens
  EXPECT_TRUE(world.contains(reused));
}

TEST(PhysicsColliders, ChainWallsBlockRaysFromBothSides) {
  PhysicsWorld world;
  ColliderDesc ring;
  // The closing flag joins {-5, 5} back to {-5, -5}. The result is an outline and not a filled
  // square, which is why the ray starting at its centre still hits the side at x = 5.
  ring.shape = ChainShape{{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, true};
  ring.layer = 10;
  ColliderId id = world.create(ring);
  EXPECT_EQ(world.rayCast({{0, 0}, {1, 0}, 20, kWalls}).collider, id);
  EXPECT_NEAR(world.rayCast({{0, 0}, {1, 0}, 20, kWalls}).distance, 5, kTol);
  EXPECT_NEAR(world.rayCast({{20, 0}, {-1, 0}, 30, kWalls}).distance, 15, kTol);
}

// --- triggers ---

struct TriggerScene : ::testing::Test {
  PhysicsWorld world;
  ColliderId base;
  ColliderId boat;
  ColliderId bot;
  // The base is created first, then the boat, then the bot, and that id order is the one the event
  // tests expect. Boat and bot start 20 units away on opposite sides, out of reach of the base's
  // radius of 3, so a first step reports nothing. The three handles differ so that the event text
  // shows whose handle was passed on.
  TriggerScene() {
    ColliderDesc b = circle({0, 0}, 3);
    b.isTrigger = true;
    b.tag = "Base";
    b.userHandle = 100;
    base = world.create(b);
    ColliderDesc p = circle({20, 0}, 1);
    p.kind = BodyKind::velocityDriven;
    p.tag = "Player";
    p.userHandle = 7;
    boat = world.create(p);
    ColliderDesc k = box({-20, 0}, {1, 1}, 0);
    k.kind = BodyKind::kinematic;
    k.tag = "Bot";
    k.userHandle = 9;
    bot = world.create(k);
  }
  // The events of one fixed step, as text: "enter Player 7".
  std::vector<std::string> stepEvents() {
    // Exits reported by calls made before the step are dropped here, so the result holds only what
    // the step itself produced. Use drain() alone to see the events that came without a step.
    world.clearTriggerEvents();
    EXPECT_EQ(world.step(PhysicsWorld::kFixedStep), 1);
    return drain();
  }
  std::vector<std::string> drain() {
    std::vector<std::string> out;
    // Indexed by the numeric value of the phase, so the order of these names must match that of
    // the enumerators.
    const char* names[] = {"enter", "stay", "exit"};
    for (const TriggerEvent& e : world.triggerEvents()) {
      EXPECT_EQ(e.trigger, base);
      EXPECT_EQ(e.triggerHandle, 100u);
      out.push_back(std::string(names[static_cast<int>(e.phase)]) + " " + std::string(e.otherTag) + " " +
                    std::to_string(e.otherHandle));
    }
    world.clearTriggerEvents();
    return out;
  }
  using Events = std::vector<std::string>;
};

TEST_F(TriggerScene, EnterStayAndExitAsTheBoatPassesThrough) {
  EXPECT_EQ(stepEvents(), Events{});
  // The centres are now 2 apart and the radii add up to 4, so boat and base overlap.
  world.setTransform(boat, {2, 0}, 0);
  EXPECT_EQ(stepEvents(), Events{"enter Player 7"});
  EXPECT_EQ(stepEvents(), Events{"stay Player 7"});
  EXPECT_EQ(stepEvents(), Events{"stay Player 7"});
  world.setTransform(boat, {20, 0}, 0);
  EXPECT_EQ(stepEvents(), Events{"exit Player 7"});
  EXPECT_EQ(stepEvents(), Events{});
}

TEST_F(TriggerScene, TwoCollidersEnteringTogetherAreReportedInIdOrder) {
  world.setTransform(bot, {-1, 0}, 0);  // kinematic bodies touch triggers too
  world.setTransform(boat, {1, 0}, 0);
  // The bot was moved first but the boat has the lower id, so the order comes from the ids and not
  // from the order of the calls. Below, an exit and a stay are mixed in the same way.
  EXPECT_EQ(stepEvents(), (Events{"enter Player 7", "enter Bot 9"}));
  world.setTransform(boat, {20, 0}, 0);
  EXPECT_EQ(stepEvents(), (Events{"exit Player 7", "stay Bot 9"}));
}

TEST_F(TriggerScene, DisablingOrDestroyingAColliderInsideReportsItsExitAtOnce) {
  world.setTransform(boat, {1, 0}, 0);
  world.setTransform(bot, {-1, 0}, 0);
  EXPECT_EQ(stepEvents(), (Events{"enter Player 7", "enter Bot 9"}));
  world.setEnabled(boat, false);
  // drain() runs no step, so the exit must already have been queued by setEnabled(). The step
  // after it must not report the same exit again.
  EXPECT_EQ(drain(), Events{"exit Player 7"});
  EXPECT_EQ(stepEvents(), Events{"stay Bot 9"});
  world.destroy(bot);
  EXPECT_EQ(drain(), Events{"exit Bot 9"});  // tag and handle outlive the collider
  EXPECT_EQ(stepEvents(), Events{});
  world.setEnabled(boat, true);
  // The boat has not moved since it was switched off, yet its return counts as a new enter and not
  // as a stay.
  EXPECT_EQ(stepEvents(), Events{"enter Player 7"});
}

TEST_F(TriggerScene, AGrownTriggerTakesInWhatItNowCovers) {
  // At 5 units the boat misses the base, whose radius and its own add up to 4. After setShape()
  // they add up to 7, and the step must notice this although neither body moved.
  world.setTransform(boat, {5, 0}, 0);
  EXPECT_EQ(stepEvents(), Events{});
  EXPECT_THROW(world.setShape(base, CircleShape{-1}), std::invalid_argument);
  EXPECT_EQ(stepEvents(), Events{});  // the bad shape left the trigger as it was
  world.setShape(base, CircleShape{6});
  EXPECT_EQ(stepEvents(), Events{"enter Player 7"});
  world.setTag(boat, "Renamed");
  // The pair was opened under the tag Player, so a stay event carries the tag the collider has
  // now, not the one it entered with.
  EXPECT_EQ(stepEvents(), Events{"stay Renamed 7"});
}

TEST_F(TriggerScene, StaticCollidersDoNotTouchStaticTriggers) {
  // This circle overlaps the base, so only the rule for two static bodies keeps the events empty.
  world.create(circle({1, 1}, 1));
  EXPECT_EQ(stepEvents(), Events{});
}

TEST_F(TriggerScene, TheBoatSailsThroughTriggers) {
  world.setTransform(boat, {-10, 0}, 0);
  // 120 steps of a sixtieth of a second are 2 seconds, and at 10 units a second that leads from
  // -10 to 10. Being slowed by the base on the way would leave the boat short.
  for (int i = 0; i < 120; ++i) {
    world.setVelocity(boat, {10, 0});
    world.step(PhysicsWorld::kFixedStep);
  }
  EXPECT_NEAR(world.position(boat).x, 10, 0.05f);
}

// --- the boat ---

struct BoatScene : ::testing::Test {
  PhysicsWorld world;
  ColliderId boat;
  BoatScene() {
    ColliderDesc p = circle({0, 0}, 1);
    p.kind = BodyKind::velocityDriven;
    boat = world.create(p);
  }
  // Sets the velocity again before each step, so speed lost to a wall in one step is back in the
  // next. Adding up t in floats can give one step more or less than expected; at speed 6 that is
  // 0.1 units, which the position tolerances allow for.
  void sail(vec2 velocity, float seconds) {
    for (float t = 0; t < seconds; t += PhysicsWorld::kFixedStep) {
      world.setVelocity(boat, velocity);
      world.step(PhysicsWorld::kFixedStep);
    }
  }
};

TEST_F(BoatScene, TheBoatKeepsTheVelocityTheGameSets) {
  sail({6, -3}, 1.0f);
  EXPECT_NEAR(world.position(boat).x, 6, 0.15f);
  EXPECT_NEAR(world.position(boat).y, -3, 0.1f);
  EXPECT_NEAR(world.velocity(boat).x, 6, 1e-4f);
}

TEST_F(BoatScene, AWallStopsTheBoatAndItSlidesAlong) {
  // The wall's near face is at 4.5 and the boat's radius is 1, so its centre should come to rest
  // at about 3.5. The two bounds below enclose that value.
  world.create(box({5, 0}, {0.5f, 50}));
  // At 400 units a second one fixed step covers about 6.7 units, more than the wall and the boat
  // are thick together, so a single move could jump right over the wall.
  for (float speed : {10.0f, 400.0f}) {  // the fast boat needs several solver steps per fixed step
    SCOPED_TRACE(speed);
    world.setTransform(boat, {0, 0}, 0);
    sail({speed, 0}, 1.0f);
    EXPECT_LT(world.position(boat).x, 3.55f);
    EXPECT_GT(world.position(boat).x, 3.3f);
  }
  world.setTransform(boat, {0, 0}, 0);
  sail({10, 10}, 1.0f);
  EXPECT_LT(world.position(boat).x, 3.55f);
  EXPECT_NEAR(world.position(boat).y, 10, 0.5f);  // no friction: it slides along the wall
}

TEST_F(BoatScene, LayersThatDoNotCollideLetTheBoatThrough) {
  world.create(box({5, 0}, {0.5f, 50}));
  // The boat is on layer 0 and the wall on layer 10, the defaults of circle() and box(). Without
  // this call the boat would stop near 3.5.
  world.setLayersCollide(0, 10, false);
  sail({10, 0}, 1.0f);
  EXPECT_GT(world.position(boat).x, 9.5f);
}

TEST_F(BoatScene, StepRunsFixedStepsFromTheFrameTime) {
  int steps = 0;
  for (int frame = 0; frame < 600; ++frame) {
    // The frame time goes through an accumulator 600 times, and rounding must not build up into a
    // frame with no step or with two.
    int n = world.step(1.0f / 60.0f);
    EXPECT_EQ(n, 1) << frame;
    steps += n;
  }
  EXPECT_EQ(steps, 600);
  // Half a step runs nothing but is remembered, so the second half completes it.
  EXPECT_EQ(world.step(0.5f * PhysicsWorld::kFixedStep), 0);
  EXPECT_EQ(world.step(0.5f * PhysicsWorld::kFixedStep), 1);
  // 5 seconds hold 300 fixed steps; the cap keeps one long frame from costing that many.
  EXPECT_EQ(world.step(5.0f), PhysicsWorld::kMaxStepsPerCall);
  EXPECT_LE(world.step(PhysicsWorld::kFixedStep), 1);  // the rest of the hitch is dropped
  // This circle keeps the default static kind, and a static body cannot be given a velocity.
  EXPECT_THROW(world.setVelocity(world.create(circle({50, 50}, 1)), {1, 0}), std::invalid_argument);
}

// --- batches ---

void expectSame(const RayHit& a, const RayHit& b, std::size_t i) {
  EXPECT_EQ(a.collider, b.collider) << i;
  // Floats are compared exactly on purpose: a batched cast must give the very result of the serial
  // one, and a tolerance would hide a difference between the two paths.
  EXPECT_EQ(a.distance, b.distance) << i;
  EXPECT_EQ(a.point, b.point) << i;
  EXPECT_EQ(a.normal, b.normal) << i;
  EXPECT_EQ(a.isTrigger, b.isTrigger) << i;
  EXPECT_EQ(a.userHandle, b.userHandle) << i;
}

struct BatchScene : ::testing::Test {
  PhysicsWorld world;
  std::vector<RayCastCommand> rays;
  std::vector<CircleCastCommand> circles;
  BatchScene() {
    // The seed repeats the scene with a given standard library, but another may turn the same
    // random bits into other floats. Tests on this scene therefore compare results with each other
    // and use only loose counts.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> pos(-200, 200), size(0.5f, 6), unit(-1, 1);
    for (int i = 0; i < 600; ++i) {
      ColliderDesc d = i % 3 == 0 ? circle({pos(rng), pos(rng)}, size(rng))
                                  : box({pos(rng), pos(rng)}, {size(rng), size(rng)});
      // Overrides the defaults of box() and circle(), so that shape and layer vary independently:
      // one in five is on layer 0 and one in seven is a trigger.
      d.layer = i % 5 == 0 ? 0 : 10;
      d.isTrigger = i % 7 == 0;
      d.userHandle = static_cast<std::uint64_t>(i);
      world.create(d);
    }
    for (int i = 0; i < 512; ++i) {
      LayerMask mask = i % 4 == 0 ? kAllLayers : kWalls;
      TriggerQuery tq = i % 2 ? TriggerQuery::ignore : TriggerQuery::collide;
      // The direction has a random length as well, so the casts have to normalise it.
      rays.push_back({{pos(rng), pos(rng)}, {unit(rng), unit(rng)}, 80, mask, tq});
      circles.push_back({{pos(rng), pos(rng)}, 2, {unit(rng), unit(rng)}, 40, mask, tq});
    }
  }
};

TEST_F(BatchScene, BatchedCastsGiveExactlyTheSerialResults) {
  std::vector<RayHit> serialRays, serialCircles;
  for (const auto& c : rays) serialRays.push_back(world.rayCast(c));
  for (const auto& c : circles) serialCircles.push_back(world.circleCast(c));
  int hits = 0;
  for (const auto& h : serialRays) hits += h.hit();
  ASSERT_GT(hits, 50);  // the scene is dense enough to test something
  ASSERT_LT(hits, 500);
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    dh::jobs::JobSystem jobs(workers);
    std::vector<RayHit> batchRays(rays.size()), batchCircles(circles.size());
    world.rayCastBatch(jobs, rays, batchRays, 8);
    world.circleCastBatch(jobs, circles, batchCircles, 8);
    for (std::size_t i = 0; i < rays.size(); ++i) expectSame(serialRays[i], batchRays[i], i);
    for (std::size_t i = 0; i < circles.size(); ++i) expectSame(serialCircles[i], batchCircles[i], i);

    // The fish's chain: prepare commands, cast, prepare more, cast, then use both.
    std::vector<RayCastCommand> prepared(rays.size());
    std::vector<RayHit> chainRays(rays.size()), chainCircles(circles.size());
    auto prepare = jobs.scheduleParallelFor(static_cast<int>(rays.size()), 32, [&](int b, int e) {
      for (int i = b; i < e; ++i) prepared[static_cast<std::size_t>(i)] = rays[static_cast<std::size_t>(i)];
    });
    // prepared is still empty of real commands when it is handed over; the cast may read it only
    // after prepare is done. The commands and the result vectors must stay alive and keep their
    // size until the chain has been waited for.
    auto castRays = world.scheduleRayCasts(jobs, prepared, chainRays, 32, std::span(&prepare, 1));
    auto castCircles = world.scheduleCircleCasts(jobs, circles, chainCircles, 32, std::span(&castRays, 1));
    // What the user job sees must be the finished casts, not whatever the results held before.
    int usedHits = -1;
    auto use = jobs.schedule(
        [&] {
          usedHits = 0;
          for (const auto& h : chainRays) usedHits += h.hit();
          for (const auto& h : chainCircles) usedHits += h.hit();
        },
        {castRays, castCircles});
    // The chain is scheduled and not yet waited for, so even a change to a single collider has to
    // be refused.
    EXPECT_THROW(world.setTransform(dh::physics::ColliderId{0, 0}, {0, 0}, 0), std::logic_error);
    jobs.wait(use);
    int serialHits = 0;
    for (const auto& h : serialRays) serialHits += h.hit();
    for (const auto& h : serialCircles) serialHits += h.hit();
    EXPECT_EQ(usedHits, serialHits);
    for (std::size_t i = 0; i < rays.size(); ++i) expectSame(serialRays[i], chainRays[i], i);
    for (std::size_t i = 0; i < circles.size(); ++i) expectSame(serialCircles[i], chainCircles[i], i);
    // Writing back the position the collider already has shows that the world accepts changes
    // again, yet leaves the scene equal for the next worker count, which is compared with the same
    // serial results.
    world.setTransform(dh::physics::ColliderId{0, 0}, world.position({0, 0}), 0);  // free again
  }
}

TEST_F(BatchScene, EveryChangeToTheWorldIsRefusedWhileABatchIsScheduled) {
  // The second collider the fixture made: slot 1 in its first use.
  const ColliderId some{1, 0};
  // setVelocity() refuses static bodies, so that row needs a kinematic one. It sits at 300, 300,
  // outside the field of the others.
  ColliderDesc boat = circle({300, 300}, 1);
  boat.kind = BodyKind::kinematic;
  const ColliderId moving = world.create(boat);
  struct Change {
    const char* what;
    std::function<void(PhysicsWorld&)> apply;
  };
  // Each change is really applied once its batch is done, so the rows build on each other. destroy
  // has to stay last, because the rows before it still use the collider.
  const Change changes[] = {
      {"create",
       [](PhysicsWorld& w) {
         (void)w.create(circle({0, 0}, 1));
       }},
      {"setEnabled", [&](PhysicsWorld& w) { w.setEnabled(some, false); }},
      {"setTransform",
       [&](PhysicsWorld& w) {
         w.setTransform(some, {1, 1}, 0);
       }},
      {"setVelocity",
       [&](PhysicsWorld& w) {
         w.setVelocity(moving, {1, 0});
       }},
      {"setShape", [&](PhysicsWorld& w) { w.setShape(some, CircleShape{3}); }},
      {"setLayer", [&](PhysicsWorld& w) { w.setLayer(some, 3); }},
      {"setLayersCollide", [](PhysicsWorld& w) { w.setLayersCollide(0, 10, false); }},
      {"step", [](PhysicsWorld& w) { (void)w.step(PhysicsWorld::kFixedStep); }},
      {"destroy", [&](PhysicsWorld& w) { w.destroy(some); }},
  };
  // One worker: the batch runs inside wait(), so it is surely still pending at each change.
  dh::jobs::JobSystem jobs(1);
  std::vector<RayHit> results(rays.size());
  for (const Change& change : changes) {
    auto batch = world.scheduleRayCasts(jobs, rays, results);
    EXPECT_THROW(change.apply(world), std::logic_error) << change.what;
    jobs.wait(batch);
    // The same call now succeeds, which shows that the pending batch was the reason for the
    // refusal and not a bad argument.
    EXPECT_NO_THROW(change.apply(world)) << change.what << " once the batch is done";
  }
  EXPECT_FALSE(world.contains(some));
}

// Static colliders the game moves (fish are static triggers that swim) leave the grid of what never
// moved for one of their own. Round after round of teleports, switching off, new and destroyed
// colliders and layer changes, every cast and overlap must find what a world built afresh with the
// colliders where they are now finds.
TEST(MovedStatics, CastsFindWhatAFreshWorldOfTheSameCollidersFinds) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-150, 150), size(0.5f, 5), unit(-1, 1);
  std::uniform_int_distribution<int> pick(0, 999);
  // What the test believes about a collider. Every change made to the world is also written to
  // desc, since the fresh world is built from desc alone; forgetting one would look like a failed
  // cast.
  struct Kept {
    ColliderDesc desc;
    ColliderId id;
  };
  PhysicsWorld world;
  std::vector<Kept> kept;
  std::uint64_t handles = 0;
  auto make = [&] {
    ColliderDesc d = pick(rng) % 3 == 0 ? circle({pos(rng), pos(rng)}, size(rng))
                                        : box({pos(rng), pos(rng)}, {size(rng), size(rng)});
    d.layer = pick(rng) % 4 == 0 ? 0 : 10;
    d.isTrigger = pick(rng) % 3 == 0;
    // Counting starts at 1, which leaves 0 free for a miss in handleOf below.
    d.userHandle = ++handles;
    kept.push_back({d, world.create(d)});
  };
  for (int i = 0; i < 400; ++i) make();
  std::vector<RayCastCommand> rays;
  std::vector<CircleCastCommand> circles;
  for (int i = 0; i < 200; ++i) {
    const LayerMask mask = i % 3 == 0 ? kAllLayers : i % 3 == 1 ? kWalls : kDefault;
    const TriggerQuery tq = i % 2 ? TriggerQuery::ignore : TriggerQuery::collide;
    rays.push_back({{pos(rng), pos(rng)}, {unit(rng), unit(rng)}, 90, mask, tq});
    circles.push_back({{pos(rng), pos(rng)}, 1.5f, {unit(rng), unit(rng)}, 50, mask, tq});
  }
  // After some colliders have been destroyed, the two worlds give different ids to the same
  // collider. User handles are equal in both, so they are what gets compared.
  auto handleOf = [](const PhysicsWorld& w, const RayHit& h) { return h.hit() ? w.userHandle(h.collider) : 0; };
  dh::jobs::JobSystem jobs(2);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    // The same colliders, never moved, in a world of their own.
    PhysicsWorld fresh;
    for (const Kept& k : kept) (void)fresh.create(k.desc);
    int hits = 0;
    std::vector<RayHit> batch(circles.size());
    world.circleCastBatch(jobs, circles, batch, 16);
    for (std::size_t i = 0; i < rays.size(); ++i) {
      const RayHit a = world.rayCast(rays[i]), b = fresh.rayCast(rays[i]);
      hits += a.hit();
      EXPECT_EQ(handleOf(world, a), handleOf(fresh, b)) << "ray " << i;
      // When only one of the two hits, the handles above have already reported it, and a distance
      // would add nothing.
      if (a.hit() && b.hit()) {
        EXPECT_NEAR(a.distance, b.distance, 1e-4f) << "ray " << i;
      }
      const RayHit c = world.circleCast(circles[i]), d = fresh.circleCast(circles[i]);
      EXPECT_EQ(handleOf(world, c), handleOf(fresh, d)) << "circle " << i;
      EXPECT_EQ(handleOf(world, batch[i]), handleOf(fresh, d)) << "batched circle " << i;
      std::vector<ColliderId> inWorld, inFresh;
      world.overlapCircle(circles[i].origin, 6.0f, rays[i].mask, rays[i].triggers, inWorld);
      fresh.overlapCircle(circles[i].origin, 6.0f, rays[i].mask, rays[i].triggers, inFresh);
      std::vector<std::uint64_t> a1, b1;
      for (ColliderId id : inWorld) a1.push_back(world.userHandle(id));
      for (ColliderId id : inFresh) b1.push_back(fresh.userHandle(id));
      // Overlaps come in id order, and the ids differ between the worlds, so both lists are sorted
      // by handle before they are compared.
      std::sort(a1.begin(), a1.end());
      std::sort(b1.begin(), b1.end());
      EXPECT_EQ(a1, b1) << "overlap " << i;
    }
    EXPECT_GT(hits, 20) << "the scene is dense enough to test something";
    // The next round makes one kind of change, so that none hides another's mistake: a quarter of
    // them move (some again), some go off and on, change layer or shape, or go and are replaced.
    const int kind = round % 4;
    // Kinds 0 to 2 walk over all colliders here, while kind 3 is left to the loop below. The
    // comparison at the top of the next round then looks at the changed world.
    for (std::size_t i = 0; i < kept.size() && kind < 3; ++i) {
      Kept& k = kept[i];
      // pick gives 0 to 999, so a value below 250 chooses about one collider in four.
      if (pick(rng) >= 250) continue;
      if (kind == 0) {
        k.desc.position = {pos(rng), pos(rng)};
        world.setTransform(k.id, k.desc.position, 0.0f);
      } else if (kind == 1) {
        k.desc.enabled = !k.desc.enabled;
        world.setEnabled(k.id, k.desc.enabled);
        // Swapping between 0 and 10 moves the collider from the kDefault casts to the kWalls casts
        // or back, so a stale layer shows up as a wrong hit or a wrong miss.
        k.desc.layer = k.desc.layer == 0 ? 10 : 0;
        world.setLayer(k.id, k.desc.layer);
      } else {
        k.desc.shape = CircleShape{size(rng)};
        world.setShape(k.id, k.desc.shape);
      }
    }
    for (int n = 0; n < 10 && kind == 3; ++n) {
      const std::size_t victim = static_cast<std::size_t>(pick(rng)) % kept.size();
      // Destroy first: the id is stored in the entry that the next line erases. make() then adds a
      // new collider, so the number stays at 400.
      world.destroy(kept[victim].id);
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(victim));
      make();
    }
  }
}

// Circles swept a long way across a field of boxes, discs and chain walls, at every angle and
// radius (larger and smaller than the cast grid's cells): the circle touches nothing it did not
// start in on its way, up to the hit, and a hit collider touches it where it stops.
TEST(LongCircleCasts, HitTheNearestColliderAndMissOnlyWhatTheyCannotTouch) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-150, 150), size(0.3f, 4), unit(-1, 1), radius(0.2f, 12);
  std::uniform_real_distribution<float> reach(20, 400);
  PhysicsWorld world;
  for (int i = 0; i < 300; ++i) {
    ColliderDesc d = i % 3 == 0 ? circle({pos(rng), pos(rng)}, size(rng))
                                : box({pos(rng), pos(rng)}, {size(rng), size(rng)});
    d.layer = i % 5 == 0 ? 0 : 10;
    world.create(d);
  }
  for (int i = 0; i < 4; ++i) {
    ColliderDesc wall;
    wall.shape = ChainShape{{{pos(rng), pos(rng)}, {pos(rng), pos(rng)}, {pos(rng), pos(rng)}}, false};
    wall.layer = 10;
    world.create(wall);
  }
  const vec2 axes[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::vector<ColliderId> found, atStart;
  int hits = 0, misses = 0;
  for (int i = 0; i < 160; ++i) {
    // Every eighth cast runs exactly along an axis, taking the four directions in turn. Random
    // directions practically never have a component of exactly zero, which is a case of its own
    // when walking a grid.
    vec2 direction = i % 8 == 0 ? axes[(i / 8) % 4] : vec2(unit(rng), unit(rng));
    // A zero direction hits nothing and cannot be normalised, so very short ones are replaced.
    if (glm::length(direction) < 0.05f) direction = {1, 1};
    const CircleCastCommand c{{pos(rng), pos(rng)}, radius(rng), direction, reach(rng), i % 3 ? kWalls : kAllLayers,
                              TriggerQuery::collide};
    SCOPED_TRACE(i);
    const vec2 u = glm::normalize(c.direction);
    const RayHit hit = world.circleCast(c);
    if (hit.hit()) {
      ++hits;
      // At the stop the circle only just touches the collider, so the test circle is made larger
      // by the tolerance; with the exact radius the overlap could go either way.
      world.overlapCircle(c.origin + u * hit.distance, c.radius + kTol, c.mask, c.triggers, found);
      EXPECT_NE(std::find(found.begin(), found.end(), hit.collider), found.end())
          << "the hit collider does not touch the circle where it stopped";
    } else {
      ++misses;
    }
    // Up to the hit (or the whole way), the circle touches nothing it did not start in.
    world.overlapCircle(c.origin, c.radius + 0.05f, c.mask, c.triggers, atStart);
    // Sampling ends 0.1 before the hit, so that the collider that was hit is not itself taken for
    // one passed on the way.
    const float clear = hit.hit() ? hit.distance - 0.1f : c.maxDistance;
    // Half the radius, but at most 0.25, keeps neighbouring samples overlapping. The smallest
    // radius of 0.2 gives steps of 0.1 with test circles of radius 0.15.
    const float step = std::min(0.25f, c.radius * 0.5f);
    for (float t = 0.0f; t <= clear; t += step) {
      world.overlapCircle(c.origin + u * t, c.radius - 0.05f, c.mask, c.triggers, found);
      // The samples use a radius 0.05 smaller than the cast, while atStart was taken with one 0.05
      // larger. A collider that is merely grazed is thus not counted as passed.
      const auto passed = std::find_if(found.begin(), found.end(), [&](ColliderId id) {
        return std::find(atStart.begin(), atStart.end(), id) == atStart.end();
      });
      if (passed != found.end()) {
        ADD_FAILURE() << "collider " << passed->index << " lies on the path at " << t
                      << (hit.hit() ? ", before the hit" : " of a miss");
        // One report for each cast is enough; the same collider would turn up again in the next
        // samples.
        break;
      }
    }
  }
  EXPECT_GT(hits, 20);  // both kinds of cast are tried
  EXPECT_GT(misses, 20);
}

TEST_F(BatchScene, RayHitsAreTheNearestAndMissesCrossNothing) {
  std::vector<ColliderId> found;
  for (const RayCastCommand& c : rays) {
    RayHit hit = world.rayCast(c);
    vec2 unit = glm::normalize(c.direction);
    if (hit.hit()) {
      RayCastCommand shorter = c;
      // If the ray still hit something after being cut 0.05 before its hit, that collider would
      // have been nearer than the one reported.
      shorter.maxDistance = hit.distance - 0.05f;
      EXPECT_FALSE(world.rayCast(shorter).hit());
      continue;
    }
    // Walk the missed ray in small steps: no collider of the mask may lie well across it (a point
    // and its neighbours 0.05 to either side inside one collider). A ray starting inside a collider
    // does not hit it, so such rays are left out.
    std::vector<ColliderId> atStart, left, right;
    // A radius of 0.001 stands in for a point, as the world is asked for circles only.
    if (world.overlapCircle(c.origin, 0.001f, c.mask, c.triggers, atStart) > 0) continue;
    // The direction turned by a quarter, used to look 0.05 to the left and right of the ray.
    vec2 side(-unit.y, unit.x);
    for (float t = 0.25f; t < c.maxDistance - 0.25f; t += 0.25f) {
      vec2 p = c.origin + unit * t;
      world.overlapCircle(p, 0.001f, c.mask, c.triggers, found);
      world.overlapCircle(p + side * 0.05f, 0.001f, c.mask, c.triggers, left);
      world.overlapCircle(p - side * 0.05f, 0.001f, c.mask, c.triggers, right);
      for (ColliderId id : found) {
        // The same collider has to be found at the point and on both sides. One that is only
        // touched at a corner or along an edge fails one of the side tests and is let off.
        bool across = std::find(left.begin(), left.end(), id) != left.end() &&
                      std::find(right.begin(), right.end(), id) != right.end();
        EXPECT_FALSE(across) << "collider " << id.index << " lies across a missed ray at " << t;
      }
    }
  }
}

}  // namespace

namespace {

// Trigger contacts are worked out only for colliders that changed since the last step. Against a
// brute-force overlap of every circle pair, step after step of random teleports, velocities,
// resizes, layer changes and switching on and off, the pairs the events leave open must be exactly
// the overlapping ones, and every step must report them in (trigger, other) order.
TEST(IncrementalTriggers, ThePairsTheEventsKeepOpenAreTheOverlapsOfEveryStep) {
  // The test's own record of a collider. The brute-force answer is worked out from these fields,
  // so each change to the world has to be repeated here; only the position is read back, as the
  // solver moves bodies by itself.
  struct Body {
    ColliderId id;
    vec2 at{0.0f};
    float radius = 1.0f;
    BodyKind kind = BodyKind::staticBody;
    bool trigger = false;
    bool enabled = true;
    int layer = 0;
    vec2 velocity{0.0f};
  };
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  PhysicsWorld world;
  world.setLayersCollide(3, 4, false);
  std::vector<Body> bodies;
  const BodyKind kinds[] = {BodyKind::staticBody, BodyKind::kinematic, BodyKind::velocityDriven};
  for (int i = 0; i < 40; ++i) {
    Body b;
    b.at = {uniform(-12, 12), uniform(-12, 12)};
    b.radius = uniform(0.5f, 2.0f);
    // Kind repeats every 3 and trigger every 2, so any six bodies in a row hold each kind both
    // with and without a trigger.
    b.kind = kinds[i % 3];
    b.trigger = i % 2 == 0;
    // Multiples of 5 go to layer 3, and 7, 14, 21 and 28 to layer 4; the rest share layer 0, which
    // meets both.
    b.layer = i % 5 == 0 ? 3 : (i % 7 == 0 ? 4 : 0);
    ColliderDesc d = circle(b.at, b.radius, b.layer);
    d.kind = b.kind;
    d.isTrigger = b.trigger;
    b.id = world.create(d);
    bodies.push_back(b);
  }
  bool apart = true;  // layers 3 and 4 until step 120
  // Takes apart by reference, so the expected pairs follow the switch at step 120 along with the
  // world. The order of the two layers does not matter.
  auto layersMeet = [&apart](int a, int b) { return !apart || !((a == 3 && b == 4) || (a == 4 && b == 3)); };
  using Key = std::pair<std::uint32_t, std::uint32_t>;
  // Carried from step to step and never rebuilt, so a lost enter or exit stays visible in later
  // steps too.
  std::vector<Key> open;  // from the events
  int checked = 0;
  for (int step = 0; step < 240; ++step) {
    world.clearTriggerEvents();
    for (Body& b : bodies) {
      if (!world.contains(b.id)) continue;
      b.at = world.position(b.id);  // what the solver made of the moving ones
      // One roll gives a body at most one change in a step: 5 in 100 teleport, 3 are resized, 2
      // are switched, 1 changes layer and, if not static, 9 get a new velocity. Most bodies are
      // left alone, which is what puts the incremental path to work.
      const float roll = uniform(0, 1);
      if (roll < 0.05f) {
        b.at = {uniform(-12, 12), uniform(-12, 12)};
        world.setTransform(b.id, b.at, 0.0f);
      } else if (roll < 0.08f) {
        b.radius = uniform(0.5f, 2.0f);
        world.setShape(b.id, CircleShape{b.radius});
      } else if (roll < 0.10f) {
        b.enabled = !b.enabled;
        world.setEnabled(b.id, b.enabled);
      } else if (roll < 0.11f) {
        b.layer = b.layer == 3 ? 4 : 3;
        world.setLayer(b.id, b.layer);
      } else if (roll < 0.20f && b.kind != BodyKind::staticBody) {
        b.velocity = {uniform(-20, 20), uniform(-20, 20)};
        world.setVelocity(b.id, b.velocity);
      }
    }
    if (step == 120) {
      // Bodies on layers 3 and 4 that already overlap must now enter each other's triggers,
      // although none of them has to move for it.
      world.setLayersCollide(3, 4, true);
      apart = false;
    }
    if (step == 150) {
      // Body 4 is a trigger and body 5 is not, so both ends of a pair are tried. Their records
      // stay in bodies and are skipped from now on by the contains() checks.
      world.destroy(bodies[4].id);
      world.destroy(bodies[5].id);
    }
    world.step(PhysicsWorld::kFixedStep);
    // Replay the events onto the open pairs; exits from destroy() came before the step.
    Key last{0, 0};
    bool first = true;
    bool sawStepEvent = false;
    for (const TriggerEvent& e : world.triggerEvents()) {
      Key k{e.trigger.index, e.other.index};
      auto it = std::find(open.begin(), open.end(), k);
      switch (e.phase) {
        case TriggerPhase::enter:
          EXPECT_EQ(it, open.end()) << "step " << step << ": entered twice";
          open.push_back(k);
          break;
        case TriggerPhase::stay:
          EXPECT_NE(it, open.end()) << "step " << step << ": stay without enter";
          break;
        case TriggerPhase::exit:
          // This has to be an ASSERT: going on would pass the end iterator to erase(), which is
          // undefined.
          ASSERT_NE(it, open.end()) << "step " << step << ": exit without enter";
          open.erase(it);
          break;
      }
      // setEnabled() and destroy() queue exits in the order they were called, before the step adds
      // its own events in pair order. Leading exits could be from either source, so order is
      // checked only from the first enter or stay onwards.
      if (e.phase != TriggerPhase::exit || sawStepEvent) {
        if (!first) {
          // Strictly less, so the same pair turning up twice in one step fails as well.
          EXPECT_LT(last, k) << "step " << step << ": events out of pair order";
        }
        last = k;
        first = false;
      }
      sawStepEvent = sawStepEvent || e.phase != TriggerPhase::exit;
    }
    for (Body& b : bodies)
      if (world.contains(b.id)) b.at = world.position(b.id);
    std::vector<Key> expected;
    bool borderline = false;
    for (const Body& t : bodies) {
      if (!t.trigger || !t.enabled || !world.contains(t.id)) continue;
      for (const Body& o : bodies) {
        // Each pair is seen from the trigger's side. Two overlapping triggers therefore give two
        // entries, with either one as the trigger.
        if (&o == &t || !o.enabled || !world.contains(o.id)) continue;
        if (t.kind == BodyKind::staticBody && o.kind == BodyKind::staticBody) continue;
        if (!layersMeet(t.layer, o.layer)) continue;
        // Negative when the circles overlap: centres 3 apart with radii 1 and 2.5 give -0.5. The
        // positions were read again after the step, since that is where the bodies ended up.
        const float gap = glm::length(t.at - o.at) - (t.radius + o.radius);
        if (std::abs(gap) < 1e-3f) borderline = true;
        if (gap < 0.0f) expected.emplace_back(t.id.index, o.id.index);
      }
    }
    // Only the comparison is left out. The events have already been replayed onto open, so the
    // next step starts from the right pairs.
    if (borderline) continue;  // a touch within float noise may go either way
    std::vector<Key> got = open;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(got, expected) << "step " << step;
    ++checked;
  }
  // Of 240 steps more than 200 must really have been compared, so that the skipped borderline
  // steps cannot empty the test unnoticed.
  EXPECT_GT(checked, 200);
}

}  // namespace
