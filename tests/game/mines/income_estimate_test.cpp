// The income estimate: the five-trip simulation on hand-made spawner data, and the estimate over a
// small world of spawners, a base and mines.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "game/base/base_component.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/economy/attribute.hpp"
#include "game/fish/fish_provider.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/mines/resource_income_helper.hpp"
#include "mines_fixture.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;
using H = ResourceIncomeHelper;
using testing::ClockPinned;
using testing::MinesWorld;

H::spawnerData spawnerAt(glm::vec3 pos, std::vector<Cost> cost, float exp = 0.0f) {
  H::spawnerData d;
  d.cost = std::move(cost);
  d.exp = exp;
  d.time = 10.0f;
  d.normalCount = 5.0f;
  d.fishingTime = 1.0f;
  d.maxFishingTime = 5.0f;
  d.size = 1.0f;
  d.pos = pos;
  return d;
}

TEST(TripSimulation, ASpawnerStartsEmptyAndRefillsOneFishAPeriod) {
  // 30 units out at speed 10 (3 V = 30 a second): the first visit at 1 s finds nothing, then the
  // boat waits at the spawner and takes each tenth of a fish as it comes: one fish of 10 money
  // every 10 seconds is 60 a minute.
  FishSpawnerProvider provider;
  std::vector<H::spawnerData> data = {spawnerAt({30, 0, 0}, {{T::Money, 10}})};
  data[0].provider = &provider;
  const float perMinute = H::simulate(data, {T::Money, false}, glm::vec3(0.0f), 10.0f, 100.0f, 1.0f);
  // 1.111 money in 1.1111 s: just under 60 a minute.
  EXPECT_NEAR(perMinute, 1.111f * 60.0f / 1.1111f, 1e-3f);
  EXPECT_NEAR(provider.moneyPredictive, perMinute, 1e-3f) << "the spawner's share of the money per minute";
  EXPECT_NEAR(data[0].lastSpawnTime, 1.111f, 1e-3f);
}

TEST(TripSimulation, AResourceNoSpawnerGivesYieldsZero) {
  std::vector<H::spawnerData> data = {spawnerAt({30, 0, 0}, {{T::Money, 10}})};
  EXPECT_EQ(H::simulate(data, {T::Caviar, false}, glm::vec3(0.0f), 10.0f, 100.0f, 1.0f), 0.0f);
  std::vector<H::spawnerData> none;
  EXPECT_EQ(H::simulate(none, {T::Money, false}, glm::vec3(0.0f), 10.0f, 100.0f, 1.0f), 0.0f);
}

TEST(TripSimulation, AFullHoldSailsHomeAndTheBalanceFactorScales) {
  // Two spawners full of fish (visited late), a hold of 2: each trip takes two fish and sails back.
  std::vector<H::spawnerData> data = {spawnerAt({30, 0, 0}, {{T::Money, 10}}, 3.0f)};
  data[0].lastCount = 5.0f;
  const float once = H::simulate(data, {T::Money, true}, glm::vec3(0.0f), 10.0f, 2.0f, 1.0f);
  // Trips 1 and 2 fill the hold (2 s fishing, 1 s out, 1 s home); trip 3 finds 1.8 fish and stays
  // out; trips 4 and 5 take the fractions that grew back: 6.2 fish, 18.6 exp in 13.2 s.
  EXPECT_NEAR(once, 18.6f * 60.0f / 13.2f, 1e-2f);
  std::vector<H::spawnerData> again = {spawnerAt({30, 0, 0}, {{T::Money, 10}}, 3.0f)};
  again[0].lastCount = 5.0f;
  EXPECT_NEAR(H::simulate(again, {T::Money, true}, glm::vec3(0.0f), 10.0f, 2.0f, 1.5f), once * 1.5f, 1e-3f);
}

TEST(TripSimulation, GetResTakesTheLastMatchingEntry) {
  EXPECT_EQ(H::GetRes({{T::Money, 1}, {T::Caviar, 2}, {T::Money, 3}}, T::Money), 3.0f);
  EXPECT_EQ(H::GetRes({{T::Money, 1}}, T::SnowFlake), 0.0f);
}

