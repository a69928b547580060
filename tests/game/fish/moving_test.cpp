// Fish movement on a small sea: patrol, flight, attack and its damage, walls, the way home, more
// close fish than slots, and the same run whatever the number of workers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <glm/geometric.hpp>
#include <vector>

#include "ecs/global_event.hpp"
#include "engine/core/clock.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/fish/fish_moving_system.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/fish/sea_fixture.hpp"

namespace dh::game {
namespace {

using test::Sea;

// Generated level-1 kinds, as the fish tool writes them.
const std::string kKinds =
    test::fishTemplate("Perch", R"("health": 39, "FishClass": "normalSlow", "behaviorType": "normal",
        "normalState": {"speed": 7, "acceleration": 7}, "baseCost": [{"type": "Money", "value": 4}],
        "cost": [{"type": "Money", "value": 4}])") +
    "," + test::fishTemplate("Sprat", R"("health": 39, "FishClass": "escaperSlow", "behaviorType": "escaper",
        "normalState": {"speed": 10, "acceleration": 10}, "activeState": {"speed": 10, "acceleration": 10},
        "activeStateTimer": {"cooldown": 1}, "detectionRadius": 20)") +
    "," + test::fishTemplate("Pike", R"("health": 39, "FishClass": "attackerSlow", "behaviorType": "attacker",
        "normalState": {"speed": 6, "acceleration": 6}, "activeState": {"speed": 16, "acceleration": 6},
        "activeStateTimer": {"cooldown": 1}, "calmTimer": {"cooldown": 3}, "damage": 2, "detectionRadius": 25)");

// Records what the systems before it left in each frame.
class Probe : public ecs::System {
 public:
  // Runs once a frame, after the moving system, because load adds the probe last; left empty, it
  // does nothing.
  std::function<void()> onFrame;
  void onUpdate(float) override {
    if (onFrame) onFrame();
  }
};

struct Moving : ::testing::Test {
  Sea sea;
  // Null until load has run; the world owns both systems.
  FishMovingSystem* moving = nullptr;
  Probe* probe = nullptr;

  // The worker count is shared by the whole process, so each test starts by setting it back to 0,
  // whatever an earlier one chose.
  void SetUp() override { setFishWorkerCount(0); }

  // Spawners and walls as JSON objects; the three systems, then the probe.
  void load(const std::string& objects) {
    // The moving system is left out of the scene's own list and added by hand, which yields its
    // pointer and fixes its place between the scene's systems and the probe.
    sea.load(test::seaScene(objects, kKinds, R"("FishSpawnSystem", "FishActiveSystem")"));
    moving = &sea.world().addSystem<FishMovingSystem>();
    probe = &sea.world().addSystem<Probe>();
  }
  std::vector<ecs::Entity> fishOf(std::string_view spawner) {
    // Returns a copy of the list, so a caller may step the sea while it holds the entities.
    return sea.world().get<FishSpawnerComponent>(sea.object(spawner).entity()).fishes;
  }
  ecs::GlobalEvent<float>& damage() {
    // Needs a loaded scene: the event is declared among its globals, and the cast result is
    // dereferenced unchecked.
    return *dynamic_cast<ecs::GlobalEvent<float>*>(sea.world().globals().findByName("damage"));
  }
};

std::string wall(std::string_view name, float x, float z, float width, float depth) {
  // The position is the middle of the box, so a wall at z = 6 with a depth of 1 has its near face
  // at 5.5.
  return fmt::format(R"({{"name": "{}", "position": [{}, 0, {}],
      "components": [{{"type": "Collider", "shape": "box", "size": [{}, {}], "layerName": "Walls"}}]}})",
                     name, x, z, width, depth);
}

TEST_F(Moving, APatrollingFishStaysInItsHomeSquare) {
  load(test::spawnerObject("School", 0, 0, 4, 10, 4, 30, "Perch"));
  // The boat is 100 away, far enough to play no part in the patrol.
  sea.addBoat({100, 0, 0});
  float worst = 0.0f;
  glm::vec3 start{0.0f};
  float travelled = 0.0f;
  for (int frame = 0; frame < 1800; ++frame) {
    sea.step();
    for (ecs::Entity e : fishOf("School")) {
      const glm::vec3 p = sea.fishPosition(e);
      // Home is a square, so the larger of the two offsets is measured, not the distance from the
      // centre.
      worst = std::max({worst, std::abs(p.x), std::abs(p.z)});
    }
    const glm::vec3 p = sea.fishPosition(fishOf("School")[0]);
    if (frame == 30) start = p;
    // The farthest distance so far is kept, since a patrolling fish may well be back near its
    // start on the last frame.
    if (frame > 30) travelled = std::max(travelled, glm::distance(p, start));
  }
  EXPECT_LT(worst, 10.0f);
  EXPECT_GT(travelled, 4.0f) << "it does patrol";
}

