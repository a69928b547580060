// Spawners: the initial fill, the countdown on unscaled time, the saved times and counts, the
// countdown text and the baits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "game/baits/bait_component.hpp"
#include "game/fish/fish_entity_ref.hpp"
#include "game/fish/fish_spawn_system.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/fish/sea_fixture.hpp"

namespace dh::game {
namespace {

using test::Sea;

// Runs the spawn system through whole frames of a scene given as text and checks what it leaves in
// the spawner's components, its fish and the store. The Spawning fixture pins the device clock,
// loads a spawner and looks its components up by name, while catchFish stands in for the catching.
// Two clocks are at work: the countdown follows unscaled frame time and the saved spawn time
// follows the device clock, so tests step the one and advance the other. For pop-ups a boat is
// added and the scene text is patched before loading; a pop-up is made in one frame and taken in
// the next.
const std::string kPerch = test::fishTemplate(
    "Perch", R"("health": 30, "normalState": {"speed": 7, "acceleration": 7}, "minTimeCatching": 0.4,
                "baseCost": [{"type": "Money", "value": 4}], "cost": [{"type": "Money", "value": 4}])");

// A fresh sea and store for each test, so counts and times saved by one are not read by another.
struct Spawning : ::testing::Test {
  Sea sea;
  DateTime now = *DateTime::fromCivil({2026, 12, 24, 8, 0, 0}, DateTimeKind::utc);

  void SetUp() override { Clock::device().setUtcNow(now); }
  // The pinned clock is shared by the process and would otherwise leak into later tests.
  void TearDown() override { Clock::device().useSystemTime(); }

