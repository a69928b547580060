// The boat's and the catching's rules where they matter, on the real main scene: hits and the
// destruction threshold, the revive's nearest base and refuel, the empty tank, the fuel death's lost
// catch, the cargo bar's notification on a capacity change, the fishing radius's edge, the catching
// rate's cap and ice fishing power, experience rounding, the rod limit per fish, the rebuilt rod
// ring, the catch block's count, the autopilot's way home, the full-hold warning's vibration, the
// fridge revaluing fish in play, and the base's empty-hold, burst, refill and rods rules.
#include <algorithm>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/scene/particle_emitter.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/text.hpp"
#include "game/base/base_component.hpp"
#include "game/fish/fish_active_system.hpp"
#include "game/boat/hud_components.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/fish/fish_active_system.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/attributes.hpp"
#include "game/fishing/catch_effects.hpp"
#include "game/fishing/entity_ref.hpp"
#include "game/fishing/fishing_rod_component.hpp"
#include "game/fishing/health_bar_component.hpp"
#include "game/framework/float_extension.hpp"
#include "game/framework/settings.hpp"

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
  // The shop's scene, which holds the attributes, comes in a little after the main scene.
  Attributes& attributes() {
    for (int i = 0; i < 600 && Attributes::instance == nullptr; ++i) frames(1);
    if (Attributes::instance == nullptr) throw std::runtime_error("the attributes never came");
    return *Attributes::instance;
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
  // 4 s makes the cap equal to one level-0 rod (15); 8 s puts it at half of that, so only the cap
  // can explain the slower rate.
  for (const Case c : {Case{0.01f, false}, Case{4.0f, true}, Case{8.0f, true}, Case{0.0f, false}}) {
    SCOPED_TRACE(c.minTimeCatching);
    restart();
    const ecs::Entity e = pickFish();
    ASSERT_TRUE(e);
    FishComponent& f = world().get<FishComponent>(e);
    f.minTimeCatching = c.minTimeCatching;
    f.health = f.currentHealth = 60.0f;  // above one rod's power: with no time the cap is the health
    // The fish is looked at for closeness once every kTestEveryFrames frames, at a phase that
    // depends on how many frames the loading took: wait for one look at least.
    hold(e, 3 + FishActiveSystem::kTestEveryFrames);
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
    float fertilizer;
    int fertilizerBurst;
  };
  for (const Case c : {Case{5.0f, 5, 12.0f, 12}, Case{500.0f, 30, 0.0f, 0}, Case{30.5f, 30, 3.0f, 3},
                       Case{2.0f, 2, 400.0f, 30}}) {
    SCOPED_TRACE(c.money);
    restart();
    const float main = mainMoney();
    Currency::onBoatCurrencies() += Cost{Currency::Type::Money, c.money};
    Currency::onBoatCurrencies() += Cost{Currency::Type::Fertilizer, c.fertilizer};
    global<FloatVariable>("boatCurrentCargo").setValue(1.0f);
    // Come in worn: the sale is what fills the tank and mends the hull.
    global<FloatVariable>("boatCurrentHealth").setValue(boat().health * 0.5f);
    global<FloatVariable>("boatCurrentFuel").setValue(boat().fuel * 0.5f);
    // The base's fertilizer burst, which the scene leaves out, sized like the coins.
    SceneObject& spray = runtime->graph().create("Fertilizer", base().transform);
    base().fertilizer = &spray.addPart<ParticleEmitter>();
    teleport(base().transform->position());
    frames(2);
    EXPECT_EQ(base().coins->firstBurstCount, c.burst);
    EXPECT_EQ(base().fertilizer->firstBurstCount, c.fertilizerBurst) << "from the on-board fertilizer";
    EXPECT_EQ(mainMoney() - main, c.money) << "the whole on-board wallet is sold";
    EXPECT_EQ(global<FloatVariable>("boatCurrentFuel").value(), boat().fuel);
    EXPECT_EQ(global<FloatVariable>("boatCurrentHealth").value(), boat().health);
  }
}