TEST_F(Moving, AnEscaperThatNoticesTheBoatSwimsAway) {
  load(test::spawnerObject("School", 0, 0, 1, 40, 1, 30, "Sprat"));
  sea.addBoat({0, 0, -10});
  sea.step(12);  // filled and found close
  const ecs::Entity e = fishOf("School")[0];
  const float before = glm::distance(sea.fishPosition(e), glm::vec3(0, 0, -10));
  ASSERT_LT(before, 20.0f) << "within its detection radius";
  sea.step(90);
  const float after = glm::distance(sea.fishPosition(e), glm::vec3(0, 0, -10));
  // Ninety frames at a speed of 10 allow about 15 units, so 8 leaves room for turning and speeding
  // up. The home square reaches 40 out, so its edge is not in the way.
  EXPECT_GT(after, before + 8.0f);
  EXPECT_GT(sea.fish(e).fFishSpeed, 5.0f);
}

// A fish notices the boat within its detection radius unless a wall stands between them, however
// far inside the radius the boat is.
struct HiddenBoatCase {
  const char* what;
  float boatZ;  // the fish patrols a 2-unit square round the origin; its radius is 20
  bool wall;    // a long wall at z = -3 between them
  bool notices;
};
// Joins the sea fixture with a parameter, so that each case gets a fresh sea.
struct HiddenBoat : Moving, ::testing::WithParamInterface<HiddenBoatCase> {};

TEST_P(HiddenBoat, AWallBetweenHidesTheBoatFromAnEscaperAnywhereWithinItsRadius) {
  const HiddenBoatCase& c = GetParam();
  // The wall's near face is at z = -2.5 and home ends at z = -2, so the patrol stays on one side.
  // At 200 wide the wall leaves no line of sight round its ends.
  load(test::spawnerObject("School", 0, 0, 1, 2, 1, 30, "Sprat") +
       (c.wall ? "," + wall("Wall", 0, -3, 200, 1) : std::string()));
  sea.addBoat({0, 0, c.boatZ}, 1.0f);
  bool noticed = false;
  for (int frame = 0; frame < 60; ++frame) {
    sea.step();
    // Remembered over all frames: an alarm may be over again by the last one.
    for (ecs::Entity e : fishOf("School")) noticed = noticed || sea.fish(e).activeStateTimer.isActive();
  }
  // An empty school notices nothing, which would let the two hidden cases pass without testing
  // them.
  ASSERT_FALSE(fishOf("School").empty());
  EXPECT_EQ(noticed, c.notices) << c.what;
}

// Both distances lie within the radius: even from the far corner of home, (2, 2), a boat at z =
// -16 is about 18.1 away. The wall is then the one thing that differs within each pair.
INSTANTIATE_TEST_SUITE_P(Moving, HiddenBoat,
                         ::testing::Values(HiddenBoatCase{"close, in the open", -6.0f, false, true},
                                           HiddenBoatCase{"close, behind the wall", -6.0f, true, false},
                                           HiddenBoatCase{"near its radius, in the open", -16.0f, false, true},
                                           HiddenBoatCase{"near its radius, behind the wall", -16.0f, true, false}));