  void loadSpawner(int count, int seconds, std::string_view systems = R"("FishSpawnSystem")") {
    // Puts the spawner at (100, 200), with a home square reaching 10 and a spawn radius of 4; the
    // tests' positions and distances build on these numbers.
    const std::string objects = test::spawnerObject("Spawner", 100, 200, count, 10, 4, seconds, "Perch");
    sea.load(test::seaScene(objects, kPerch, systems));
  }
  ecs::Entity spawner() { return sea.object("Spawner").entity(); }
  FishSpawnerComponent& spawnerComponent() { return sea.world().get<FishSpawnerComponent>(spawner()); }
  SpawnTimeComponent& spawnTime() { return sea.world().get<SpawnTimeComponent>(spawner()); }
  int living() {
    int n = 0;
    // A caught fish stays in the list without its ActiveMarker, so the size of the list would not
    // tell how many are in play.
    for (ecs::Entity e : spawnerComponent().fishes)
      if (sea.world().has<ActiveMarker>(e)) ++n;
    return n;
  }
  // What the catching does to a fish: it leaves play and its spawner counts one fish less.
  void catchFish(ecs::Entity e) {
    // Both changes are needed: the spawner counts down because its count is low, and it brings
    // back a fish that has left play. With the count alone lowered, it finds nothing to restore.
    sea.world().remove<ActiveMarker>(e);
    lowerSpawnerCount(sea.world(), sea.fish(e));
    sea.world().commit();
  }
};

TEST_F(Spawning, TheWorldStartsWithEverySpawnerFullAndItsFishReadyAtHome) {
  loadSpawner(6, 30);
  sea.step();
  const FishSpawnerComponent& s = spawnerComponent();
  ASSERT_EQ(s.fishes.size(), 6u);
  // As many children as fish: each fish hangs below its spawner in the scene.
  EXPECT_EQ(s.transform->childCount(), 6u);
  EXPECT_EQ(spawnTime().fishCurrentCount(), 6);
  // The store key is the spawner's guid with an "i" added; the guid alone is the key of the spawn
  // time.
  EXPECT_EQ(sea.store.getInt(spawnTime().guid + "i"), 6) << "the count is stored";
  EXPECT_EQ(spawnTime().last(), now) << "the fill is the last spawn";
  EXPECT_EQ(spawnTime().elapsedTime, 30.0f);
  for (ecs::Entity e : s.fishes) {
    ASSERT_TRUE(sea.world().has<InitializedMarker>(e));
    ASSERT_TRUE(sea.world().has<ActiveMarker>(e));
    const FishComponent& f = sea.fish(e);
    EXPECT_EQ(toEntity(f.spawnerEntity), spawner());
    EXPECT_EQ(f.spawnerPosition, glm::vec3(100, 0, 200));
    EXPECT_EQ(f.spawnerMaxPatrolArea, 10.0f);
    EXPECT_EQ(f.currentHealth, 30.0f);
    // A new fish starts with the call home set, so its first movement step picks a patrol target.
    EXPECT_EQ(f.forceBackHome, 1);
    // The template's 0.4 is varied by up to 0.1 for each fish; the last digit of the tolerance
    // absorbs rounding.
    EXPECT_NEAR(f.minTimeCatching, 0.4f, 0.1001f);
    // Whole offsets in [-4, 3] along x and z.
    const glm::vec3 p = f.transform->position();
    const float dx = p.x - 100.0f, dz = p.z - 200.0f;
    // Equal to its own floor means whole. The upper end, 4, is left out, so a radius of 4 gives
    // eight possible offsets on each axis.
    EXPECT_EQ(dx, std::floor(dx));
    EXPECT_GE(dx, -4.0f);
    EXPECT_LE(dx, 3.0f);
    EXPECT_GE(dz, -4.0f);
    EXPECT_LE(dz, 3.0f);
  }
}

TEST_F(Spawning, ASpawnerOfASceneLoadedLaterIsFilledOnceWhenFirstSeen) {
  loadSpawner(2, 30);
  sea.step(3);
  // The second scene brings neither systems nor templates: the running spawn system has to find
  // the spawner, and Perch comes from the first scene.
  sea.runtime->scenes().loadSceneFromText(
      "later.json", R"({"scene": "later", "objects": [)" +
                        test::spawnerObject("Late", -50, 0, 3, 10, 4, 30, "Perch") + "]}");
  // Several frames, so a spawner filled again on each of them would end with more than three fish.
  sea.step(5);
  const ecs::Entity late = sea.object("Late").entity();
  const FishSpawnerComponent& s = sea.world().get<FishSpawnerComponent>(late);
  EXPECT_EQ(s.fishes.size(), 3u);
  EXPECT_EQ(s.transform->childCount(), 3u);
  EXPECT_EQ(sea.world().get<SpawnTimeComponent>(late).fishCurrentCount(), 3);
  for (ecs::Entity e : s.fishes) EXPECT_TRUE(sea.world().has<ActiveMarker>(e));
  EXPECT_EQ(spawnerComponent().fishes.size(), 2u) << "the first spawner is not filled again";
}

TEST_F(Spawning, ACaughtFishComesBackOnTheCountdownEvenWhileTimeStandsStill) {
  loadSpawner(3, 2);
  sea.step();
  const ecs::Entity caught = spawnerComponent().fishes[1];
  catchFish(caught);
  time().timeScale = 0.0f;  // a paused game: the spawners count unscaled time
  // 118 frames are 1.97 seconds, just short of the period; the four steps below carry it past two.
  sea.step(118);
  EXPECT_EQ(living(), 2) << "not before two seconds";
  EXPECT_EQ(spawnTime().fishCurrentCount(), 2);
  // Moves the device clock and not the countdown, so the new spawn time can be told apart from
  // that of the first fill.
  Clock::device().advance(60.0);
  sea.step(4);
  EXPECT_EQ(living(), 3);
  EXPECT_TRUE(sea.world().has<ActiveMarker>(caught)) << "the caught entity itself comes back";
  EXPECT_EQ(spawnTime().fishCurrentCount(), 3);
  EXPECT_EQ(sea.store.getInt(spawnTime().guid + "i"), 3);
  EXPECT_EQ(spawnTime().elapsedTime, 2.0f) << "the countdown restarts from the full period";
  EXPECT_EQ(spawnTime().last().ticks, now.ticks + 60 * DateTime::ticksPerSecond);
}

TEST_F(Spawning, AFullSpawnerDoesNotCountDown) {
  loadSpawner(2, 5);
  sea.step(30);
  // Half a second has passed, yet the value is exactly the full period.
  EXPECT_EQ(spawnTime().elapsedTime, 5.0f);
}

TEST_F(Spawning, ASpawnerWithoutACaughtFishOfItsOwnKeepsTryingWithoutCounting) {
  loadSpawner(2, 1);
  sea.step();
  // Both fish are still active, so the spawner misses one by its count but has none to bring back.
  spawnTime().setFishCurrentCount(1);  // lowered without a fish leaving play
  sea.step(70);
  EXPECT_EQ(spawnTime().fishCurrentCount(), 1);
  // The countdown restarts on a successful spawn alone, so it stays run out and the spawner tries
  // again each frame.
  EXPECT_LE(spawnTime().elapsedTime, 0.0f);
}

TEST_F(Spawning, ASpawnerWithFishPlacedInTheSceneKeepsThemAndCountsThem) {
  // The spawner is meant to hold five, but two fish already stand below it; these are adopted and
  // the initial fill is skipped.
  const std::string objects = R"({"name": "Spawner", "components": [
        {"type": "FishSpawnerProvider", "fishNormalCount": 5, "maxPatrolArea": 10, "fishPrefab": "Perch"},
        {"type": "SpawnTimeProvider", "time": 30}],
      "children": [)" + test::fishTemplate("A", R"("health": 3)") +
                              "," + test::fishTemplate("B", R"("health": 3)") + "]}";
  sea.load(test::seaScene(objects, kPerch, R"("FishSpawnSystem")"));
  sea.step();
  EXPECT_EQ(spawnerComponent().fishes.size(), 2u);
  EXPECT_EQ(spawnerComponent().transform->childCount(), 2u);
  EXPECT_EQ(spawnTime().fishCurrentCount(), 2);
}

TEST_F(Spawning, CountsAndTheLastSpawnTimeSurviveARestart) {
  loadSpawner(4, 30);
  sea.step();
  catchFish(spawnerComponent().fishes[0]);
  // Copied as text, because the component goes away with the runtime below.
  const std::string guid = spawnTime().guid;
  EXPECT_EQ(guid.size(), 36u);
  // The store belongs to the fixture's sea, not to the runtime, so it outlives this just as saved
  // data outlives a quit.
  sea.runtime.reset();  // quit

  RuntimeOptions options;
  sea.runtime = std::make_unique<Runtime>(options);
  // No step follows: count and time must be there from loading alone, before the spawn system
  // could fill or count anything.
  loadSpawner(4, 30);
  EXPECT_EQ(spawnTime().guid, guid) << "the same spawner names the same keys";
  EXPECT_EQ(spawnTime().fishCurrentCount(), 3) << "read when the spawner wakes";
  EXPECT_EQ(spawnTime().last(), now);
}

TEST_F(Spawning, TheCountdownReadsHoursMinutesAndSeconds) {
  struct Case {
    float left;
    const char* text;
  };
  // The seconds are cut to a whole number first, so 65.4 reads as 1:05 and 0.5 as zero. 359999 is
  // 99 x 3600 + 59 x 60 + 59, the largest value that fits two digits of hours.
  for (const Case& c : {Case{65.4f, "00:01:05"}, Case{3600.0f, "01:00:00"}, Case{0.5f, "00:00:00"},
                        Case{359999.0f, "99:59:59"}})
    EXPECT_EQ(spawnerCountdownText(static_cast<int>(c.left)), c.text) << c.left;
}

TEST_F(Spawning, TheBoatNearANotFullSpawnerShowsItsCountdown) {
  const std::string popUp =
      R"({"name": "PopUp", "scale": 0, "components": [{"type": "SpawnerTimerOutProvider"}]})";
  const std::string objects =
      test::spawnerObject("Spawner", 100, 200, 2, 10, 4, 65, "Perch", R"(, "timerPrefab": "PopUp")");
  std::string text = test::seaScene(objects, kPerch + "," + popUp, R"("FishSpawnSystem")");
  // The spawner shows pop-ups.
  const std::string marker = R"({"type": "SpawnTimeProvider", "time": 65})";
  text.replace(text.find(marker), marker.size(), marker + R"(, {"type": "PopUpTimerProvider"})");
  sea.load(text);
  // 10 from the spawner, inside the 30 at which the countdown shows.
  sea.addBoat({100, 0, 210});
  sea.step();
  EXPECT_FALSE(spawnerComponent().timerOutCurrent) << "a full spawner shows nothing";
  catchFish(spawnerComponent().fishes[0]);
  sea.step();  // no free pop-up yet: one is made
  sea.step();  // and taken
  const ecs::Entity shown = spawnerComponent().timerOutCurrent;
  ASSERT_TRUE(shown);
  EXPECT_TRUE(sea.world().has<InitializedMarker>(shown));
  // Now 100 away, far outside the showing radius.
  sea.moveBoat({100, 0, 300});
  sea.step();
  EXPECT_FALSE(spawnerComponent().timerOutCurrent) << "the boat left: hidden";
}

// While the boat stays near, the pop-up shows as long as the spawner misses a fish: one that fills
// up again hides it, and a full one never shows one.
TEST_F(Spawning, ASpawnerThatIsFullAgainHidesItsPopUp) {
  const std::string popUp =
      R"({"name": "PopUp", "scale": 0, "components": [{"type": "SpawnerTimerOutProvider"}]})";
  const std::string objects =
      test::spawnerObject("Spawner", 100, 200, 2, 10, 4, 2, "Perch", R"(, "timerPrefab": "PopUp")");
  std::string text = test::seaScene(objects, kPerch + "," + popUp, R"("FishSpawnSystem")");
  const std::string marker = R"({"type": "SpawnTimeProvider", "time": 2})";
  text.replace(text.find(marker), marker.size(), marker + R"(, {"type": "PopUpTimerProvider"})");
  sea.load(text);
  sea.addBoat({100, 0, 210});
  sea.step(10);
  EXPECT_FALSE(spawnerComponent().timerOutCurrent) << "a full spawner shows nothing, however long";
  catchFish(spawnerComponent().fishes[0]);
  sea.step(2);
  const ecs::Entity shown = spawnerComponent().timerOutCurrent;
  ASSERT_TRUE(shown);
  // The two-second period takes about 120 frames, so 200 is a generous limit.
  for (int i = 0; i < 200 && spawnTime().fishCurrentCount() < 2; ++i) sea.step();
  ASSERT_EQ(spawnTime().fishCurrentCount(), 2) << "the fish came back";
  // The spawner lets go of its pop-up in the frame after the fish is back.
  sea.step();
  EXPECT_FALSE(spawnerComponent().timerOutCurrent) << "full again, with the boat still near: hidden";
  sea.step(40);  // the half-second tween to nothing
  // Hiding has two stages: the spawner drops the pop-up at once, but its marker goes when the
  // tween has ended, and then it can be taken again.
  EXPECT_FALSE(sea.world().has<InitializedMarker>(shown)) << "the pop-up is free again";
  EXPECT_FALSE(spawnerComponent().timerOutCurrent);
}

// Without a camera the pop-up keeps clear of the boat's fishing circle on the sea.
TEST_F(Spawning, TheCountdownHidesWhileTheBoatIsOverTheSpawnerSoItNeverCoversTheHull) {
  const std::string popUp =
      R"({"name": "PopUp", "scale": 0, "components": [{"type": "SpawnerTimerOutProvider"}]})";
  const std::string objects = test::spawnerObject("Spawner", 100, 200, 2, 10, 4, 65, "Perch",
                                                  R"(, "timerPrefab": "PopUp", "timerClearRadius": 12)");
  std::string text = test::seaScene(objects, kPerch + "," + popUp, R"("FishSpawnSystem")");
  const std::string marker = R"({"type": "SpawnTimeProvider", "time": 65})";
  text.replace(text.find(marker), marker.size(), marker + R"(, {"type": "PopUpTimerProvider"})");
  sea.load(text);
  // The boat fishes 10 around it; the pop-up keeps 12 beyond that: 22 from the boat.
  sea.addBoat({100, 0, 228});  // 28 away: near (under 30), and clear of the pop-up
  // The spawner fills itself in this frame; a fish can be caught only after it.
  sea.step();
  catchFish(spawnerComponent().fishes[0]);
  sea.step();
  sea.step();
  ASSERT_TRUE(spawnerComponent().timerOutCurrent);
  sea.moveBoat({100, 0, 205});  // 5 away: the pop-up would sit on the hull
  sea.step();
  EXPECT_FALSE(spawnerComponent().timerOutCurrent);
  sea.moveBoat({100, 0, 221});  // just inside the fishing radius and the margin: still hidden
  // Two frames, the time a pop-up needs to appear, so staying hidden is a decision and not a
  // delay.
  sea.step();
  sea.step();
  EXPECT_FALSE(spawnerComponent().timerOutCurrent);
  sea.moveBoat({100, 0, 222});  // exactly the fishing radius and the margin: shown again
  sea.step();
  sea.step();
  // The limit itself counts as clear: 222 - 200 = 22 = 10 + 12.
  EXPECT_TRUE(spawnerComponent().timerOutCurrent);
}

TEST_F(Spawning, AfterARespawnTheCountdownTextCountsTheNextPeriodDown) {
  const std::string popUp = R"({"name": "PopUp", "scale": 0,
      "components": [{"type": "Canvas"}, {"type": "SpawnerTimerOutProvider", "timeOut": "./Text"}],
      "children": [{"name": "Text", "components": [{"type": "Widget", "kinds": ["text"]}]}]})";
  const std::string objects =
      test::spawnerObject("Spawner", 100, 200, 2, 10, 4, 3, "Perch", R"(, "timerPrefab": "PopUp")");
  std::string text = test::seaScene(objects, kPerch + "," + popUp, R"("FishSpawnSystem")");
  const std::string marker = R"({"type": "SpawnTimeProvider", "time": 3})";
  text.replace(text.find(marker), marker.size(), marker + R"(, {"type": "PopUpTimerProvider"})");
  sea.load(text);
  sea.addBoat({100, 0, 210});
  sea.step();
  catchFish(spawnerComponent().fishes[0]);
  // Both fish are caught so that one is still missing after the first respawn; a full spawner
  // would hide the pop-up and leave no text to read.
  catchFish(spawnerComponent().fishes[1]);
  // Looks the pop-up up on each call, because the spawner may have let go of it or taken another;
  // without one it returns a text that no countdown can equal.
  auto shown = [&] {
    const auto* popUpComponent =
        sea.world().tryGet<SpawnerTimerOutComponent>(spawnerComponent().timerOutCurrent);
    return popUpComponent != nullptr && popUpComponent->timeOut != nullptr ? popUpComponent->timeOut->text
                                                                           : std::string("(none)");
  };
  sea.step(60);
  EXPECT_EQ(shown(), "00:00:02");
  // 185 frames in all, about 3.08 seconds, so the first period has just ended and the next has
  // begun.
  sea.step(125);  // the first fish is back at three seconds
  ASSERT_EQ(spawnTime().fishCurrentCount(), 1);
  // Now about 0.6 seconds into the new period: 3 - 0.6 = 2.4, shown as two.
  sea.step(30);
  EXPECT_EQ(shown(), "00:00:02") << "the pop-up counts the next period, not a stale zero";
}

