// Activation: which fish move, tested every tenth frame; and the value refresh.
#include <gtest/gtest.h>

#include <vector>

#include "ecs/global_variable.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/fish/fish_active_system.hpp"
#include "game/fish/fish_value.hpp"
#include "game/fish/sea_fixture.hpp"

namespace dh::game {
namespace {

using test::Sea;

// Fish made directly as entities, each with its own object, home square centred at the origin.
struct Activation : ::testing::Test {
  Sea sea;
  std::vector<ecs::Entity> fish;

  void SetUp() override {
    // FishActiveSystem is the one system named for the scene, so the fish stay where the tests put
    // them.
    sea.load(test::seaScene("", "", R"("FishActiveSystem")"));
    sea.addBoat({0, 0, 0});
  }
  // Does by hand what a spawner would: both markers are added here, and the value starts equal to
  // the base value. patrol is half the side of the home square, so the default of 10 reaches from
  // -10 to 10 on x and z. Callers commit the world before stepping it.
  ecs::Entity addFish(const glm::vec3& at, float patrol = 10.0f) {
    SceneObject& o = sea.graph().create("Fish");
    o.transform().setPosition(at);
    const ecs::Entity e = sea.world().create();
    FishComponent f;
    f.transform = &o.transform();
    f.spawnerPosition = glm::vec3(0.0f);
    f.spawnerMaxPatrolArea = patrol;
    f.baseCost = {{Currency::Type::Money, 4}};
    f.cost = f.baseCost;
    sea.world().add<FishComponent>(e, std::move(f));
    sea.world().add<InitializedMarker>(e);
    sea.world().add<ActiveMarker>(e);
    fish.push_back(e);
    return e;
  }
  // Checks on each call that marker and flag agree, so every test that asks about a fish also
  // tests this rule.
  bool closeOf(ecs::Entity e) {
    const bool marked = sea.world().has<CloseMarker>(e);
    EXPECT_EQ(marked, sea.fish(e).isClose) << "the marker and the flag change together";
    return marked;
  }
};

TEST_F(Activation, EachFishIsTestedOnceEveryTenFramesSpreadOverTheFrames) {
  // Far from the boat and away from home: every one of them must start moving, each on its own frame.
  for (int i = 0; i < 25; ++i) addFish({400.0f + static_cast<float>(i), 0, 400}, 10.0f);
  // The fish have to be committed before the first step, or the frames counted below would not
  // include them.
  sea.world().commit();
  std::vector<std::int64_t> firstClose(fish.size(), -1);
  // Twelve frames are more than one full round of ten, so each fish has its turn at least once
  // wherever the frame count starts.
  for (int frame = 0; frame < 12; ++frame) {
    sea.step();
    for (std::size_t i = 0; i < fish.size(); ++i)
      if (firstClose[i] < 0 && closeOf(fish[i])) firstClose[i] = time().frameCount;
  }
  const std::int64_t startFrame = firstClose[0];
  for (std::size_t i = 0; i < fish.size(); ++i) {
    ASSERT_GE(firstClose[i], 0) << "fish " << i << " never tested";
    // A fish's turn depends on its place in the order of adding: fish 0 is tested in frames ending
    // in 0, fish 1 in frames ending in 9, fish 13 in frames ending in 7. Fish 0, 10 and 20 share a
    // frame.
    EXPECT_EQ((firstClose[i] + static_cast<std::int64_t>(i)) % 10, 0) << "fish " << i;
    EXPECT_LT(firstClose[i] - startFrame, 10) << "fish " << i;
  }
}

// The three reasons to move are checked one at a time. A patrol area of 1000 keeps the first three
// fish at home, so distance or the alwaysMoving flag alone decides for them.
TEST_F(Activation, NearTheBoatAlwaysMovingOrAwayFromHomeMoves) {
  const ecs::Entity near = addFish({100, 0, 100}, 1000.0f);   // 141 from the boat, at home
  const ecs::Entity farHome = addFish({150, 0, 0}, 1000.0f);  // exactly 150: not near
  const ecs::Entity always = addFish({500, 0, 0}, 1000.0f);   // at home, far, always moving
  const ecs::Entity outside = addFish({300, 0, 10}, 10.0f);   // far and outside home
  sea.fish(always).alwaysMoving = true;
  sea.world().commit();
  // Ten frames give each fish exactly one test; with fewer, some would still show their earlier
  // state.
  sea.step(10);
  EXPECT_TRUE(closeOf(near));
  EXPECT_FALSE(closeOf(farHome));
  EXPECT_TRUE(closeOf(always));
  EXPECT_TRUE(closeOf(outside));

  // The boat leaves: the fish at home rest, the stray keeps moving until home.
  sea.moveBoat({5000, 0, 5000});
  sea.step(10);
  EXPECT_FALSE(closeOf(near));
  EXPECT_TRUE(closeOf(always));
  EXPECT_TRUE(closeOf(outside));
  // 9.9 is just inside the half side of 10, and the boat is far away, so no reason to move is
  // left.
  sea.fish(outside).transform->setPosition({9.9f, 0, 0});
  sea.step(10);
  EXPECT_FALSE(closeOf(outside)) << "back inside";
}

// Home runs from 5 to 15 on x and from -25 to -15 on z, with the borders excluded. It is a square,
// not a circle: the corner point at 14.99, -24.99 is about 7.06 from the centre and still inside.
// Height plays no part, as the case with y = 99 shows.
TEST(FishInHome, TheEdgeCountsAsOutside) {
  FishComponent f;
  f.spawnerPosition = {10, 0, -20};
  f.spawnerMaxPatrolArea = 5;
  struct Case {
    glm::vec3 p;
    bool inside;
  };
  for (const Case& c : {Case{{10, 0, -20}, true}, Case{{14.99f, 0, -24.99f}, true}, Case{{15, 0, -20}, false},
                        Case{{5, 0, -20}, false}, Case{{10, 0, -15}, false}, Case{{10, 0, -25}, false},
                        Case{{10, 99, -20}, true}, Case{{16, 0, -20}, false}})
    EXPECT_EQ(FishActiveSystem::FishInHome(f, c.p), c.inside) << c.p.x << " " << c.p.z;
}

TEST_F(Activation, ARefreshRebuildsTheValueFromTheBaseValue) {
  const ecs::Entity e = addFish({0, 0, 0});
  sea.fish(e).cost = {{Currency::Type::Money, 1000}};  // a change made directly to the value
  // The marker is a one-time request: the system rebuilds the value and then removes the marker,
  // so a second refresh needs a new one.
  sea.world().add<RefreshMarker>(e);
  sea.world().commit();
  sea.step();
  EXPECT_EQ(sea.fish(e).cost, (std::vector<Cost>{{Currency::Type::Money, 4}}));
  EXPECT_FALSE(sea.world().has<RefreshMarker>(e));
}

TEST(FishActiveSystemWorld, TheRewardMultiplierStepMultipliesTheValue) {
  Sea sea;
  sea.load(test::seaScene("", "", R"("FishActiveSystem")"));
  // The global counts steps above 1: a value of 2 multiplies by 1 + 2 = 3, which turns 4 into 12
  // and 1 into 3.
  auto& mult = sea.world().globals().create<ecs::GlobalVariable<int>>("fishMult", "", 2, false);
  static_cast<void>(mult);
  const ecs::Entity e = sea.world().create();
  FishComponent f;
  f.baseCost = {{Currency::Type::Money, 4}, {Currency::Type::Caviar, 1}};
  sea.world().add<FishComponent>(e, f);
  sea.world().add<InitializedMarker>(e);
  sea.world().add<ActiveMarker>(e);
  sea.world().add<RefreshMarker>(e);
  sea.world().commit();
  sea.step();
  EXPECT_EQ(sea.fish(e).cost, (std::vector<Cost>{{Currency::Type::Money, 12}, {Currency::Type::Caviar, 3}}));
}

TEST(FishValue, EveryFactorAppliesToItsEntries) {
  FishComponent f;
  f.baseCost = {{Currency::Type::Money, 10}, {Currency::Type::SnowFlake, 4}, {Currency::Type::Caviar, 3}};
  // The old values are deliberately unlike the base values, so a result that built on them would
  // stand out.
  f.cost = {{Currency::Type::Money, 77}, {Currency::Type::SnowFlake, 77}, {Currency::Type::Caviar, 77}};
  FishValueFactors factors;
  factors.fridge = 50;                     // Money x 1.5
  factors.fishMult = 1;                    // x 2
  factors.iceSnowFlakeIncome = 25;         // SnowFlake x 1.25
  factors.permanentBoosterResources = 10;  // x 1.1
  factors.balanceResourcesKoef = 2;        // x 2
  refreshFishCost(f, factors);
  ASSERT_EQ(f.cost.size(), 3u);
  EXPECT_FLOAT_EQ(f.cost[0].value, 66.0f);  // 10 x 1.5 x 2 x 1.1 x 2
  EXPECT_FLOAT_EQ(f.cost[1].value, 22.0f);  // 4 x 2 x 1.25 x 1.1 x 2
  EXPECT_FLOAT_EQ(f.cost[2].value, 13.2f);  // 3 x 2 x 1.1 x 2
  EXPECT_EQ(f.cost[1].type, Currency::Type::SnowFlake);

  // Starts from the base value again, not from the 66 of the call above, and adds the bonus of 5
  // to each currency: 10 + 5, 4 + 5, 3 + 5.
  refreshFishCost(f, FishValueFactors{}, 5.0f);
  EXPECT_EQ(f.cost,
            (std::vector<Cost>{
                {Currency::Type::Money, 15}, {Currency::Type::SnowFlake, 9}, {Currency::Type::Caviar, 8}}))
      << "no factors: the base value, plus a coin bait's bonus";
}

}  // namespace
}  // namespace dh::game