TEST_F(Moving, AnAttackerReachesTheBoatBitesAndTheBoatFeelsItOneFrameLaterThenItWithdraws) {
  load(test::spawnerObject("School", 0, 0, 1, 10, 1, 30, "Pike"));
  // The boat lies outside the home square but inside the detection radius of 25, so the pike has
  // to be drawn to it.
  sea.addBoat({15, 0, 0});
  std::vector<std::int64_t> bites;
  std::int64_t calmFrom = -1;
  ecs::Entity pike;
  // The callback holds references to this test's locals, so no frame may run once the body has
  // ended.
  probe->onFrame = [&] {
    // The fish is spawned during the first step, so the probe already runs once before there is a
    // pike to look at.
    if (!pike) return;
    if (calmFrom < 0 && sea.fish(pike).calmTimer.isActive()) calmFrom = time().frameCount;
    if (damage().isPublished()) {
      bites.push_back(time().frameCount);
      EXPECT_EQ(damage().last(), 2.0f);
    }
  };
  sea.step();
  pike = fishOf("School")[0];
  // Ends on the first calm frame; the limit of 300 turns a pike that never bites into a failure,
  // not an endless loop.
  for (int i = 0; i < 300 && calmFrom < 0; ++i) sea.step();
  ASSERT_GE(calmFrom, 0) << "never reached the boat";
  // The event comes a frame after the calm begins, so the count is taken once it has had time to
  // arrive, and a second one would show.
  sea.step(2);
  ASSERT_EQ(bites.size(), 1u);
  EXPECT_EQ(bites[0], calmFrom + 1) << "the record takes the bite a frame after the job; the boat one more";
  // A bite needs the boat within 5; the extra unit covers what the pike swims in the frames since.
  const float atBite = glm::distance(sea.fishPosition(pike), glm::vec3(15, 0, 0));
  EXPECT_LE(atBite, 6.0f);
  // Half of the three-second calm: long enough to swim off, too short for another attack.
  sea.step(90);
  EXPECT_GT(glm::distance(sea.fishPosition(pike), glm::vec3(15, 0, 0)), 7.0f) << "withdrawn";
  EXPECT_EQ(bites.size(), 1u) << "calm for three seconds";
}

TEST_F(Moving, AFishDrivenAtAWallStopsAtIt) {
  load(test::spawnerObject("School", 0, 0, 3, 30, 2, 30, "Sprat") + "," + wall("Wall", 0, 6, 100, 1));
  // Boat, fish and wall lie in this order along z, so fleeing from the boat leads straight into
  // the wall.
  sea.addBoat({0, 0, -12});
  float deepest = -100.0f;
  float startZ = 0.0f;
  for (int frame = 0; frame < 300; ++frame) {
    sea.step();
    if (frame == 11) startZ = sea.fishPosition(fishOf("School")[0]).z;
    for (ecs::Entity e : fishOf("School")) deepest = std::max(deepest, sea.fishPosition(e).z);
  }
  EXPECT_LT(deepest, 5.5f) << "the wall's face is at 5.5";
  // Without this check a fish that never moved would also pass the one above.
  EXPECT_GT(sea.fishPosition(fishOf("School")[0]).z, startZ + 0.5f) << "it fled towards the wall";
}

TEST_F(Moving, AFishAwayFromHomeKeepsMovingUntilItIsBackInside) {
  load(test::spawnerObject("School", 0, 0, 1, 10, 1, 30, "Perch"));
  sea.addBoat({2000, 0, 0});
  sea.step();
  const ecs::Entity e = fishOf("School")[0];
  // Puts the fish 30 outside its home square, with the boat too far away to be what keeps it
  // moving.
  sea.fish(e).transform->setPosition({40, 0, 0});
  int framesAway = 0;
  // Tested before each step, so the loop stops as soon as x is inside; the limit can end it too,
  // hence the assertion that follows.
  for (; framesAway < 900 && sea.fishPosition(e).x >= 10.0f; ++framesAway) sea.step();
  ASSERT_LT(sea.fishPosition(e).x, 10.0f) << "never came home";
  sea.step(12);
  EXPECT_FALSE(sea.world().has<CloseMarker>(e)) << "at home and far from the boat: it rests";
  const glm::vec3 rest = sea.fishPosition(e);
  sea.step(30);
  // Compared exactly: a resting fish is not moved at all, not merely slowed.
  EXPECT_EQ(sea.fishPosition(e), rest);
}

TEST_F(Moving, MoreCloseFishThanSlotsWaitWithoutOverflowingAnything) {
  load(test::spawnerObject("A", 0, 0, 300, 20, 10, 30, "Pike", R"(, "fishAlwaysMoving": true)") + "," +
       test::spawnerObject("B", 50, 0, 300, 20, 10, 30, "Pike", R"(, "fishAlwaysMoving": true)"));
  sea.addBoat({25, 0, 0});
  sea.step(12);
  EXPECT_EQ(moving->movedCount(), FishMovingSystem::ACTIVE_FISH_COUNT);
  // Both schools together hold 600 fish, so those beyond the slots must be counted as waiting and
  // not be dropped.
  EXPECT_EQ(moving->unslottedCount(), 600 - FishMovingSystem::ACTIVE_FISH_COUNT);
  int withoutSlot = 0;
  for (std::string_view s : {"A", "B"})
    for (ecs::Entity e : fishOf(s))
      if (sea.fish(e).moveIdx == 0) ++withoutSlot;
  // A moveIdx of 0 means no slot. The literal also pins the number of slots: 600 - 88 = 512.
  EXPECT_EQ(withoutSlot, 88);
}