TEST_F(Spawning, TheFirstCoinBaitInReachRaisesTheValueOnceAndTheRefreshKeepsTheBonus) {
  loadSpawner(1, 1, R"("FishSpawnSystem", "FishActiveSystem")");
  auto bait = [&](const char* name, buy_types::ItemType type, float power) {
    SceneObject& o = sea.graph().create(name);
    // The baits sit on the spawner itself with a radius of 50, so its fish is within reach of all
    // three.
    o.transform().setPosition({100, 0, 200});
    const ecs::Entity e = sea.world().create();
    BaitComponent b;
    b.baitType = type;
    b.transform = &o.transform();
    b.workRadius = 50.0f;
    b.workPower = power;
    sea.world().add<BaitComponent>(e, b);
    sea.world().add<InitializedMarker>(e);
  };
  // Created first but of the other kind, so it must be passed over when the fish looks for a coin
  // bait.
  bait("Spawn bait", buy_types::ItemType::baitSpawnUp, 3.0f);
  bait("Coin bait 1", buy_types::ItemType::baitCoinsUp, 5.7f);
  bait("Coin bait 2", buy_types::ItemType::baitCoinsUp, 100.0f);
  sea.world().commit();
  sea.step();
  const ecs::Entity e = spawnerComponent().fishes[0];
  const FishComponent& f = sea.fish(e);
  EXPECT_TRUE(f.priceBoosted);
  EXPECT_FALSE(sea.world().has<RefreshMarker>(e)) << "initialising asked for a refresh, which ran";
  // The second coin bait would have made it 109, and a refresh that lost the bonus would show 4.
  EXPECT_EQ(f.cost, (std::vector<Cost>{{Currency::Type::Money, 9}}))
      << "rebuilt from 4, plus truncate(5.7) of the first bait only";
  // The base stays at 4, so a later rebuild starts from the same value and the bonus cannot pile
  // up.
  EXPECT_EQ(f.baseCost, (std::vector<Cost>{{Currency::Type::Money, 4}}));
}

TEST_F(Spawning, SpawnBaitsShortenThePeriodOncePerRun) {
  loadSpawner(2, 30);
  for (const char* name : {"Bait 1", "Bait 2"}) {
    SceneObject& o = sea.graph().create(name);
    o.transform().setPosition({110, 0, 200});
    const ecs::Entity e = sea.world().create();
    BaitComponent b;
    b.baitType = buy_types::ItemType::baitSpawnUp;
    b.transform = &o.transform();
    b.workRadius = 10.0f;  // exactly at its reach: still in
    // Cut to 12 before it is subtracted: 30 - 12 = 18, where 30 - 12.9 cut afterwards would give
    // 17.
    b.workPower = 12.9f;
    sea.world().add<BaitComponent>(e, b);
    sea.world().add<InitializedMarker>(e);
  }
  sea.world().commit();
  // Three frames with two baits in reach: the period would drop to 6 if the second bait counted as
  // well, and further if the first were applied on each frame.
  sea.step(3);
  EXPECT_EQ(spawnTime().time, 18);
  EXPECT_TRUE(spawnTime().timeBoosted);
}

}  // namespace
}  // namespace dh::game
