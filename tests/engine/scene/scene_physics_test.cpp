/*
 * Runs ScenePhysics frame by frame and checks what comes back to the scene: trigger callbacks,
 * body motion, casts, navigation and how much work a frame costs. A test loads scene text into the
 * fixture's graph, changes transforms, parts or activity, and calls frames(), which steps the
 * physics and then flushes destroyed objects. TriggerRecorder keeps the callbacks in the order
 * they came, so a test can compare the whole sequence. A moved or resized collider is picked up by
 * a step, so the tests run a frame between the change and the check.
 */
#include "engine/scene/scene_physics.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/nav_agent.hpp"
#include "engine/scene/nav_surface.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"

namespace dh::test {
namespace {

// Seconds per frame, so 60 frames are one simulated second and a speed of 6 moves a body 0.1 per
// frame.
constexpr float kStep = 1.0f / 60.0f;

// Writes down every trigger callback its object hears.
struct TriggerRecorder : BehaviourOf<TriggerRecorder> {
  struct Heard {
    char phase;
    // Holds the name as a copy, not a pointer to the object, so a record can still be compared
    // after the other object is destroyed.
    std::string other;
    friend bool operator==(const Heard&, const Heard&) = default;
  };
  // In order of arrival, and it grows until a test clears it. Tests clear it just before the
  // change whose callbacks they want to see alone.
  std::vector<Heard> heard;
  void onTriggerEnter(SceneObject& other) override { heard.push_back({'E', other.name()}); }
  void onTriggerStay(SceneObject& other) override { heard.push_back({'S', other.name()}); }
  void onTriggerExit(SceneObject& other) override { heard.push_back({'X', other.name()}); }
  [[nodiscard]] int count(char phase) const {
    int n = 0;
    for (const Heard& h : heard) n += h.phase == phase ? 1 : 0;
    return n;
  }
};

// Only the recorder is registered here. The table is built on the first call and shared by the
// tests of this file, while each test gets its own graph.
SceneTypes& physicsTypes() {
  static SceneTypes types = [] {
    SceneTypes t;
    t.behaviour<TriggerRecorder>("TriggerRecorder");
    return t;
  }();
  return types;
}

// A trigger zone 4 x 4 at the origin and a kinematic buoy on the left, both listening.
constexpr const char* kZoneScene = R"({
  "scene": "zone",
  "objects": [
    {"name": "Zone", "tag": "Base", "components": [
      {"type": "Collider", "shape": "box", "size": [4, 4], "isTrigger": true},
      {"type": "TriggerRecorder"}]},
    {"name": "Buoy", "tag": "Player", "position": [-6, 0, 0], "components": [
      {"type": "Collider", "shape": "circle", "radius": 0.5, "body": "kinematic"},
      {"type": "TriggerRecorder"}]},
    {"name": "Wall", "position": [0, 0, 10], "components": [
      {"type": "Collider", "shape": "box", "size": [30, 1], "layerName": "Walls"}]}
  ]
})";

// The graph is declared first because the loader and the physics both refer to it: it is
// constructed before them and outlives them.
struct ScenePhysicsTest : ::testing::Test {
  // These tests need no ECS world, so the graph and the loader both get null for it.
  SceneGraph graph{nullptr, &physicsTypes()};
  SceneManager scenes{graph, nullptr};
  ScenePhysics physics{graph};

  void load(const char* json) { scenes.loadSceneFromText("test.json", json); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The step comes before the flush, so an object destroyed between frames still takes part in
      // one more step. That is why a destroyed buoy is heard staying, or even entering, before its
      // exit.
      physics.step(kStep);
      graph.flushDestroyed();
    }
  }
  // The path must lead to a living object, since the result of find is used without a check. Once
  // an object has a parent its path includes it, as in Holder/Buoy.
  SceneObject& object(const char* path) { return *graph.find(path); }
  // The object must carry a TriggerRecorder. The reference is good only as long as that object
  // lives.
  TriggerRecorder& heardBy(const char* path) { return *object(path).behaviour<TriggerRecorder>(); }
};

