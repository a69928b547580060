// Gates on a small sea of their own: level gates and their camera flights, buy gates, timed gates
// and their saved purchase times, over a store that outlives a restart.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/content_types.hpp"
#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/number_text.hpp"
#include "engine/scene/collider.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/steering_components.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/state/markers.hpp"
#include "game/zones/gate_saved_time.hpp"
#include "game/zones/gates_system.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::game {
namespace {

// Runs the gates system on a scene of level gates, buy gates and one timed gate, with a clock the
// test moves and a store that outlives a restart. Publishing a level opens the gates of that level
// through a queue of camera flights, while publishing a number on `gateBuy` buys the gates that
// carry it. Purchases are saved as a time under the gate's number, and the tests stop and start
// the scene to see what is read back. The outcome is checked on the gate component, its barrier's
// collider, its markers, the wallet and the stored text.
constexpr const char* kGateScene = R"({
  "scene": "gates",
  "globals": [
    {"name": "boatCurrentLevel", "id": "b0a7c1d2e3f4450689a1b2c3d4e5f608", "type": "int", "value": 1, "saved": true},
    {"name": "gateBuy", "id": "9a7e0000000000000000000000000101", "type": "intEvent"}
  ],
  "systems": ["GatesSystem"],
  "objects": [
    {"name": "CameraPoint", "components": [{"type": "CameraPointProvider"}]},
    {"name": "Joystick", "components": [{"type": "VariableJoystick"}, {"type": "JoystickProvider"}]},
    {"name": "LevelGates", "children": [
      {"name": "North", "position": [0, 0, 100], "components": [{"type": "GateProvider", "requiredLevel": 2, "fog": "./Fog"}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]},
                    {"name": "Fog"}]},
      {"name": "East", "position": [100, 0, 0], "components": [{"type": "GateProvider", "requiredLevel": 2}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]}]},
      {"name": "West", "position": [-100, 0, 0], "components": [{"type": "GateProvider", "requiredLevel": 2}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]}]},
      {"name": "Deep", "position": [0, 0, 300], "components": [{"type": "GateProvider", "requiredLevel": 3}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]}]}
    ]},
    {"name": "BuyGates", "children": [
      {"name": "Kelp", "position": [200, 0, 200],
       "components": [{"type": "GateProvider", "requiredLevel": 3, "cost": {"type": "Money", "value": 1500}}, {"type": "BuyTypeProvider"}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]}]},
      {"name": "Maw", "position": [500, 0, 500],
       "components": [{"type": "GateProvider", "requiredLevel": 1, "openTime": 30, "cost": {"type": "Money", "value": 50}}, {"type": "BuyTypeProvider"}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]}]}
    ]},
    {"name": "TwinGates", "children": [
      {"name": "Twin", "position": [-200, 0, 200],
       "components": [{"type": "GateProvider", "requiredLevel": 3, "cost": {"type": "Money", "value": 1500}}, {"type": "BuyTypeProvider"}],
       "children": [{"name": "Barrier", "components": [{"type": "Collider", "shape": "box", "size": [30, 2]}]}]}
    ]}
  ]
})";

// The store and the running scene come from RestartableScene, so one test can stop and start the
// scene several times over the same saved data.
struct Gates : ::testing::Test, testing::RestartableScene {
  Gates() : RestartableScene("gates.json", kGateScene) { app::registerContentTypes(); }