// Everything a run leaves: the store, and every fish's pose and run-time state, bit for bit.
std::vector<std::uint8_t> runSea(int workers) {
  setFishWorkerCount(workers);
  // Spawn times go into the store and from there into the result, so the runs must share one fixed
  // clock as well as one seed.
  Clock::device().setUtcNow(*DateTime::fromCivil({2026, 12, 24, 8, 0, 0}, DateTimeKind::utc));
  Sea sea(7);
  std::string objects = test::spawnerObject("A", 0, 0, 40, 15, 8, 2, "Perch") + "," +
                        test::spawnerObject("B", 30, 0, 40, 15, 8, 2, "Sprat") + "," +
                        test::spawnerObject("C", 0, 30, 40, 15, 8, 2, "Pike") + "," +
                        test::spawnerObject("D", 30, 30, 40, 15, 8, 2, "Pike") + "," +
                        wall("W1", 15, 15, 4, 20) + "," + wall("W2", 15, -10, 30, 2);
  sea.load(test::seaScene(objects, kKinds));
  sea.addBoat({15, 0, 15}, 12.0f);
  std::vector<std::uint8_t> out;
  // Copies raw bytes, so a difference in the last bit of a float counts. Pass plain values without
  // padding, whose bytes would be arbitrary.
  auto put = [&](const auto& v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof(v));
  };
  int damageEvents = 0;
  for (int frame = 0; frame < 400; ++frame) {
    const float a = static_cast<float>(frame) * 0.02f;
    // The boat circles (15, 15) at a distance of 14. 400 frames of 0.02 are 8 radians, a full turn
    // and a quarter, so it passes all four schools.
    sea.moveBoat({15.0f + 14.0f * std::cos(a), 0, 15.0f + 14.0f * std::sin(a)});
    sea.step();
    auto* d = dynamic_cast<ecs::GlobalEvent<float>*>(sea.world().globals().findByName("damage"));
    damageEvents += static_cast<int>(d->batch().size());
    if (frame == 200) {  // a catch in the middle of the run
      const ecs::Entity caught = sea.world().get<FishSpawnerComponent>(sea.object("C").entity()).fishes[3];
      // Marker and count go together: the lower count starts the countdown and the inactive fish
      // is what it brings back. With a period of two seconds that happens around frame 320, inside
      // the run.
      sea.world().remove<ActiveMarker>(caught);
      auto& t = sea.world().get<SpawnTimeComponent>(sea.object("C").entity());
      t.setFishCurrentCount(t.fishCurrentCount() - 1);
    }
  }
  put(damageEvents);
  for (std::string_view s : {"A", "B", "C", "D"}) {
    for (ecs::Entity e : sea.world().get<FishSpawnerComponent>(sea.object(s).entity()).fishes) {
      const FishComponent& f = sea.fish(e);
      put(f.transform->position());
      put(f.transform->rotation());
      put(f.currentVelocity);
      put(f.targetPoint);
      put(f.attackTimer);
      put(f.multAcceleration);
      put(f.minTimeCatching);
      put(f.isClose);
    }
  }
  for (const auto& [key, value] : sea.store.values()) {
    out.insert(out.end(), key.begin(), key.end());
    // A key with a companion ending in "i" holds a time as text; the companion itself holds a
    // count and is read as an integer.
    const std::string text =
        sea.store.hasKey(key + "i") ? sea.store.getString(key) : std::to_string(sea.store.getInt(key));
    out.insert(out.end(), text.begin(), text.end());
  }
  // The device clock belongs to the process, so it must be released before later tests run.
  Clock::device().useSystemTime();
  return out;
}

TEST(MovingDeterminism, TheSameSeededRunEndsTheSameWithOneWorkerAndWithAll) {
  const std::vector<std::uint8_t> one = runSea(1);
  const std::vector<std::uint8_t> all = runSea(0);
  const std::vector<std::uint8_t> again = runSea(3);
  setFishWorkerCount(0);
  // Empty results would be equal too and would prove nothing.
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(one == all);
  // Three workers split the fish differently again, so a result that depended on the split or on
  // who finishes first would show here.
  EXPECT_TRUE(one == again);
}

}  // namespace
}  // namespace dh::game
