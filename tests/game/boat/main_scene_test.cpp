// The central loop on the real main scene, headless, steered through the joystick axes the input
// layer reports: sailing, catching, the full hold, selling, destruction and revive, levels, and a
// whole trip kept across a restart.
#include "game/boat/main_scene_fixture.hpp"
#include "engine/core/time.hpp"
#include "game/framework/lose_window.hpp"

namespace dh::game {
namespace {

TEST_F(MainScene, TheBoatSailsWhereTheStickPointsAndStopsWhenReleased) {
  const glm::vec3 start = boatPos();
  EXPECT_EQ(start, glm::vec3(0.0f, 0.0f, 26.0f));  // a new game starts at the start position
  steer({1.0f, 0.0f}, 30);
  const glm::vec3 moved = boatPos();
  EXPECT_GT(moved.x - start.x, 10.0f);
  EXPECT_NEAR(moved.z, start.z, 0.5f);
  EXPECT_FALSE(world().has<StillStayMarker>(boatEntity()));
  EXPECT_NEAR(glm::length(boat().rb->velocity), boat().speed, 0.01f);
  steer({0.0f, 0.0f}, 2);
  EXPECT_EQ(boat().rb->velocity, glm::vec3(0.0f));
  EXPECT_TRUE(world().has<StillStayMarker>(boatEntity()));
  const glm::vec3 stopped = boatPos();
  frames(20);
  EXPECT_EQ(boatPos(), stopped);
  // Standing still burns no fuel; sailing burns fuelPerSec a frame.
  const float fuel = global<FloatVariable>("boatCurrentFuel").value();
  frames(10);
  EXPECT_EQ(global<FloatVariable>("boatCurrentFuel").value(), fuel);
  steer({0.0f, 0.5f}, 10);
  EXPECT_EQ(global<FloatVariable>("boatCurrentFuel").value(), fuel - 10.0f);
}

TEST_F(MainScene, TheBoatAsksTheWindowForSixtyFramesASecond) {
  // Fuel burns per frame: a window at 144 Hz would empty the tank in well under half the time.
  EXPECT_EQ(dh::time().targetFrameRate, 60);
}

TEST_F(MainScene, AFishInRangeIsHookedByOneRodWornDownAtTheRodsRateAndBookedOnce) {
  steer({0.0f, 1.0f}, 40);
  bool sawDamage = false;
  for (int i = 0; i < 600 && catches() == 0; ++i) {
    std::vector<std::pair<ecs::Entity, float>> before;
    for (ecs::Entity e : world().filter().with<FishComponent, CatchingMarker, ActiveMarker>().build())
      before.emplace_back(e, world().get<FishComponent>(e).currentHealth);
    frames(1);
    for (auto [e, h] : before) {
      const FishComponent& f = world().get<FishComponent>(e);
      ASSERT_LE(f.targetedRods.size(), 1u) << "the team-building level allows one rod per fish";
      if (f.currentHealth < h && f.currentHealth > 0.0f && h < f.health) {
        // One rod of power 15 is under the fish's cap of 20 / 0.4 = 50 a second.
        EXPECT_NEAR(h - f.currentHealth, 15.0f / 60.0f, 1e-4f);
        sawDamage = true;
      }
    }
  }
  ASSERT_EQ(catches(), 1u);
  EXPECT_TRUE(sawDamage);
  EXPECT_EQ(onBoardMoney(), 2.0f);
  EXPECT_EQ(cargo(), 1.0f);
  EXPECT_EQ(exp(), 2.0f);
  EXPECT_EQ(Variables::instance->catchedFish->value()[0].fishName, "Sprat");
  const Transform* first = Variables::instance->catchedFish->value()[0].transform;
  frames(5);
  // Its school swims on around the boat and may be caught too, but the first fish is booked once.
  int booked = 0;
  for (const FishComponent& entry : Variables::instance->catchedFish->value())
    if (entry.transform == first) ++booked;
  EXPECT_EQ(booked, 1) << "a caught fish is booked once";
  int outOfPlay = 0;
  for (ecs::Entity e :
       world().filter().with<FishComponent, InitializedMarker>().without<ActiveMarker>().build()) {
    ++outOfPlay;
    static_cast<void>(e);
  }
  EXPECT_EQ(static_cast<std::size_t>(outOfPlay), catches()) << "every caught fish, and only those, left play";
}

TEST_F(MainScene, AFullHoldLetsTheFishGoWithTheWarningAndBooksNothing) {
  global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
  SoundSource* warning = boat().noSpaceSound;
  const int warningsBefore = warning->playRequests;
  steer({0.0f, 1.0f}, 40);
  frames(120);
  EXPECT_EQ(catches(), 0u);
  EXPECT_EQ(onBoardMoney(), 0.0f);
  EXPECT_GT(warning->playRequests, warningsBefore);
  for (ecs::Entity e : world().filter().with<FishComponent>().build()) {
    const FishComponent& f = world().get<FishComponent>(e);
    EXPECT_EQ(f.currentHealth, f.health) << "a let-go fish is healed";
    EXPECT_TRUE(f.targetedRods.empty());
  }
}

TEST_F(MainScene, AWholeTripSellsTheOnBoardWalletAndIsKeptAfterARestart) {
  sailOutAndCatch();
  global<FloatVariable>("boatCurrentFuel").setValue(100.0f);
  // Back south into the base's trigger; the Sprats met on the way are caught too.
  float earned = onBoardMoney();
  for (int i = 0; i < 300 && cargo() > 0.0f; ++i) {
    earned = onBoardMoney();
    ASSERT_EQ(earned, 2.0f * static_cast<float>(catches())) << "two money a Sprat";
    steer({0.0f, -1.0f}, 1);
  }
  ASSERT_GT(earned, 0.0f);
  steer({0.0f, 0.0f}, 2);
  EXPECT_EQ(cargo(), 0.0f);
  EXPECT_EQ(mainMoney(), earned);
  EXPECT_EQ(onBoardMoney(), 0.0f);
  EXPECT_EQ(catches(), 0u);
  EXPECT_EQ(global<FloatVariable>("boatCurrentFuel").value(), boat().fuel) << "a sale refuels";
  const glm::vec3 where = boatPos();
  const float expBefore = exp();

  restart();
  EXPECT_EQ(mainMoney(), earned);
  EXPECT_EQ(onBoardMoney(), 0.0f);
  EXPECT_EQ(cargo(), 0.0f);
  EXPECT_EQ(exp(), expBefore);
  EXPECT_NEAR(glm::distance(boatPos(), where), 0.0f, 1e-3f) << "the boat is back where it was";
}

// The base empties the cargo list when the boat enters and the sale follows on the `sell` event; a
// fish booked in between is sold with the hold, so the sale leaves no fish listed that the hold and
// the on-board wallet no longer hold (a kill at that moment saved them apart).
TEST_F(MainScene, ASaleEmptiesTheCargoListWithTheHoldAndTheOnBoardWallet) {
  sailOutAndCatch();
  ASSERT_GT(cargo(), 0.0f);
  global<ecs::GlobalSignal>("sell").nextFrame();
  frames(2);
  EXPECT_EQ(cargo(), 0.0f);
  EXPECT_EQ(onBoardMoney(), 0.0f);
  EXPECT_EQ(catches(), 0u) << "the listed fish were sold with the hold";
}

TEST_F(MainScene, ALethalHitLosesTheCatchAndReviveBringsTheBoatToTheBase) {
  sailOutAndCatch();
  global<FloatEvent>("damage").nextFrame(boat().health);
  frames(2);
  EXPECT_FALSE(world().has<ActiveMarker>(boatEntity()));
  EXPECT_EQ(cargo(), 0.0f);
  EXPECT_EQ(onBoardMoney(), 0.0f);
  EXPECT_EQ(catches(), 0u);
  EXPECT_FALSE(boat().collider->enabled);
  UILoseWindow* lose = runtime->graph().find("Ui/Lose")->behaviour<UILoseWindow>();
  frames(50);
  EXPECT_FALSE(lose->isOpen()) << "not before a second has passed";
  frames(20);
  ASSERT_TRUE(lose->isOpen()) << "the lose window opens a second later";
  ASSERT_TRUE(click("Ui/Lose/Panel/Revive"));
  frames(2);
  EXPECT_TRUE(world().has<ActiveMarker>(boatEntity()));
  EXPECT_EQ(boatPos(), glm::vec3(0.0f)) << "revived at the base";
  EXPECT_EQ(global<FloatVariable>("boatCurrentHealth").value(), boat().health);
  EXPECT_TRUE(boat().collider->enabled);
  EXPECT_FALSE(lose->isOpen());
}

TEST_F(MainScene, EmptyFuelDestroysTheBoatOnTheNextSteeredFrame) {
  global<FloatVariable>("boatCurrentFuel").setValue(2.0f);
  steer({0.0f, 1.0f}, 1);
  EXPECT_TRUE(world().has<ActiveMarker>(boatEntity()));
  steer({0.0f, 1.0f}, 2);
  EXPECT_FALSE(world().has<ActiveMarker>(boatEntity()));
}

TEST_F(MainScene, ExperiencePastTheThresholdGivesOneLevel) {
  auto& level = global<ecs::GlobalVariable<int>>("boatCurrentLevel");
  ASSERT_EQ(level.value(), 1);
  Variables::instance->boatCurrentExp->setValue(79.0f);  // the level-1 threshold is 80
  frames(2);
  EXPECT_EQ(level.value(), 1);
  Variables::instance->boatCurrentExp->setValue(250.0f);
  frames(2);
  EXPECT_EQ(level.value(), 2);
  EXPECT_EQ(exp(), 0.0f);
  EXPECT_EQ(boat().level, 2.0f);
}

TEST(SavedBoatPosition, UsesThreeNumbersOnceAnyIsNotZero) {
  struct Case {
    std::vector<float> saved;
    bool placed;
    glm::vec3 position;
  };
  const Case cases[] = {
      {{}, false, {}},
      {{0, 0, 0}, false, {}},
      {{0, 0, 5}, true, {0, 0, 5}},
      {{3, 0, 0}, true, {3, 0, 0}},
      {{0, 7}, false, {}},
      {{4}, false, {}},
      {{1, 2, 3, 9}, true, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    glm::vec3 p{-1.0f};
    EXPECT_EQ(savedBoatPosition(c.saved, p), c.placed) << c.saved.size();
    if (c.placed) {
      EXPECT_EQ(p, c.position);
    }
  }
}

}  // namespace
}  // namespace dh::game