TEST_F(ScenePhysicsTest, AKinematicObjectSailingThroughAZoneIsHeardEnteringStayingAndLeavingOnBothSides) {
  load(kZoneScene);
  Transform& buoy = object("Buoy").transform();
  for (int i = 0; i < 48; ++i) {  // -6 to +6 at a quarter unit per frame
    buoy.translate({0.25f, 0.0f, 0.0f});
    frames(1);
  }
  for (const char* side : {"Zone", "Buoy"}) {
    const TriggerRecorder& r = heardBy(side);
    const char* other = std::string(side) == "Zone" ? "Buoy" : "Zone";
    ASSERT_EQ(r.count('E'), 1) << side;
    ASSERT_EQ(r.count('X'), 1) << side;
    // The zone reaches from -2 to 2 and the buoy's radius is 0.5, so they overlap while the buoy
    // is between -2.5 and 2.5. At 0.25 a frame that is about 20 frames, well above the bound.
    EXPECT_GT(r.count('S'), 10) << side;
    EXPECT_EQ(r.heard.front(), (TriggerRecorder::Heard{'E', other})) << side;
    EXPECT_EQ(r.heard.back(), (TriggerRecorder::Heard{'X', other})) << side;
    // All entries between the first and the last must be stays. The bound is written i + 1 < size
    // because size is unsigned and subtracting from it could wrap around.
    for (std::size_t i = 1; i + 1 < r.heard.size(); ++i) EXPECT_EQ(r.heard[i].phase, 'S') << side;
  }
  // The wall is static like the zone: two static bodies never touch.
  EXPECT_EQ(heardBy("Zone").count('E'), 1);
}

TEST_F(ScenePhysicsTest, SwitchingTheBuoyOffInsideTheZoneIsAnExitAndSwitchingItOnAnEnter) {
  struct Case {
    const char* name;
    // The wanted state comes in as on, so one function both switches the buoy off and brings it
    // back. Each case acts either on the buoy or on its parent and leaves the other parameter
    // unused.
    void (*off)(SceneObject& buoy, SceneObject& holder, bool on);
  };
  const Case cases[] = {
      {"object inactive", [](SceneObject& b, SceneObject&, bool on) { b.setActive(on); }},
      {"part disabled", [](SceneObject& b, SceneObject&, bool on) { b.part<Collider>()->enabled = on; }},
      {"parent inactive", [](SceneObject&, SceneObject& h, bool on) { h.setActive(on); }},
  };
  load(kZoneScene);
  SceneObject& holder = graph.create("Holder");
  object("Buoy").transform().setParent(&holder.transform());
  object("Holder/Buoy").transform().setPosition({0, 0, 0});
  // Lets the first enter happen now, so that each case starts with the buoy already inside.
  frames(2);
  for (const Case& c : cases) {
    TriggerRecorder& zone = heardBy("Zone");
    zone.heard.clear();
    c.off(object("Holder/Buoy"), holder, false);
    // Three frames instead of one show that the exit comes once and is not repeated while the buoy
    // stays off.
    frames(3);
    EXPECT_EQ(zone.heard, (std::vector<TriggerRecorder::Heard>{{'X', "Buoy"}})) << c.name;
    zone.heard.clear();
    c.off(object("Holder/Buoy"), holder, true);
    // Exactly one frame: a second would add a stay after the enter. It also leaves the buoy inside
    // for the next case.
    frames(1);
    EXPECT_EQ(zone.heard, (std::vector<TriggerRecorder::Heard>{{'E', "Buoy"}})) << c.name;
  }
}

TEST_F(ScenePhysicsTest, DestroyingAnObjectRemovesItsColliderAndTheOtherSideHearsTheExit) {
  load(kZoneScene);
  object("Buoy").transform().setPosition({0, 0, 0});
  frames(2);
  // Taken after two frames, when the colliders of the whole scene are in the physics world.
  std::size_t before = physics.world().colliderCount();
  heardBy("Zone").heard.clear();
  graph.destroy(object("Buoy"));
  frames(1);  // the step still sees the buoy; it goes at the end of the frame
  // The stay comes from the step and the exit from the flush that follows it, both within the one
  // frame.
  EXPECT_EQ(heardBy("Zone").heard, (std::vector<TriggerRecorder::Heard>{{'S', "Buoy"}, {'X', "Buoy"}}));
  EXPECT_EQ(physics.world().colliderCount(), before - 1);
  frames(2);
  EXPECT_EQ(heardBy("Zone").heard.size(), 2u);
  // The ray follows z = 0 through the place where the buoy was. The zone is a trigger and is
  // ignored, and the wall lies at z = 10, so only a leftover buoy collider could be hit.
  EXPECT_FALSE(
      physics.rayCast({-6, 0, 0}, {1, 0, 0}, 20, physics::kAllLayers, physics::TriggerQuery::ignore));
}

TEST_F(ScenePhysicsTest, DestroyingTheZoneTellsTheObjectInsideThatItLeft) {
  load(kZoneScene);
  object("Buoy").transform().setPosition({0, 0, 0});
  frames(2);
  heardBy("Buoy").heard.clear();
  graph.destroy(object("Zone"));
  // The flush alone must deliver the exit: no step runs between destroying the zone and the check.
  graph.flushDestroyed();
  EXPECT_EQ(heardBy("Buoy").heard, (std::vector<TriggerRecorder::Heard>{{'X', "Zone"}}));
  frames(2);
  // The steps that follow must not report the same exit again.
  EXPECT_EQ(heardBy("Buoy").heard.size(), 1u);
}