// Running dry destroys the boat; the revive fills the tank again, or the first steered frame after
// it would destroy the boat once more.
TEST_F(Rules, AReviveAfterRunningDryRefuelsSoTheBoatSailsAgain) {
  global<FloatVariable>("boatCurrentFuel").setValue(static_cast<float>(boat().fuelPerSec));
  steer({1.0f, 0.0f}, 2);
  ASSERT_FALSE(world().has<ActiveMarker>(boatEntity()));
  global<ecs::GlobalSignal>("revive").nextFrame();
  frames(2);
  ASSERT_TRUE(world().has<ActiveMarker>(boatEntity()));
  EXPECT_EQ(global<FloatVariable>("boatCurrentFuel").value(), boat().fuel);
  EXPECT_EQ(global<FloatVariable>("boatCurrentHealth").value(), boat().health);
  const glm::vec3 at = boatPos();
  steer({1.0f, 0.0f}, 10);
  EXPECT_TRUE(world().has<ActiveMarker>(boatEntity())) << "the revived boat died on its first move";
  EXPECT_GT(glm::distance(boatPos(), at), 1.0f);
}

// Each steered frame burns `fuelPerSec`; the frame that leaves exactly nothing destroys the boat.
TEST_F(Rules, TheSteeredFrameThatLeavesExactlyNoFuelDestroysTheBoat) {
  struct Case {
    float framesOfFuel;  // the tank, in frames of steering
    bool destroyed;      // after one steered frame
  };
  for (const Case c : {Case{1.0f, true}, Case{1.5f, false}, Case{0.5f, true}, Case{2.0f, false}}) {
    SCOPED_TRACE(c.framesOfFuel);
    restart();
    const float perFrame = static_cast<float>(boat().fuelPerSec);
    ASSERT_GT(perFrame, 0.0f);
    global<FloatVariable>("boatCurrentFuel").setValue(c.framesOfFuel * perFrame);
    steer({1.0f, 0.0f}, 1);
    frames(1);
    EXPECT_EQ(!world().has<ActiveMarker>(boatEntity()), c.destroyed)
        << "fuel left " << global<FloatVariable>("boatCurrentFuel").value();
  }
}

// A fish whose range distance is exactly the fishing radius is in range; a hair beyond is not.
TEST_F(Rules, AFishExactlyAtTheFishingRadiusIsFished) {
  struct Case {
    float beyond;  // added to the radius
    bool fished;
  };
  for (const Case c : {Case{0.0f, true}, Case{0.25f, false}, Case{-0.25f, true}}) {
    SCOPED_TRACE(c.beyond);
    restart();
    // At the origin the sums below are exact.
    boat().transform->setPosition(glm::vec3(0.0f));
    frames(1);
    const ecs::Entity e = pickFish();
    ASSERT_TRUE(e);
    FishComponent& f = world().get<FishComponent>(e);
    f.health = f.currentHealth = 1e6f;
    f.normalState = f.activeState = FishMovementConfig{};  // no speed, no acceleration
    // A fish is found close in one frame of ten, whichever frame the scene came to life in: wait
    // until it is, inside the ring, so that the frames below judge only the ring's edge.
    for (int i = 0; i < 12 && !world().has<CloseMarker>(e); ++i) {
      f.transform->setPosition(boatPos() + glm::vec3(0.0f, 0.0f, 2.0f));
      frames(1);
    }
    ASSERT_TRUE(world().has<CloseMarker>(e));
    bool seen = false;
    // Near the boat for as long as the closeness test takes to see it (each fish every tenth frame).
    f.transform->setPosition(boatPos() + glm::vec3(0.0f, -boatPos().y, boat().radius));
    f.position = f.transform->position();
    frames(FishActiveSystem::kTestEveryFrames + 1);
    // The fish is held still (no speed), and a frame counts only when neither the boat nor the fish
    // moved in it.
    for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
      const glm::vec3 b = boatPos();
      const float r = boat().radius;
      const glm::vec3 p = b + glm::vec3(0.0f, -b.y, r + c.beyond);
      const float dx = b.x - p.x, dz = b.z - p.z;
      ASSERT_EQ(std::sqrt(dx * dx + dz * dz) - std::min(4.0f, -p.y), r + c.beyond) << "not exact";
      f.transform->setPosition(p);
      f.position = p;
      f.currentVelocity = glm::vec3(0.0f);
      if (world().has<CatchingMarker>(e)) world().remove<CatchingMarker>(e);
      world().commit();
      // The fish counts as close only once the closeness test has looked at it (every
      // kTestEveryFrames frames, at a phase set by the length of the loading).
      for (int k = 0; k < FishActiveSystem::kTestEveryFrames && !world().has<CloseMarker>(e); ++k) frames(1);
      frames(1);
      if (f.transform->position() != p || boatPos() != b || boat().radius != r) continue;
      seen = true;
      EXPECT_EQ(world().has<CatchingMarker>(e), c.fished);
    }
    EXPECT_TRUE(seen) << "no still frame";
  }
}