  void SetUp() override {
    // A fixed noon with no zone offset makes the stored purchase time an exact text that a test
    // can compare.
    Clock::device().setZoneOffsetSeconds(0);
    Clock::device().setUtcNow(*DateTime::fromCivil({2026, 3, 14, 12, 0, 0}, DateTimeKind::utc));
  }
  void TearDown() override {
    // The scene ends while the test's clock is still in place, and the system's time comes back
    // for other tests afterwards.
    stop();
    Clock::device().useSystemTime();
  }
  void start(int level = 1) {
    // Set before the scene starts, because loaded() reads it during the start.
    firstLevel = level;
    RestartableScene::start();
  }
  // The level is saved: a restart keeps what the store holds, a first start takes `firstLevel`.
  void loaded() override {
    // Without the check a restart would put the level back to `firstLevel` and hide what was
    // saved.
    if (!store.hasKey(levelVariable().saveKey())) levelVariable().setValue(firstLevel);
  }
  int firstLevel = 1;
  // Adding a half rounds to the nearest frame; plain truncation could lose one when a product such
  // as 2.9 x 60 falls just under a whole number.
  void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
  // Looked up by name at each call, since a restart replaces the world and a kept reference would
  // point into the old one.
  IntVariable& levelVariable() { return requiredGlobal<IntVariable>(world(), "boatCurrentLevel"); }
  ecs::GlobalEvent<int>& gateBuy() { return requiredGlobal<ecs::GlobalEvent<int>>(world(), "gateBuy"); }
  SceneObject& object(std::string_view path) {
    SceneObject* o = sea->runtime.graph().find(path);
    // A mistyped path fails the test with its name in the message instead of a null dereference.
    if (o == nullptr) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  GateComponent& gate(std::string_view path) { return world().get<GateComponent>(object(path).entity()); }
  // On a buy gate the active marker stands for the purchase. It is apart from `opened`, so the
  // tests check the two separately.
  bool bought(std::string_view path) { return world().has<ActiveMarker>(object(path).entity()); }
  bool barrierBlocks(std::string_view path) {
    return object(std::string(path) + "/Barrier").part<Collider>()->enabled;
  }
  bool inputLocked() { return world().has<LockInputMarker>(object("Joystick").entity()); }
  float money() { return sea->wallet().Get(Currency::Type::Money); }
};

// The number is the gate's index among its parent's children, so the first child of BuyGates and
// the first of TwinGates are both 0. They therefore share one button number and one saved time.
TEST_F(Gates, BuyGatesAreNumberedByTheirPlaceUnderTheirParent) {
  start();
  EXPECT_EQ(gate("BuyGates/Kelp").saveId, 0);
  EXPECT_EQ(gate("BuyGates/Maw").saveId, 1);
  EXPECT_EQ(gate("TwinGates/Twin").saveId, 0);
}

TEST_F(Gates, ALevelGateOpensOnlyWhenItsExactLevelIsPublishedAndASkippedOneAtTheNextStart) {
  start(1);
  EXPECT_FALSE(gate("LevelGates/North").opened);
  EXPECT_TRUE(barrierBlocks("LevelGates/North"));
  EXPECT_TRUE(object("LevelGates/North/Fog").activeSelf());
  // 1 -> 3 skips level 2: only the level-3 gate opens now.
  levelVariable().setValue(3);
  // Long enough for the flight to the one matching gate and the camera's return, so the input must
  // be free again by the check below.
  seconds(12.0f);
  EXPECT_TRUE(gate("LevelGates/Deep").opened);
  EXPECT_FALSE(barrierBlocks("LevelGates/Deep"));
  for (const char* skipped : {"LevelGates/North", "LevelGates/East", "LevelGates/West"}) {
    SCOPED_TRACE(skipped);
    EXPECT_FALSE(gate(skipped).opened);
    EXPECT_TRUE(barrierBlocks(skipped));
  }
  EXPECT_FALSE(inputLocked());
  // A start opens the gates up to the saved level, 3, where a published level opens those that
  // match it exactly. This is how the skipped level-2 gates catch up.
  restart();
  for (const char* gateName : {"LevelGates/North", "LevelGates/East", "LevelGates/West", "LevelGates/Deep"}) {
    SCOPED_TRACE(gateName);
    EXPECT_TRUE(gate(gateName).opened);
    EXPECT_FALSE(barrierBlocks(gateName));
  }
  EXPECT_FALSE(object("LevelGates/North/Fog").activeSelf());
  EXPECT_FALSE(inputLocked()) << "a start-up opening shows no flight";
}

TEST_F(Gates, ThreeGatesOfOneLevelOpenTwoSecondsApartAndTheCameraIsBackAfterEight) {
  start(1);
  levelVariable().setValue(2);
  // One frame is enough for the lock: it comes with the first flight, a second before a gate
  // opens.
  frames(1);
  EXPECT_TRUE(inputLocked());
  EXPECT_FALSE(object("Joystick").behaviour<VariableJoystick>()->joystickEnabled);
  // Each flight starts at 0, 2 and 4 s and takes 1 s; the gate opens when the camera is there.
  struct Moment {
    float at;
    bool north, east, west, locked;
  };
  // The camera starts back at 2 s for each of the three gates plus 2 s more, at 8 s, and its 1 s
  // flight ends at 9 s; the input stays locked until then. The moments lie 0.1 s either side of
  // each change.
  const Moment moments[] = {{0.9f, false, false, false, true}, {1.1f, true, false, false, true},
                            {2.9f, true, false, false, true},  {3.1f, true, true, false, true},
                            {4.9f, true, true, false, true},   {5.1f, true, true, true, true},
                            {8.9f, true, true, true, true},    {9.1f, true, true, true, false}};
  // The frame stepped above already counts, so the first wait is shortened by it.
  float now = 1.0f / 60.0f;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.at);
    seconds(m.at - now);
    now = m.at;
    EXPECT_EQ(gate("LevelGates/North").opened, m.north);
    EXPECT_EQ(gate("LevelGates/East").opened, m.east);
    EXPECT_EQ(gate("LevelGates/West").opened, m.west);
    EXPECT_EQ(inputLocked(), m.locked);
  }
  EXPECT_FALSE(object("LevelGates/North/Fog").activeSelf());
  EXPECT_TRUE(object("Joystick").behaviour<VariableJoystick>()->joystickEnabled);
  EXPECT_FALSE(gate("LevelGates/Deep").opened);
}

