// The boat's and the catching's rules where they matter, on the real main scene: hits and the
// destruction threshold, the revive's nearest base, the fuel death's lost catch, the cargo bar's
// notification on a capacity change, the catching rate's cap, experience rounding, the rod limit
// per fish, the rebuilt rod ring, and the base's empty-hold and coin-burst rules.
#include <numbers>

#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/transform.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/fishing/catch_effects.hpp"
#include "game/fishing/fishing_rod_component.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;

struct Rules : MainScene {
  BaseComponent& base() {
    return world().get<BaseComponent>(world().filter().with<BaseComponent>().build().first());
  }
  void teleport(glm::vec3 p) {
    boat().transform->setPosition(p);
    frames(1);
  }
  // One fish in play near the boat: the others are kept far off, so no other fish takes a rod.
  ecs::Entity pickFish() {
    for (int i = 0; i < 300; ++i) {
      for (ecs::Entity e : world().filter().with<FishComponent, InitializedMarker, ActiveMarker>().build())
        return e;
      frames(1);
    }
    return ecs::kNullEntity;
  }
  void hold(ecs::Entity chosen, int n) {
    for (int i = 0; i < n; ++i) {
      int k = 0;
      for (ecs::Entity e : world().filter().with<FishComponent>().build()) {
        Transform* t = world().get<FishComponent>(e).transform;
        if (t == nullptr) continue;
        t->setPosition(e == chosen ? boatPos() + glm::vec3(0.0f, 0.0f, 8.0f)
                                   : glm::vec3(1500.0f + 10.0f * static_cast<float>(k++), 0.0f, 1500.0f));
      }
      frames(1);
    }
  }
  std::vector<ecs::Entity> rods() {
    std::vector<ecs::Entity> out;
    for (ecs::Entity e : world().filter().with<FishingRodComponent>().build()) out.push_back(e);
    return out;
  }
};

TEST_F(Rules, AHitThatLeavesExactlyNothingDestroysTheBoatOneThatLeavesAnyHealthDoesNot) {
  struct Case {
    float below;  // the hit, as the boat's health minus this
    bool destroyed;
  };
  for (const Case c : {Case{0.0f, true}, Case{1.0f, false}, Case{-5.0f, true}}) {
    SCOPED_TRACE(c.below);
    restart();
    const float health = boat().health;
    global<FloatEvent>("damage").nextFrame(health - c.below);
    frames(2);
    EXPECT_EQ(!world().has<ActiveMarker>(boatEntity()), c.destroyed);
    if (!c.destroyed) {
      EXPECT_NEAR(global<FloatVariable>("boatCurrentHealth").value(), c.below, 0.05f);
    }
  }
}