TEST_F(ScenePhysicsTest, ACallbackThatDestroysTheOtherObjectIsSafe) {
  struct Sink : BehaviourOf<Sink> {
    // Called in the middle of a step, while the physics is still handing out callbacks. The object
    // stays in the graph until the flush, so the recorder on the same zone can still read its
    // name.
    void onTriggerEnter(SceneObject& other) override { other.graph().destroy(other); }
  };
  load(kZoneScene);
  object("Zone").addBehaviour<Sink>();
  object("Buoy").transform().setPosition({0, 0, 0});
  frames(3);
  EXPECT_EQ(graph.find("Buoy"), nullptr);
  // There is no stay: the buoy enters in the first step and is gone by that frame's flush, before
  // a second step could report one.
  EXPECT_EQ(heardBy("Zone").heard, (std::vector<TriggerRecorder::Heard>{{'E', "Buoy"}, {'X', "Buoy"}}));
}

TEST_F(ScenePhysicsTest, TheBoatsBodyStopsAtAWallAndItsObjectFollows) {
  load(kZoneScene);
  SceneObject& boat = graph.create("Boat");
  boat.transform().setPosition({3, 1, 0});
  auto& body = boat.addPart<Collider>();
  body.shape = ColliderShape::circle;
  body.radius = 0.5f;
  body.body = BodyKind::dynamicBody;
  // At 8 units a second the boat covers 0.133 a frame and would reach z = 16 in 120 frames. It
  // meets the wall after about 68, so the rest of the loop keeps pushing against it.
  for (int i = 0; i < 120; ++i) {
    body.velocity = {0.0f, 0.0f, 8.0f};  // the game asks every frame, the wall says no
    frames(1);
  }
  glm::vec3 at = boat.transform().position();
  EXPECT_NEAR(at.z, 10.0f - 0.5f - 0.5f, 0.05f);  // the wall's face minus the radius
  EXPECT_NEAR(at.x, 3.0f, 1e-3f);
  EXPECT_FLOAT_EQ(at.y, 1.0f);  // heights stay with the scene
  // The part's velocity is written back after the step: the 8 asked for at the start of the frame
  // has been taken away by the wall.
  EXPECT_NEAR(body.velocity.z, 0.0f, 0.1f);

  // Sliding along the wall: the blocked part of the velocity goes, the rest carries the boat.
  for (int i = 0; i < 30; ++i) {
    // Along x the boat should cover 6 / 60 * 30 = 3 units, from 3 to 6, while z stays at 9.
    body.velocity = {6.0f, 0.0f, 6.0f};
    frames(1);
  }
  EXPECT_NEAR(boat.transform().position().x, 6.0f, 0.2f);
  EXPECT_NEAR(boat.transform().position().z, 9.0f, 0.05f);

  // The game teleports the boat: the body goes with it.
  boat.transform().setPosition({-3, 1, 0});
  // Speed left over from the slide would carry the boat 0.1 a frame away from its new place, far
  // outside the tolerance below.
  body.velocity = {0.0f, 0.0f, 0.0f};
  frames(2);
  EXPECT_NEAR(boat.transform().position().x, -3.0f, 1e-3f);
  EXPECT_NEAR(boat.transform().position().z, 0.0f, 1e-3f);
}