TEST_F(Gates, WithNoGateOfTheNewLevelTheCameraReturnStillComesAfterTwoSeconds) {
  start(3);
  auto& point = world().get<CameraPointComponent>(object("CameraPoint").entity());
  point.positionConstraint.enabled = false;  // as a flight leaves it
  levelVariable().setValue(4);
  // With no gates the wait is just the 2 s, and the return's flight fills the third second. At 2.9
  // s it is still on its way.
  seconds(2.9f);
  EXPECT_FALSE(point.positionConstraint.enabled);
  EXPECT_FALSE(inputLocked()) << "no gate, no flight: the player keeps the boat";
  seconds(0.3f);
  EXPECT_TRUE(point.positionConstraint.enabled) << "the return's 1 s flight ended at 3 s";
}

TEST_F(Gates, ABuyGateNeedsTheMoneyAndTheLevelAndTwoWithOneNumberAreBoughtByOnePress) {
  start(2);
  // More than enough money, so the refusal can come from the level alone.
  sea->give(Currency::Type::Money, 5000.0f);
  gateBuy().publish(0);  // level 2 of 3: refused
  frames(1);
  EXPECT_FALSE(bought("BuyGates/Kelp"));
  EXPECT_EQ(money(), 5000.0f);
  levelVariable().setValue(3);
  // give() sets the balance and does not add to it: the 5000 from before is gone, and the gate's
  // 1500 is missed by one.
  sea->give(Currency::Type::Money, 1499.0f);
  frames(1);
  gateBuy().publish(0);  // a coin short: refused
  frames(1);
  EXPECT_FALSE(bought("BuyGates/Kelp"));
  EXPECT_EQ(money(), 1499.0f);
  sea->give(Currency::Type::Money, 3000.0f);
  // Kelp and Twin both carry number 0 and cost 1500, so one press takes the whole 3000.
  gateBuy().publish(0);
  frames(1);
  EXPECT_TRUE(bought("BuyGates/Kelp"));
  EXPECT_TRUE(bought("TwinGates/Twin"));
  EXPECT_FALSE(bought("BuyGates/Maw"));
  EXPECT_FALSE(barrierBlocks("BuyGates/Kelp"));
  EXPECT_FALSE(barrierBlocks("TwinGates/Twin"));
  EXPECT_EQ(money(), 0.0f) << "each gate of the number is paid";
  // The saved time is keyed by the gate's number, so both gates of number 0 read this one entry.
  EXPECT_EQ(store.getString("gateLastOnline 0"), "03/14/2026 12:00:00");
  // Kelp has no `openTime` in the scene, so its saved time marks the purchase without a countdown.
  restart();
  EXPECT_TRUE(bought("BuyGates/Kelp"));
  EXPECT_TRUE(gate("BuyGates/Kelp").opened) << "a permanent gate stays open across restarts";
  EXPECT_FALSE(barrierBlocks("BuyGates/Kelp"));
}

TEST_F(Gates, ATimedGateCountsDownClosesBelowZeroAndCanBeBoughtAgain) {
  start(1);
  sea->give(Currency::Type::Money, 100.0f);
  gateBuy().publish(1);
  frames(1);
  ASSERT_TRUE(bought("BuyGates/Maw"));
  EXPECT_FALSE(barrierBlocks("BuyGates/Maw"));
  EXPECT_EQ(money(), 50.0f);
  // `lastTime` is the number of seconds left. It follows the device's clock and not the frames, so
  // the test moves it with advance().
  EXPECT_FLOAT_EQ(gate("BuyGates/Maw").lastTime, 30.0f);
  Clock::device().advance(10.0);
  frames(1);
  EXPECT_FLOAT_EQ(gate("BuyGates/Maw").lastTime, 20.0f);
  // Exactly 30 s after the purchase. The gate closes below zero, so it takes the further half
  // second to shut it.
  Clock::device().advance(20.0);
  frames(1);
  EXPECT_TRUE(bought("BuyGates/Maw")) << "0 left is still open";
  Clock::device().advance(0.5);
  frames(1);
  EXPECT_FALSE(bought("BuyGates/Maw"));
  EXPECT_FALSE(gate("BuyGates/Maw").opened);
  EXPECT_TRUE(barrierBlocks("BuyGates/Maw")) << "a closed timed gate bars the way again";
  // "none" is the stored form of not bought; writing it on closing keeps the next start from
  // reading the old time.
  EXPECT_EQ(store.getString("gateLastOnline 1"), "none");
  gateBuy().publish(1);
  frames(1);
  EXPECT_TRUE(bought("BuyGates/Maw"));
  EXPECT_EQ(money(), 0.0f);
}