struct EstimateWorld : ::testing::Test {
  MemoryStore store;
  ClockPinned clock;
  std::unique_ptr<MinesWorld> sea;
  H* helper = nullptr;
  std::vector<std::unique_ptr<FishProvider>> fish;
  std::vector<std::unique_ptr<FishSpawnerProvider>> providers;

  void SetUp() override {
    sea = std::make_unique<MinesWorld>(store);
    SceneObject& o = sea->graph().create("IncomeEstimate");
    helper = &o.addBehaviour<H>();
    // The boat of a new game: two rods, one of them always cast.
    sea->economy.level(buy_types::StatType::crewSize).setValue(2);
    sea->economy.level(buy_types::StatType::teamBuilding).setValue(1);
    sea->economy.frames(1);
  }
  void TearDown() override { sea.reset(); }

  void addBase() {
    SceneObject& o = sea->graph().create("Base");
    ecs::Entity e = sea->world().create();
    BaseComponent base;
    base.transform = &o.transform();
    sea->world().add<BaseComponent>(e, base);
    sea->world().commit();
  }
  // A spawner of fish that need `hardness` times the boat's power, worth 10 money.
  FishSpawnerProvider* addSpawner(glm::vec3 at, float hardness) {
    SceneObject& o = sea->graph().create("Spawner");
    o.transform().setPosition(at);
    fish.push_back(std::make_unique<FishProvider>());
    fish.back()->component.health = hardness * BoatStats::GetPower();
    fish.back()->component.size = 1;
    fish.back()->component.cost = {{T::Money, 10}};
    providers.push_back(std::make_unique<FishSpawnerProvider>());
    ecs::Entity e = sea->world().create();
    FishSpawnerComponent spawner;
    spawner.transform = &o.transform();
    spawner.fishNormalCount = 5;
    spawner.pool.objectToPool = fish.back().get();
    spawner.provider = providers.back().get();
    sea->world().add<FishSpawnerComponent>(e, std::move(spawner));
    SpawnTimeComponent timing;
    timing.time = 10;
    sea->world().add<SpawnTimeComponent>(e, std::move(timing));
    sea->world().commit();
    return providers.back().get();
  }
};

TEST_F(EstimateWorld, BeforeFrame200TheEstimateIsEmptyAndItComesAtFrame200) {
  addBase();
  addSpawner({30, 0, 0}, 2.0f);
  EXPECT_TRUE(helper->cachedPrice.empty());
  while (dh::time().frameCount % H::kEstimateFrames != H::kEstimateFrame - 1) sea->economy.frames(1);
  EXPECT_TRUE(helper->cachedPrice.empty()) << "frame " << dh::time().frameCount;
  sea->economy.frames(1);
  ASSERT_FALSE(helper->cachedPrice.empty());
  EXPECT_EQ(helper->cachedPrice.size(), static_cast<std::size_t>(Currency::typeCount)) << "one entry per currency";
  EXPECT_GT(helper->perMinute(T::Money), 0.0f);
  EXPECT_EQ(helper->perMinute(T::Caviar), 0.0f);
}

TEST_F(EstimateWorld, TooHardAndUnreachableSpawnersAreLeftOut) {
  addBase();
  FishSpawnerProvider* easy = addSpawner({30, 0, 0}, 2.0f);
  FishSpawnerProvider* hard = addSpawner({-30, 0, 0}, 121.0f);
  FishSpawnerProvider* walledOff = addSpawner({0, 0, 500}, 2.0f);
  helper->pathQuery = [](const glm::vec3&, const glm::vec3& to) { return to.z < 100.0f; };
  ASSERT_TRUE(helper->Estimate(sea->world()));
  EXPECT_EQ(helper->spawners().size(), 1u);
  EXPECT_GT(easy->moneyPredictive, 0.0f);
  EXPECT_EQ(hard->moneyPredictive, 0.0f);
  EXPECT_EQ(walledOff->moneyPredictive, 0.0f);
  // Exactly 120 times the power is still in.
  addSpawner({-30, 0, 10}, 120.0f);
  ASSERT_TRUE(helper->Estimate(sea->world()));
  EXPECT_EQ(helper->spawners().size(), 2u);
}