// Ice fishing power speeds the catching of winter fish only, by its value in percent.
TEST_F(Rules, IceFishingPowerSpeedsUpOnlyWinterFish) {
  struct Case {
    FishSeason season;
    int iceLevel;
    bool boosted;
  };
  for (const Case c : {Case{FishSeason::winter, 1, true}, Case{FishSeason::summer, 1, false},
                       Case{FishSeason::winter, 0, false}, Case{FishSeason::summer, 0, false}}) {
    SCOPED_TRACE(static_cast<int>(c.season) * 100 + c.iceLevel);
    restart();
    Attribute& ice = attributes().get(AttributeId::iceFishingPower);
    ice.setCurrentLevel(c.iceLevel);
    ice.RefreshValue();
    const float percent = attributeValue(AttributeId::iceFishingPower);
    ASSERT_EQ(percent > 0.0f, c.iceLevel > 0);
    const float factor = c.boosted ? 1.0f + percent * 0.01f : 1.0f;
    const ecs::Entity e = pickFish();
    ASSERT_TRUE(e);
    FishComponent& f = world().get<FishComponent>(e);
    f.season = c.season;
    f.minTimeCatching = 0.0f;
    f.health = f.currentHealth = 1000.0f;  // the cap is the whole health: far above the rate
    hold(e, 3);
    ASSERT_EQ(f.targetedRods.size(), 1u);
    const float before = f.currentHealth;
    hold(e, 1);
    EXPECT_NEAR(before - f.currentHealth, boat().power * factor / 60.0f, 1e-4f);
  }
}

// The autopilot takes a full boat home, whatever it was heading for.
TEST_F(Rules, TheAutopilotTakesAFullHoldHomeEvenWithAFishInSight) {
  const glm::vec3 home = base().transform->position();
  teleport(home + glm::vec3(0.0f, 0.0f, 150.0f));
  const ecs::Entity e = pickFish();
  ASSERT_TRUE(e);
  Transform* lure = world().get<FishComponent>(e).transform;
  lure->setPosition(home + glm::vec3(0.0f, 0.0f, 300.0f));  // beyond the boat, away from the base
  boat().botActive = true;
  boat().target = lure;
  global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
  const float before = glm::distance(boatPos(), home);
  frames(30);
  EXPECT_LT(glm::distance(boatPos(), home), before - 10.0f) << "the full boat did not head home";
  EXPECT_EQ(boat().target, base().transform);
  boat().botActive = false;
}

// A catch's information block counts the fish of its own kind in the hold, not the whole hold.
TEST_F(Rules, TheCatchBlockCountsTheHoldsFishOfItsOwnKind) {
  FishComponent sprat, perch;
  sprat.fishName = "Sprat";
  perch.fishName = "Perch";
  Variables::instance->catchedFish->setValue({sprat, perch, perch});
  frames(1);
  const std::size_t before = catches();
  steer({0.0f, 1.0f}, 40);
  for (int i = 0; i < 600 && catches() == before; ++i) frames(1);
  ASSERT_EQ(catches(), before + 1);
  const ecs::Entity block = world().filter().with<CatchedInfoComponent, InitializedMarker>().build().first();
  ASSERT_TRUE(block);
  const CatchedInfoComponent& info = world().get<CatchedInfoComponent>(block);
  ASSERT_EQ(info.nameOut->text, "Sprat");
  EXPECT_EQ(info.countOut->text, "x2") << "one Sprat before, and this one";
}