TEST_F(ScenePhysicsTest, CastsReturnTheSceneObjectTheyHit) {
  load(kZoneScene);
  object("Buoy").transform().setPosition({-2, 0, 5});
  // Casts look at the physics world, which learns of the buoy's new place in this step.
  frames(1);
  physics::LayerMask walls = physics.layerMask({"Walls"});

  // Cast at height 3 although the wall stands at 0: only x and z decide the hit, and the height of
  // the ray comes back in the hit point. The wall is 1 thick around z = 10, so its near face is at
  // 9.5.
  SceneHit wall = physics.rayCast({0, 3, 0}, {0, 0, 1}, 50, walls);
  ASSERT_TRUE(wall.hit());
  EXPECT_EQ(wall.object, &object("Wall"));
  EXPECT_EQ(wall.collider, object("Wall").part<Collider>());
  EXPECT_NEAR(wall.distance, 9.5f, 0.03f);
  EXPECT_NEAR(wall.point.z, 9.5f, 0.03f);
  EXPECT_FLOAT_EQ(wall.point.y, 3.0f);
  // The normal points back towards the start of the ray.
  EXPECT_NEAR(wall.normal.z, -1.0f, 1e-3f);

  struct Case {
    const char* name;
    SceneHit hit;
    const char* expected;  // nullptr: a miss
  };
  // The casts run while this table is built; the loop below only compares. A length of 9 stops
  // short of the wall's face at 9.5. The buoy's left edge is at x = -2.5: the capsule at -3 with
  // radius 0.6 reaches -2.4 and touches it, the one at -4 with radius 0.4 ends at -3.6 and passes.
  const Case cases[] = {
      {"too short", physics.rayCast({0, 0, 0}, {0, 0, 1}, 9, walls), nullptr},
      {"all layers from outside the zone", physics.rayCast({0, 0, -5}, {0, 0, 1}, 50), "Zone"},
      {"triggers ignored",
       physics.rayCast({0, 0, -5}, {0, 0, 1}, 50, physics::kAllLayers, physics::TriggerQuery::ignore),
       "Wall"},
      {"line to the buoy", physics.lineCast({-2, 0, 3}, {-2, 0, 8}), "Buoy"},
      {"capsule brushing the buoy", physics.capsuleCast({-3, 0, 3}, 0.6f, {0, 0, 1}, 5), "Buoy"},
      {"capsule past the buoy", physics.capsuleCast({-4, 0, 3}, 0.4f, {0, 0, 1}, 5), nullptr},
  };
  for (const Case& c : cases) {
    if (c.expected == nullptr) {
      EXPECT_FALSE(c.hit.hit()) << c.name;
    } else {
      // Must be an assert, as the next line reads the object, which is there only for a hit.
      ASSERT_TRUE(c.hit.hit()) << c.name;
      EXPECT_EQ(c.hit.object->name(), c.expected) << c.name;
    }
  }
  std::vector<SceneObject*> found;
  // The circle around z = 4 reaches z = 5, where the buoy is, but not the wall. The count returned
  // and the list filled must agree on that one object.
  EXPECT_EQ(physics.overlapCircle({-2, 0, 4}, 1.0f, physics::kAllLayers, found), 1u);
  EXPECT_EQ(found, std::vector<SceneObject*>{&object("Buoy")});
}

TEST_F(ScenePhysicsTest, ACopyOfATemplateGetsItsOwnColliderWithTheObjectsTagAndScale) {
  load(kZoneScene);
  SceneObject& buoy = object("Buoy");
  // Scaled before the copy is made, so the copy has to bring the scale along for the distance
  // below to hold.
  buoy.transform().setLocalScale({2, 1, 2});
  // The quaternion is given with w first, so this is no rotation. The copy is placed at z = -20,
  // clear of the other colliders.
  SceneObject& copy = graph.instantiate(buoy, {0, 0, -20}, glm::quat(1, 0, 0, 0));
  copy.setName("Copy");
  // Changed on the copy only, so the physics world must not report the tag Player that the buoy
  // still has.
  copy.tag = "Fish";
  frames(1);
  // The handle links a part to its collider in the physics world. Were it copied with the other
  // fields, both parts would drive the same collider.
  EXPECT_NE(copy.part<Collider>()->physicsHandle, buoy.part<Collider>()->physicsHandle);
  SceneHit hit = physics.rayCast({-5, 0, -20}, {1, 0, 0}, 10);
  ASSERT_TRUE(hit.hit());
  EXPECT_EQ(hit.object, &copy);
  EXPECT_NEAR(hit.distance, 4.0f, 0.03f);  // radius 0.5 scaled by 2
  std::vector<physics::ColliderId> ids;
  // Asks the physics world directly, which works in two dimensions: the second coordinate is the
  // scene's z.
  physics.world().overlapCircle({0, -20}, 0.1f, physics::kAllLayers, physics::TriggerQuery::collide, ids);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(physics.world().tag(ids[0]), "Fish");  // the tag followed the object's
}

TEST_F(ScenePhysicsTest, AnUnknownLayerNameIsReportedWithTheObject) {
  // Must exist before the load, because the message is logged by the time the load returns. No
  // frame is run, and the unknown layer does not stop the load with an exception.
  log::Capture capture;
  scenes.loadSceneFromText("bad.json", R"({"objects": [{"name": "Rock", "components": [
      {"type": "Collider", "layerName": "Reefs"}]}]})");
  EXPECT_TRUE(
      capture.contains(log::Level::error, "object \"Rock\", component \"Collider\", field \"layerName\""));
  EXPECT_TRUE(capture.contains(log::Level::error, "Reefs"));
}