// Each estimate starts afresh from the sea as it is: the records the last one filled (and the
// simulation wore down) carry nothing over, and a spawner that went is gone from them.
TEST_F(EstimateWorld, EveryEstimateStartsAfreshAndFollowsTheSpawnersThere) {
  addBase();
  FishSpawnerProvider* near = addSpawner({30, 0, 0}, 2.0f);
  FishSpawnerProvider* far = addSpawner({-80, 0, 40}, 4.0f);
  helper->pathQuery = [](const glm::vec3&, const glm::vec3&) { return true; };
  ASSERT_TRUE(helper->Estimate(sea->world()));
  const float money = helper->perMinute(T::Money);
  const float exp = helper->cachedExp;
  const float nearShare = near->moneyPredictive;
  const float farShare = far->moneyPredictive;
  ASSERT_GT(money, 0.0f);
  ASSERT_GT(farShare, 0.0f);
  for (int again = 0; again < 3; ++again) {
    ASSERT_TRUE(helper->Estimate(sea->world()));
    EXPECT_EQ(helper->perMinute(T::Money), money) << again;
    EXPECT_EQ(helper->cachedExp, exp) << again;
    EXPECT_EQ(near->moneyPredictive, nearShare) << again;
    EXPECT_EQ(far->moneyPredictive, farShare) << again;
    for (const H::spawnerData& d : helper->spawners()) EXPECT_EQ(d.cost.size(), 1u) << again;
  }
  // The far one out of reach now: one record, and the estimate of the near one alone.
  helper->pathQuery = [](const glm::vec3&, const glm::vec3& to) { return to.x > 0.0f; };
  ASSERT_TRUE(helper->Estimate(sea->world()));
  ASSERT_EQ(helper->spawners().size(), 1u);
  EXPECT_EQ(helper->spawners()[0].provider, near);
  EXPECT_LT(helper->perMinute(T::Money), money);
  EXPECT_GT(helper->perMinute(T::Money), 0.0f);
}

TEST_F(EstimateWorld, WithoutABaseTheEstimateStopsAndKeepsThePreviousOne) {
  addSpawner({30, 0, 0}, 2.0f);
  EXPECT_FALSE(helper->Estimate(sea->world()));
  EXPECT_TRUE(helper->cachedPrice.empty());
}

TEST_F(EstimateWorld, MinesAddTheirIncomePerMinute) {
  addBase();
  store.setInt("MineGold2incomeLevel", 2);  // 15 a minute
  sea->addMine("MineGold2", glm::vec3(50.0f));
  store.setInt("MineBronzeMetallincomeLevel", 1);
  const ecs::Entity bronze = sea->addMine("MineBronzeMetall", glm::vec3(60.0f), T::Metall1, true);
  int updates = 0;
  helper->onUpdate = [&updates] { ++updates; };
  ASSERT_TRUE(helper->Estimate(sea->world()));
  EXPECT_EQ(helper->perMinute(T::Money), 15.0f) << "no spawner: only the mine";
  EXPECT_FLOAT_EQ(helper->perMinute(T::Metall1), sea->mine(bronze).income->value / 60.0f) << "counted per hour";
  EXPECT_EQ(updates, 1);
}

TEST_F(EstimateWorld, TheNeededResourceIsOneThePlayerLacksButEarns) {
  addBase();
  store.setInt("MineSF4incomeLevel", 1);
  sea->addMine("MineSF4", glm::vec3(50.0f), T::SpecialFish4);
  // No estimate yet: nothing earns anything, so nothing is needed.
  EXPECT_EQ(helper->GetNeedableFish(sea->world()), std::make_pair(T::Money, false));
  ASSERT_TRUE(helper->Estimate(sea->world()));
  sea->economy.give(T::Money, 1e6f);
  // The mine's next upgrade asks for 30 SpecialFish4; the player holds none and the mine earns it.
  EXPECT_EQ(helper->GetNeedableFish(sea->world()), std::make_pair(T::SpecialFish4, true));
  sea->economy.give(T::SpecialFish4, 1e6f);
  EXPECT_EQ(helper->GetNeedableFish(sea->world()).second, false);
}

}  // namespace
}  // namespace dh::game