TEST_F(Rules, ReviveGoesToTheNearestBaseWithinAThousandElseToTheOrigin) {
  base().transform->setPosition({0.0f, 0.0f, -10.0f});
  struct Case {
    glm::vec3 wreck;
    glm::vec3 revivedAt;
  };
  for (const Case c : {Case{{300.0f, 0.0f, 50.0f}, {0.0f, 0.0f, -10.0f}},
                       Case{{2000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}}) {
    SCOPED_TRACE(c.wreck.x);
    teleport(c.wreck);
    global<FloatEvent>("damage").nextFrame(boat().health);
    frames(2);
    ASSERT_FALSE(world().has<ActiveMarker>(boatEntity()));
    global<ecs::GlobalSignal>("revive").nextFrame();
    frames(2);
    EXPECT_TRUE(world().has<ActiveMarker>(boatEntity()));
    EXPECT_NEAR(glm::distance(boatPos(), c.revivedAt), 0.0f, 1e-3f);
  }
}

TEST_F(Rules, RunningOutOfFuelLosesTheTripsCatch) {
  sailOutAndCatch();
  ASSERT_GT(onBoardMoney(), 0.0f);
  global<FloatVariable>("boatCurrentFuel").setValue(2.0f);
  steer({1.0f, 0.0f}, 3);
  EXPECT_FALSE(world().has<ActiveMarker>(boatEntity()));
  EXPECT_EQ(cargo(), 0.0f);
  EXPECT_EQ(onBoardMoney(), 0.0f);
  EXPECT_EQ(catches(), 0u);
  EXPECT_EQ(mainMoney(), 0.0f) << "nothing was sold";
}

TEST_F(Rules, ABiggerHoldNotifiesTheCargoSubscribersOnceInTheFrameItChanges) {
  int notified = 0;
  auto& weight = global<FloatVariable>("boatCurrentCargo");
  ecs::Subscription s = weight.subscribe([&](std::span<const float>) { ++notified; });
  frames(3);
  ASSERT_EQ(notified, 0);
  const float before = boat().cargo;
  setStat(S::cargo, stat(S::cargo) + 1);
  frames(1);
  EXPECT_GT(boat().cargo, before);
  EXPECT_EQ(notified, 1);
  frames(5);
  EXPECT_EQ(notified, 1) << "no notification while the capacity stays";
}

TEST_F(Rules, TheCatchingRateIsTheRodsPowerCappedByTheFishsShortestCatchingTime) {
  struct Case {
    float minTimeCatching;
    bool capped;
  };
  for (const Case c : {Case{0.01f, false}, Case{4.0f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.minTimeCatching);
    restart();
    const ecs::Entity e = pickFish();
    ASSERT_TRUE(e);
    FishComponent& f = world().get<FishComponent>(e);
    f.minTimeCatching = c.minTimeCatching;
    f.health = f.currentHealth = 60.0f;  // above one rod's power: with no time the cap is the health
    hold(e, 3);
    ASSERT_EQ(f.targetedRods.size(), 1u);
    const float before = f.currentHealth;
    hold(e, 1);
    const float rate = c.capped ? 60.0f / c.minTimeCatching : boat().power;
    EXPECT_NEAR(before - f.currentHealth, rate / 60.0f, 1e-3f);
  }
}

// What a booked fish adds to the experience (and what its label reads), without upgrades.
TEST(GainedExp, IsTheNearestIntegerWithHalvesToEven) {
  struct Case {
    float exp;
    float gained;
  };
  for (const Case c :
       {Case{2.5f, 2.0f}, Case{3.5f, 4.0f}, Case{2.6f, 3.0f}, Case{0.5f, 0.0f}, Case{2.0f, 2.0f}}) {
    FishComponent f;
    f.exp = c.exp;
    EXPECT_EQ(gainedExp(f), c.gained) << c.exp;
  }
}

TEST_F(Rules, AFishGainsOneRodPerFrameUpToTheTeamLimit) {
  setStat(S::crewSize, 3);
  setStat(S::teamBuilding, 2);
  frames(3);
  ASSERT_EQ(rods().size(), 3u);
  const ecs::Entity fish = pickFish();
  ASSERT_TRUE(fish);
  world().get<FishComponent>(fish).health = world().get<FishComponent>(fish).currentHealth = 1e6f;
  for (int i = 0; i < 60 && world().get<FishComponent>(fish).targetedRods.empty(); ++i) hold(fish, 1);
  std::vector<std::size_t> seen{world().get<FishComponent>(fish).targetedRods.size()};
  for (int i = 0; i < 3; ++i) {
    hold(fish, 1);
    seen.push_back(world().get<FishComponent>(fish).targetedRods.size());
  }
  EXPECT_EQ(seen[0], 1u);
  EXPECT_EQ(seen[1], 2u);
  EXPECT_EQ(seen[2], 2u) << "a third free rod never joins";
  EXPECT_EQ(seen[3], 2u);
}

TEST_F(Rules, ANewCrewMemberRebuildsTheWholeRingAtEvenAngles) {
  setStat(S::crewSize, 3);
  frames(3);
  const std::vector<ecs::Entity> three = rods();
  ASSERT_EQ(three.size(), 3u);
  setStat(S::crewSize, 4);
  frames(3);
  const std::vector<ecs::Entity> four = rods();
  ASSERT_EQ(four.size(), 4u);
  for (ecs::Entity e : three) EXPECT_FALSE(world().isAlive(e)) << "all three went, not only the difference";
  std::vector<float> angles;
  for (ecs::Entity e : four) {
    const glm::vec3 p = world().get<FishingRodComponent>(e).transform->localPosition();
    float a = std::atan2(p.z, p.x) * 180.0f / std::numbers::pi_v<float>;
    if (a < -0.5f) a += 360.0f;
    angles.push_back(a);
  }
  std::sort(angles.begin(), angles.end());
  const float expected[] = {0.0f, 90.0f, 180.0f, 270.0f};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(angles[i], expected[i], 0.01f);
}

TEST_F(Rules, AnEmptyHoldSellsNothingAtTheBase) {
  Currency::onBoatCurrencies() += Cost{Currency::Type::Money, 3.0f};
  teleport(base().transform->position());
  frames(3);
  EXPECT_EQ(mainMoney(), 0.0f);
  EXPECT_EQ(onBoardMoney(), 3.0f);
}

TEST_F(Rules, TheCoinBurstIsTheOnBoardMoneyUpToThirty) {
  struct Case {
    float money;
    int burst;
  };
  for (const Case c : {Case{5.0f, 5}, Case{500.0f, 30}, Case{30.5f, 30}}) {
    SCOPED_TRACE(c.money);
    restart();
    const float main = mainMoney();
    Currency::onBoatCurrencies() += Cost{Currency::Type::Money, c.money};
    global<FloatVariable>("boatCurrentCargo").setValue(1.0f);
    teleport(base().transform->position());
    frames(2);
    EXPECT_EQ(base().coins->firstBurstCount, c.burst);
    EXPECT_EQ(mainMoney() - main, c.money) << "the whole on-board wallet is sold";
    EXPECT_EQ(global<FloatVariable>("boatCurrentFuel").value(), boat().fuel);
    EXPECT_EQ(global<FloatVariable>("boatCurrentHealth").value(), boat().health);
  }
}

}  // namespace
}  // namespace dh::game