// A 60 x 60 sea with a wall across its middle, open at both ends of z.
constexpr const char* kHarbourScene = R"({
  "scene": "harbour",
  "objects": [
    {"name": "Sea", "position": [0, 0, 0], "scale": [60, 1, 60], "components": [
      {"type": "NavSurface", "agentRadius": 1, "cellSize": 0.5}]},
    {"name": "Breakwater", "position": [0, 0, 0], "components": [
      {"type": "Collider", "shape": "box", "size": [4, 40], "layerName": "Walls"}]},
    {"name": "Buoy", "position": [20, 0, 0], "components": [
      {"type": "Collider", "shape": "circle", "radius": 3, "layer": 2}]},
    {"name": "Bot", "position": [-15, 0, 0], "components": [
      {"type": "NavAgent", "radius": 1, "speed": 12, "acceleration": 40, "angularSpeed": 720}]}
  ]
})";

TEST_F(ScenePhysicsTest, AnAgentSailsItsObjectAroundAWallBakedFromAColliderToItsDestination) {
  scenes.loadSceneFromText("harbour.json", kHarbourScene);
  // The mesh is baked only when asked for, from the colliders as they are now, so this comes
  // before the path queries.
  physics.rebakeNavMesh(object("Sea"));

  // The wall is cut out; the buoy's layer is not an obstacle layer.
  nav::NavPath path = physics.findPath({-15, 0, 0}, {15, 0, 0});
  ASSERT_EQ(path.status, nav::PathStatus::complete);
  // The straight way would be 30 long. Around the wall's end at z = 20 it is hypot(15, 20) = 25 on
  // each side, 50 in all, and one unit is allowed for rounding at the corners.
  EXPECT_GT(path.length(), 2.0f * std::hypot(15.0f, 20.0f) - 1.0f);
  EXPECT_EQ(physics.findPath({-15, 0, 0}, {20, 0, 0}).status, nav::PathStatus::complete);
  // Inside the wall: the path ends on the water nearest to it.
  EXPECT_EQ(physics.findPath({-15, 0, 0}, {0, 0, 0}).status, nav::PathStatus::partial);

  SceneObject& bot = object("Bot");
  auto& agent = *bot.part<NavAgent>();
  agent.setDestination({15, 0, 0});
  // The request is noted at once, before any step has looked for a path.
  EXPECT_TRUE(agent.pathPending);
  float nearestToWall = 100.0f;
  int frame = 0;
  // 600 frames are 10 seconds, in which speed 12 could cover 120 units. The path is about 50 long,
  // so running out of frames means the agent is stuck.
  for (; frame < 600 && glm::length(bot.transform().position() - glm::vec3(15, 0, 0)) > 0.5f; ++frame) {
    frames(1);
    glm::vec3 p = bot.transform().position();
    // Measured only while the bot is alongside the wall, which ends at z = 20 and -20. The wall's
    // side is at x = 2 or -2, hence the 2 taken off.
    if (std::abs(p.z) < 20.0f) nearestToWall = std::min(nearestToWall, std::abs(p.x) - 2.0f);
  }
  EXPECT_LT(frame, 600) << "still at " << bot.transform().position().x << ", "
                        << bot.transform().position().z;
  EXPECT_FALSE(agent.pathPending);
  // The agent's radius is 1; half of that is left as slack for the cells of the mesh and for
  // steering.
  EXPECT_GT(nearestToWall, 0.5f);
  // Turned from its start (bow north) towards the last leg, which runs east round the wall's end.
  EXPECT_GT(bot.transform().forward().x, 0.3f);
  EXPECT_NEAR(bot.transform().forward().y, 0.0f, 1e-4f);
  EXPECT_EQ(physics.calculatePath(agent, {-15, 0, 0}).status, nav::PathStatus::complete);
}

TEST_F(ScenePhysicsTest, AnAgentWaitsForTheMeshAndAnInactiveOneLeavesTheCrowd) {
  scenes.loadSceneFromText("harbour.json", kHarbourScene);
  SceneObject& bot = object("Bot");
  auto& agent = *bot.part<NavAgent>();
  // Asked for before a mesh exists. The agent has to keep this request until it can be bound.
  agent.setDestination({-15, 0, 20});
  frames(10);
  EXPECT_FALSE(physics.agentBound(agent));
  EXPECT_EQ(bot.transform().position(), glm::vec3(-15, 0, 0));
  // With no mesh at all the answer is invalid, unlike partial, which means a path to the nearest
  // reachable place.
  EXPECT_EQ(physics.calculatePath(agent, {-15, 0, 10}).status, nav::PathStatus::invalid);

  physics.rebakeNavMesh(object("Sea"));
  frames(30);
  EXPECT_TRUE(physics.agentBound(agent));
  EXPECT_GT(bot.transform().position().z, 1.0f);  // the request made before the mesh still counts

  bot.setActive(false);
  frames(1);
  EXPECT_FALSE(physics.agentBound(agent));
  // After half a second at no more than 12 a second the bot is at most about 6 units along its way
  // to z = 20. It still has somewhere to go, so standing still shows that the crowd no longer
  // moves it.
  glm::vec3 parked = bot.transform().position();
  frames(10);
  EXPECT_EQ(bot.transform().position(), parked);

  // Destroyed while already out of the crowd, so the removal has to cope with an agent that is no
  // longer bound.
  graph.destroy(bot);
  frames(1);
  EXPECT_EQ(graph.find("Bot"), nullptr);
}