TEST_F(Gates, ATimedGateWhoseTimeRanOutWhileClosedStartsClosed) {
  start(1);
  sea->give(Currency::Type::Money, 50.0f);
  gateBuy().publish(1);
  frames(1);
  ASSERT_TRUE(bought("BuyGates/Maw"));
  stop();
  // The scene is stopped and started by hand, not through restart(), so that the clock can move
  // while it is down. 31 s is one more than the gate's 30.
  Clock::device().advance(31.0);
  setStore(&store);
  start();
  EXPECT_FALSE(gate("BuyGates/Maw").opened);
  EXPECT_TRUE(barrierBlocks("BuyGates/Maw"));
  EXPECT_FALSE(bought("BuyGates/Maw")) << "the first frame's expiry clears the purchase";
  EXPECT_EQ(store.getString("gateLastOnline 1"), "none");
}

TEST_F(Gates, AClockSetBackDoesNotLengthenAnOpenTimedGate) {
  start(1);
  sea->give(Currency::Type::Money, 50.0f);
  gateBuy().publish(1);
  frames(1);
  Clock::device().advance(10.0);
  frames(1);
  Clock::device().advance(-3600.0);  // while playing
  frames(1);
  // Counting from the purchase would give 30 - (10 - 3600) = 3620 s left. The time left is held at
  // the 20 it had reached.
  EXPECT_FLOAT_EQ(gate("BuyGates/Maw").lastTime, 20.0f);
  stop();  // and across a restart
  setStore(&store);
  start();
  EXPECT_LE(gate("BuyGates/Maw").lastTime, 30.0f);
  EXPECT_TRUE(gate("BuyGates/Maw").opened);
  // The clock now reads about 11:00, an hour before the saved purchase. The gate can close after
  // 30.5 s only if the countdown restarts from the set-back clock and does not wait for noon to
  // come round again.
  Clock::device().advance(30.5);
  frames(1);
  EXPECT_FALSE(gate("BuyGates/Maw").opened);
  // Arguments are the open time, the purchase and now. A purchase that lies in the future counts
  // as just made, so the full 30 is the most that can be left.
  EXPECT_DOUBLE_EQ(gateTimeLeft(30, 1000.0, 100.0), 30.0);
  EXPECT_DOUBLE_EQ(gateTimeLeft(30, 1000.0, 1010.0), 20.0);
}

TEST_F(Gates, AnUnreadableStoredTimeMeansNotBoughtIsKeptAsideAndLoggedOnce) {
  for (const char* text : {"yesterday", "13/45/2026 99:00:00", "", "03/14/2026"}) {
    SCOPED_TRACE(text);
    // Clears the previous round's level, money and set-aside texts, so start(3) applies its level
    // afresh.
    store.deleteAll();
    store.setString("gateLastOnline 1", text);
    store.setString("gateLastOnline 0", text);
    // Opened before the start, because the stored times are read and their faults logged there.
    log::Capture capture;
    setStore(&store);
    // Level 3 is enough for both kinds of buy gate, so a gate that stays shut does so for want of
    // a purchase.
    start(3);
    EXPECT_FALSE(bought("BuyGates/Maw"));
    EXPECT_FALSE(bought("BuyGates/Kelp"));
    EXPECT_FALSE(bought("TwinGates/Twin"));
    EXPECT_TRUE(barrierBlocks("BuyGates/Kelp"));
    // The text is moved to a key ending in ".bad" before "none" takes its place, so the original
    // can still be inspected.
    EXPECT_EQ(store.getString("gateLastOnline 1.bad"), text);
    EXPECT_EQ(store.getString("gateLastOnline 0.bad"), text);
    EXPECT_EQ(store.getString("gateLastOnline 1"), "none");
    // Two gates share number 0; its fault is told once, and once for number 1.
    EXPECT_EQ(capture.count(log::Level::error), 2u);
    restart();
    EXPECT_EQ(capture.count(log::Level::error), 2u) << "the next start reads \"none\" quietly";
    // The next round starts the scene again, and the store is emptied only after this one has
    // stopped.
    stop();
  }
}

}  // namespace
}  // namespace dh::game