// A game that starts with a full hold shows the barrels and packs the rods away; the sale packs the
// barrels away and shows the rods again.
TEST_F(Rules, ASaleAfterStartingWithAFullHoldShowsTheRodsAgain) {
  Currency::onBoatCurrencies() += Cost{Currency::Type::Money, 4.0f};
  global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
  frames(2);
  restart();
  frames(70);  // the barrels' tween
  ASSERT_NE(boat().rodParent, nullptr);
  ASSERT_FALSE(boat().rodParent->object().activeSelf()) << "a full hold at start packs the rods away";
  ASSERT_GT(boat().barrels->localScale().x, 0.5f);
  teleport(base().transform->position());
  frames(40);
  EXPECT_EQ(cargo(), 0.0f);
  EXPECT_TRUE(boat().rodParent->object().activeSelf()) << "the sale shows the rods again";
  EXPECT_EQ(boat().barrels->localScale().x, 0.0f);
}

// A fridge level bought while fish are in play raises their value at once, and the bar over a fish
// being caught shows the new reward.
TEST_F(Rules, BuyingAFridgeLevelRevaluesTheFishInPlayAndTheHookedFishsBar) {
  Attribute& fridge = attributes().get(AttributeId::fridge);
  fridge.setCurrentLevel(9);
  fridge.RefreshValue();
  frames(1);
  const ecs::Entity e = pickFish();
  ASSERT_TRUE(e);
  FishComponent& f = world().get<FishComponent>(e);
  f.health = f.currentHealth = 1e6f;
  hold(e, 3);
  const ecs::Entity barEntity = fromRef(f.healthBarEntity);
  ASSERT_TRUE(world().isAlive(barEntity)) << "the hooked fish has no bar";
  const HealthBarComponent& bar = world().get<HealthBarComponent>(barEntity);
  ASSERT_FALSE(f.cost.empty());
  ASSERT_NE(bar.PricesText[0], nullptr);
  const float before = f.cost[0].value;
  const std::string shownBefore = bar.PricesText[0]->text;
  ASSERT_EQ(shownBefore, FloatExtension::Format(before));

  Currency::currencies().add(Cost{Currency::Type::Caviar, 100.0f});
  fridge.Upgrade();
  ASSERT_EQ(fridge.CurrentLevel(), 10);
  hold(e, 2);
  EXPECT_GT(f.cost[0].value, before) << "the fish in play kept its old value";
  EXPECT_EQ(bar.PricesText[0]->text, FloatExtension::Format(f.cost[0].value));
  EXPECT_NE(bar.PricesText[0]->text, shownBefore) << "the bar shows a stale price";
}

// The full-hold warning rumbles, while the vibration switch is on.
// Takes the rumbles for as long as it lives.
struct RumbleRecorder {
  std::vector<Rumble> rumbles;
  HapticsOutput before = hapticsOutput();
  RumbleRecorder() {
    hapticsOutput() = [this](const Rumble& r) {
      rumbles.push_back(r);
      return true;
    };
  }
  ~RumbleRecorder() { hapticsOutput() = before; }
  RumbleRecorder(const RumbleRecorder&) = delete;
  RumbleRecorder& operator=(const RumbleRecorder&) = delete;
};

TEST_F(Rules, TheFullHoldWarningVibratesWhileTheSwitchIsOn) {
  RumbleRecorder recorder;
  std::vector<Rumble>& rumbles = recorder.rumbles;
  const Rumble warning = rumbleOf(HapticTypes::Warning);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    restart();
    global<FlagVariable>("vibro").setValue(on);
    const ecs::Entity e = pickFish();
    ASSERT_TRUE(e);
    global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
    rumbles.clear();
    hold(e, 10);
    const auto warnings = std::count_if(rumbles.begin(), rumbles.end(), [&](const Rumble& r) {
      return r.low == warning.low && r.high == warning.high && r.milliseconds == warning.milliseconds;
    });
    EXPECT_EQ(warnings, on ? 1 : 0);
    EXPECT_EQ(rumbles.size(), static_cast<std::size_t>(warnings)) << "nothing else rumbled";
  }
}

}  // namespace
}  // namespace dh::game