TEST_F(ScenePhysicsTest, RebakingNeedsANavSurfaceAndKnownLayers) {
  scenes.loadSceneFromText("harbour.json", kHarbourScene);
  EXPECT_THROW(physics.rebakeNavMesh(object("Buoy")), std::invalid_argument);
  // One unknown name is enough to refuse the bake, even next to a known one.
  object("Sea").part<NavSurface>()->obstacleLayers = {"Walls", "Reefs"};
  EXPECT_THROW(physics.rebakeNavMesh(object("Sea")), std::invalid_argument);
  // Neither refused bake may leave a mesh behind.
  EXPECT_FALSE(physics.navMesh().built());
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

TEST_F(ScenePhysicsTest, ChangedPolygonAndChainPointsAndScaleReachTheWorld) {
  load(R"({"objects": [
    {"name": "Rock", "components": [{"type": "Collider", "shape": "polygon", "points": [[-1, 9], [1, 9], [0, 10]]}]},
    {"name": "Reef", "components": [{"type": "Collider", "shape": "edgeChain", "points": [[5, 9], [7, 9]]}]}]})");
  frames(1);
  EXPECT_NEAR(physics.rayCast({0, 0, 0}, {0, 0, 1}, 50).distance, 9.0f, 0.03f);
  EXPECT_NEAR(physics.rayCast({6, 0, 0}, {0, 0, 1}, 50).distance, 9.0f, 0.03f);
  // The points are replaced directly on the part, with no call to tell the physics, so the step
  // itself has to notice the difference.
  object("Rock").part<Collider>()->points = {{-1, 4}, {1, 4}, {0, 5}};
  // The chain keeps its points; the scale alone brings it from z = 9 to 4.5.
  object("Reef").transform().setLocalScale({1, 1, 0.5f});
  frames(1);
  EXPECT_NEAR(physics.rayCast({0, 0, 0}, {0, 0, 1}, 50).distance, 4.0f, 0.03f);
  EXPECT_NEAR(physics.rayCast({6, 0, 0}, {0, 0, 1}, 50).distance, 4.5f, 0.03f);
  // Unchanged since: the world keeps the same shape (no remaking every frame).
  frames(2);
  EXPECT_NEAR(physics.rayCast({0, 0, 0}, {0, 0, 1}, 50).distance, 4.0f, 0.03f);
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

// A fish-like trigger (static, moved by code) and what reaches the zone's side. Only changed
// colliders are pushed, so every way a collider can change must still be heard.
TEST_F(ScenePhysicsTest, EveryWayACollidersPlaceOrActivityChangesIsHeardAtTheNextStep) {
  struct Case {
    const char* change;
    // A plain function pointer cannot capture anything, so the test is passed in to give the case
    // access to its objects.
    void (*enter)(ScenePhysicsTest& t);  // brings the buoy into the zone
    void (*leave)(ScenePhysicsTest& t);  // takes it out again
  };
  // Every case starts and ends with the buoy outside. Its centre is at x = -6 and the zone's edge
  // at -2, so growing must reach 4 units: scale 10 gives radius 5, and the other case sets 4.5.
  // Moving the holder by 6 puts the buoy at 0.
  const Case cases[] = {
      {"teleported",
       [](ScenePhysicsTest& t) { t.object("Holder/Buoy").transform().setPosition({0, 0, 0}); },
       [](ScenePhysicsTest& t) { t.object("Holder/Buoy").transform().setPosition({-6, 0, 0}); }},
      {"carried by its parent",
       [](ScenePhysicsTest& t) { t.object("Holder").transform().setPosition({6, 0, 0}); },
       [](ScenePhysicsTest& t) { t.object("Holder").transform().setPosition({0, 0, 0}); }},
      {"its parent's pose read, then moved again",
       [](ScenePhysicsTest& t) {
         t.object("Holder").transform().setPosition({3, 0, 0});
         // The read falls between two moves of the parent. If it refreshes a remembered pose, the
         // second move must still count as a change. At this point the buoy is at -3, still
         // outside, so only the second move can bring it in.
         static_cast<void>(t.object("Holder/Buoy").transform().position());
         t.object("Holder").transform().setPosition({6, 0, 0});
       },
       [](ScenePhysicsTest& t) {
         t.object("Holder").transform().setPosition({3, 0, 0});
         static_cast<void>(t.object("Holder/Buoy").transform().position());
         t.object("Holder").transform().setPosition({0, 0, 0});
       }},
      {"moved while switched off, then switched on there",
       [](ScenePhysicsTest& t) {
         t.object("Holder").setActive(false);
         // A frame passes while the object is off, and another after the move, so the new place
         // must be picked up when it is switched on again.
         t.frames(1);
         t.object("Holder").transform().setPosition({6, 0, 0});
         t.frames(1);
         t.object("Holder").setActive(true);
       },
       [](ScenePhysicsTest& t) {
         // This case leaves by another switch than it entered by: disabling the part gives the
         // exit, and enabling it again outside must add nothing.
         t.object("Holder/Buoy").part<Collider>()->enabled = false;
         t.frames(1);
         t.object("Holder").transform().setPosition({0, 0, 0});
         t.frames(1);
         t.object("Holder/Buoy").part<Collider>()->enabled = true;
       }},
      {"grown by its scale",
       [](ScenePhysicsTest& t) { t.object("Holder/Buoy").transform().setLocalScale({10, 1, 10}); },
       [](ScenePhysicsTest& t) { t.object("Holder/Buoy").transform().setLocalScale({1, 1, 1}); }},
      {"grown by its radius",
       [](ScenePhysicsTest& t) { t.object("Holder/Buoy").part<Collider>()->radius = 4.5f; },
       [](ScenePhysicsTest& t) { t.object("Holder/Buoy").part<Collider>()->radius = 0.5f; }},
  };
  // Here the zone is the solid kinematic body and the buoy is the trigger, the other way round
  // from kZoneScene.
  load(R"({"objects": [
    {"name": "Zone", "components": [
      {"type": "Collider", "shape": "box", "size": [4, 4], "body": "kinematic"}, {"type": "TriggerRecorder"}]},
    {"name": "Holder", "children": [
      {"name": "Buoy", "position": [-6, 0, 0], "components": [
        {"type": "Collider", "shape": "circle", "radius": 0.5, "isTrigger": true}, {"type": "TriggerRecorder"}]}]}]})");
  frames(2);
  using Heard = std::vector<TriggerRecorder::Heard>;
  for (const Case& c : cases) {
    TriggerRecorder& zone = heardBy("Zone");
    zone.heard.clear();
    c.enter(*this);
    frames(2);
    // Two frames give the enter and then one stay, so an enter that came a frame late would fail
    // here.
    EXPECT_EQ(zone.heard, (Heard{{'E', "Buoy"}, {'S', "Buoy"}})) << c.change;
    zone.heard.clear();
    c.leave(*this);
    frames(2);
    ASSERT_FALSE(zone.heard.empty()) << c.change;
    // A stay before the exit is accepted, so only the last entry and the counts are checked.
    EXPECT_EQ(zone.heard.back(), (TriggerRecorder::Heard{'X', "Buoy"})) << c.change;
    EXPECT_EQ(zone.count('E'), 0) << c.change;
    EXPECT_EQ(zone.count('X'), 1) << c.change;
  }
}

TEST_F(ScenePhysicsTest, AColliderSwitchedOffTheFrameItArrivesIsNeverHeardAndOneDestroyedIsHeardOnceEachWay) {
  load(kZoneScene);
  frames(1);
  // Switching off has to come first: the second round destroys the buoy, which leaves nothing for
  // another round.
  for (bool destroy : {false, true}) {
    SceneObject& buoy = object("Buoy");
    heardBy("Zone").heard.clear();
    buoy.transform().setPosition({0, 0, 0});
    if (destroy)
      graph.destroy(buoy);
    else
      buoy.setActive(false);
    frames(2);
    // Switched off before the step: nothing; destroyed: it is still there for the step (it goes at
    // the end of the frame), so it enters and leaves.
    using Heard = std::vector<TriggerRecorder::Heard>;
    EXPECT_EQ(heardBy("Zone").heard, destroy ? (Heard{{'E', "Buoy"}, {'X', "Buoy"}}) : Heard{}) << destroy;
    // After the destroying round the reference points to an object that is gone, so it is used
    // again only after switching off.
    if (!destroy) {
      // Moved out before it is switched on, so that coming back causes no enter of its own.
      buoy.transform().setPosition({-6, 0, 0});
      buoy.setActive(true);
      frames(1);
    }
  }
}

TEST_F(ScenePhysicsTest, AQuietFrameGivesTheWorldNothingButTheBoatsVelocity) {
  load(kZoneScene);
  SceneObject& boat = graph.create("Boat");
  auto& body = boat.addPart<Collider>();
  body.body = BodyKind::dynamicBody;
  // Lets the first push of each collider pass before the count is taken.
  frames(2);
  const std::uint64_t before = physics.collidersPushed();
  frames(3);
  EXPECT_EQ(physics.collidersPushed() - before, 3u) << "only the boat, once a frame";
  object("Buoy").tag = "Rock";
  frames(1);
  // The 3 from before, plus the boat once more for this frame, plus the buoy for its tag.
  EXPECT_EQ(physics.collidersPushed() - before, 5u) << "a changed tag is a change";
  // The line ends at x = -5, short of the zone's edge at -2, so the buoy at -6 is the only thing
  // it can meet.
  physics::RayHit hit = physics.world().lineCast({-9, 0}, {-5, 0});
  ASSERT_TRUE(hit.hit());
  EXPECT_EQ(physics.world().tag(hit.collider), "Rock");
}

}  // namespace
}  // namespace dh::test

namespace dh::test {
namespace {

// A fish turns as it swims: the scale read back from its matrix wobbles in its last bits, which is
// no change of shape; a real change of scale or of the part's size is one.
TEST_F(ScenePhysicsTest, TurningKeepsTheShapeAndARealChangeOfScaleOrSizeRemakesItOnce) {
  load(R"({"objects": [
    {"name": "Parent", "scale": [1.3, 1, 1.3], "children": [
      {"name": "Fish", "position": [0, 0, 9], "components": [
        {"type": "Collider", "shape": "circle", "radius": 0.5, "isTrigger": true}]}]},
    {"name": "Crate", "position": [20, 0, 9], "components": [
      {"type": "Collider", "shape": "box", "size": [2, 2], "isTrigger": true}]}]})");
  frames(1);
  Transform& fish = object("Parent/Fish").transform();
  Transform& crate = object("Crate").transform();
  // Taken after the first frame, so the shapes made for the load are not counted.
  const std::uint64_t before = physics.shapesRemade();
  for (int i = 1; i <= 90; ++i) {
    // 90 steps of 4 degrees make one full turn, which passes through many different roundings of
    // the scale.
    const glm::quat turn = glm::angleAxis(glm::radians(4.0f * static_cast<float>(i)), glm::vec3(0, 1, 0));
    fish.setRotation(turn);
    crate.setRotation(turn);
    frames(1);
  }
  EXPECT_EQ(physics.shapesRemade(), before) << "turning is no change of shape";
  // Set back to exactly no rotation, so the crate's side faces the ray at 9 - 1 = 8. At 45 degrees
  // a corner would be nearer, at about 7.6.
  crate.setRotation(glm::quat(1, 0, 0, 0));
  frames(1);
  EXPECT_NEAR(physics.rayCast({20, 0, 0}, {0, 0, 1}, 50, physics::kAllLayers, physics::TriggerQuery::collide).distance,
              8.0f, 0.03f);
  struct Case {
    const char* change;
    void (*apply)(ScenePhysicsTest& t);
    float distance;  // of the fish's side from the origin, along +z
  };
  // The changes add up from case to case. The parent's 1.3 puts the fish at z = 11.7, so doubling
  // its scale gives 11.7 - 1.3 = 10.4 and radius 1 then gives 11.7 - 2.6 = 9.1. With the parent
  // back at 1, the fish is at 9 with radius 2, which gives 7.
  const Case cases[] = {
      {"scaled up", [](ScenePhysicsTest& t) { t.object("Parent/Fish").transform().setLocalScale({2, 1, 2}); },
       9.0f * 1.3f - 0.5f * 1.3f * 2.0f},
      {"its radius grown", [](ScenePhysicsTest& t) { t.object("Parent/Fish").part<Collider>()->radius = 1.0f; },
       9.0f * 1.3f - 1.0f * 1.3f * 2.0f},
      {"its parent scaled", [](ScenePhysicsTest& t) { t.object("Parent").transform().setLocalScale({1, 1, 1}); },
       9.0f - 2.0f},
  };
  for (const Case& c : cases) {
    const std::uint64_t at = physics.shapesRemade();
    c.apply(*this);
    // Three frames, so a shape remade every frame would count 3 instead of the single one
    // expected.
    frames(3);
    EXPECT_EQ(physics.shapesRemade(), at + 1) << c.change;
    EXPECT_NEAR(physics.rayCast({0, 0, 0}, {0, 0, 1}, 50, physics::kAllLayers, physics::TriggerQuery::collide).distance,
                c.distance, 0.03f)
        << c.change;
  }
}

}  // namespace
}  // namespace dh::test
