// The rules that ask the A/B tests: a stored cohort changes what each rule does, and with no test
// system every rule plays as designed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/memory_store.hpp"
#include "engine/scene/collider.hpp"
#include "game/analytics/ab_tests.hpp"
#include "game/boat/boat_component.hpp"
#include "game/boat/boat_controller_system.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/economy/balance.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_value.hpp"
#include "game/fishing/catch_effects.hpp"
#include "game/mines/resource_income_helper.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;

// A test system that the questions reach, over a store of its own, without a world.
struct Cohorts : ::testing::Test {
  MemoryStore store;
  ABTestingSystem system;
  // Rules reach the store and the test system through global pointers, so both are set before a
  // test asks anything.
  void SetUp() override {
    setStore(&store);
    ABTestingSystem::Instance = &system;
  }
  // Both pointers are cleared before the members they point to are destroyed. The test without a
  // system further down also depends on Instance being null again.
  void TearDown() override {
    ABTestingSystem::Instance = nullptr;
    setStore(nullptr);
  }
  // May be called several times in one test: the new cohort counts from the next question on.
  void cohort(const std::string& test, int c) { store.setInt("ABTest_" + test + "_CurrentCohort", c); }
};

// What the catch earns and what the income estimate promises, with a fish worth 10 money and 10
// experience points.
struct BalanceEffects {
  float money;
  float exp;
  float moneyPerMinute;
};
// Measures the three results under the cohort stored at this moment, with new data each time, so
// that results of different cohorts can be compared.
BalanceEffects balanceEffects() {
  FishComponent fish;
  fish.baseCost = {Cost{T::Money, 10.0f}};
  fish.exp = 10.0f;
  refreshFishCost(fish, FishValueFactors::current(0));
  // One spawner with the same fish is enough, since the estimate is compared with its own neutral
  // value and not with a fixed number.
  std::vector<ResourceIncomeHelper::spawnerData> data(1);
  data[0].cost = {Cost{T::Money, 10.0f}};
  data[0].time = 5.0f;
  data[0].normalCount = 4.0f;
  data[0].lastCount = 4.0f;
  data[0].fishingTime = 2.0f;
  data[0].maxFishingTime = 2.0f;
  data[0].size = 1.0f;
  data[0].pos = glm::vec3(30.0f, 0.0f, 0.0f);
  // The estimate gets the cohort's factor as an argument, while the price and the experience above
  // ask for theirs themselves.
  const float perMinute = ResourceIncomeHelper::simulate(data, {T::Money, false}, glm::vec3(0.0f), 10.0f, 4.0f,
                                                         ABTestingSystem::GetBalanceResourcesKoef());
  return {fish.cost[0].value, gainedExp(fish), perMinute};
}

TEST_F(Cohorts, TheBalanceCohortScalesTheCatchsMoneyItsExperienceAndTheIncomeEstimate) {
  // Taken before a cohort is stored, this is the measure for the cases below.
  const BalanceEffects neutral = balanceEffects();
  ASSERT_FLOAT_EQ(neutral.money, 10.0f);
  ASSERT_FLOAT_EQ(neutral.exp, 10.0f);
  // With an estimate of zero, the products below would be equal for any factor and prove nothing.
  ASSERT_GT(neutral.moneyPerMinute, 0.0f);
  struct Case {
    int cohort;
    float resources;
    float experience;
  };
  // The nine cohorts are the nine pairs of the factors 0.5, 1 and 2, so a mix-up of resources and
  // experience shows up in six of them.
  for (const Case c : {Case{0, 1, 1}, Case{1, 0.5f, 0.5f}, Case{2, 2, 2}, Case{3, 0.5f, 1}, Case{4, 0.5f, 2},
                       Case{5, 1, 0.5f}, Case{6, 1, 2}, Case{7, 2, 0.5f}, Case{8, 2, 1}}) {
    cohort("TBalance", c.cohort);
    const BalanceEffects e = balanceEffects();
    EXPECT_FLOAT_EQ(e.money, 10.0f * c.resources) << "cohort " << c.cohort;
    EXPECT_FLOAT_EQ(e.exp, 10.0f * c.experience) << "cohort " << c.cohort;
    EXPECT_FLOAT_EQ(e.moneyPerMinute, neutral.moneyPerMinute * c.resources) << "cohort " << c.cohort;
  }
}

TEST_F(Cohorts, TheNoSpecialFishCohortLeavesMoneyAndCaviarInThePrices) {
  struct Case {
    int cohort;
    std::vector<CurrencyTuple> cargo45;
  };
  const std::vector<Case> cases = {
      {0, {{T::Money, 459177}, {T::SpecialFish5, 5}, {T::SpecialFish1, 5}}},
      {1, {{T::Money, 459177}}},
  };
  for (const Case& c : cases) {
    cohort("TNoSpecFish", c.cohort);
    EXPECT_EQ(Balance::GetPrice(buy_types::StatType::cargo, 45).GetCurrencies(), c.cargo45) << c.cohort;
    const auto power = Balance::GetPrice(buy_types::StatType::power, 80).GetCurrencies();
    // back() on an empty vector is undefined, so the test stops here if the price is empty.
    ASSERT_FALSE(power.empty());
    // Caviar comes before the special fish in this price. When the cohort takes the fish out, the
    // 20 caviar becomes the last entry.
    const CurrencyTuple last = c.cohort == 1 ? CurrencyTuple{T::Caviar, 20} : CurrencyTuple{T::SpecialFish4, 4};
    EXPECT_EQ(power.back(), last) << "caviar stays in every cohort";
  }
}

TEST_F(Cohorts, TheInertiaCohortLimitsTheChangeOfVelocityInItsDirection) {
  Collider body;
  BoatComponent boat;
  // The boat only points to the body, so the body is declared first and outlives it.
  boat.rb = &body;
  const float maxSpeed = 10.0f;
  const float dt = 1.0f / 60.0f;
  struct Case {
    int cohort;
    glm::vec3 from;
    glm::vec3 to;
    glm::vec3 after;
  };
  // From rest to full speed: a = (10 / 10.01)^1.5, |delta| at most (2a + 0.2) x 10 / 60.
  const float a = std::pow(10.0f / 10.01f, 1.5f);
  // About (1.997 + 0.2) x 10 / 60 = 0.366 in one tick, so reaching full speed from rest takes many
  // ticks.
  const float full = (2.0f * a + 0.2f) * maxSpeed * dt;
  // A sideways change of 8 at speed 6: a = (8 / 10.01)^1.5.
  const float sideways = (2.0f * std::pow(8.0f / 10.01f, 1.5f) + 0.2f) * maxSpeed * dt;
  // A change of 0.1: a = (0.1 / 10.01)^1.5, a limit of about 0.035.
  const float small = (2.0f * std::pow(0.1f / 10.01f, 1.5f) + 0.2f) * maxSpeed * dt;
  // Cohort 0 takes the wanted velocity at once. In cohort 1 the limit depends on the size of the
  // change, not on the speed, and the change keeps its direction: for the sideways case x stays at
  // 6 and z gains about 0.27 of the 8.
  const std::vector<Case> cases = {
      {0, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}},
      {1, {0, 0, 0}, {10, 0, 0}, {full, 0, 0}},
      {1, {0, 0, 0}, {0, 0, -10}, {0, 0, -full}},
      {1, {6, 0, 0}, {6, 0, 8}, {6, 0, sideways}},
      {1, {0, 0, 0}, {0.1f, 0, 0}, {small, 0, 0}},
      {1, {0, 0, 0}, {0.02f, 0, 0}, {0.02f, 0, 0}},  // within the limit: reached at once
      {1, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}},           // no change asked: nothing to divide
  };
  for (const Case& c : cases) {
    cohort("TInertion", c.cohort);
    // The call leaves its result in the body, so each case sets its own starting velocity.
    body.velocity = c.from;
    BoatControllerSystem::SetDesiredVelocity(boat, c.to, maxSpeed, dt);
    EXPECT_NEAR(body.velocity.x, c.after.x, 1e-5f) << "cohort " << c.cohort << " to x " << c.to.x;
    EXPECT_NEAR(body.velocity.z, c.after.z, 1e-5f) << "cohort " << c.cohort << " to z " << c.to.z;
  }
}

TEST(CohortsWithoutSystem, EveryRulePlaysAsDesigned) {
  MemoryStore store;
  setStore(&store);
  // The stored cohorts would change each rule if they were asked: no special fish, limited inertia
  // and, with balance cohort 2, doubled rewards.
  for (const char* test : {"TNoSpecFish", "TInertion"}) store.setInt("ABTest_" + std::string(test) + "_CurrentCohort", 1);
  store.setInt("ABTest_TBalance_CurrentCohort", 2);
  // A system left over from another test would answer with these cohorts, so its absence is
  // checked first.
  ASSERT_EQ(ABTestingSystem::Instance, nullptr);
  const BalanceEffects e = balanceEffects();
  EXPECT_FLOAT_EQ(e.money, 10.0f);
  EXPECT_FLOAT_EQ(e.exp, 10.0f);
  EXPECT_EQ(Balance::GetPrice(buy_types::StatType::cargo, 45).GetCurrencies().size(), 3u);
  Collider body;
  BoatComponent boat;
  boat.rb = &body;
  BoatControllerSystem::SetDesiredVelocity(boat, {10, 0, 0}, 10.0f, 1.0f / 60.0f);
  // From rest to 10 in a single tick; the inertia cohort would allow about 0.37.
  EXPECT_FLOAT_EQ(body.velocity.x, 10.0f);
  setStore(nullptr);
}

// The real scene with the cohorts stored before the start, as a second run of an installation sees
// them.
struct CohortScene : MainScene {
  // Left empty so that the scene doesn't start by itself: the cohorts have to be in the store
  // first, and begin starts the game after writing them.
  void SetUp() override {}
  void begin(int bots, int mines) {
    // Marks the cohorts as already drawn, so that the start keeps the stored ones instead of
    // drawing new ones.
    store.setInt("isTestInitialized", 1);
    store.setInt("ABTest_TNoBots_CurrentCohort", bots);
    store.setInt("ABTest_TNoMines_CurrentCohort", mines);
    start();
    frames(3);
  }
  // Also false when a parent is switched off or when the object doesn't exist. The tests therefore
  // check that the object is there before they expect false.
  bool active(std::string_view path) {
    SceneObject* o = runtime->graph().find(path);
    return o != nullptr && o->activeInHierarchy();
  }
};

TEST_F(CohortScene, TheNoBotsAndNoMinesCohortsSwitchOffTheBotShopAndTheMines) {
  struct Case {
    int bots;
    int mines;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
    // The store outlives each run, so it is emptied; otherwise progress from the previous pair
    // would be loaded.
    store.deleteAll();
    begin(c.bots, c.mines);
    ASSERT_NE(runtime->graph().find("Bots"), nullptr);
    EXPECT_EQ(active("Bots"), c.bots == 0) << "bots cohort " << c.bots;
    for (const char* mine : {"Mines/MineGold2", "Mines/MineBronzeMetall", "Mines/MineGoldMetall"}) {
      ASSERT_NE(runtime->graph().find(mine), nullptr) << mine;
      EXPECT_EQ(active(mine), c.mines == 0) << mine << ", mines cohort " << c.mines;
    }
    EXPECT_TRUE(active("Mines/Shelf exchanger")) << "the exchangers stay in every cohort";
    // The next pair needs a new start, because the cohorts are set before the scene loads.
    stop();
  }
}

TEST_F(CohortScene, StartingOverKeepsTheInstallationsCohortsAndItsOnboardingSteps) {
  store.setInt("ABTest_TBalance_CurrentCohort", 2);
  begin(0, 1);
  ASSERT_EQ(store.getInt("onboarding.ApplicationStart"), 1);
  // A piece of progress that the reset must remove. Without it, a reset that didn't happen would
  // pass the checks below.
  store.setInt("shopTutorial", 1);
  global<ecs::GlobalSignal>("clearDataEvent").publish();
  frames(60);  // the fade in, the reset, the fade out
  ASSERT_FALSE(store.hasKey("shopTutorial")) << "the game did start over";
  EXPECT_EQ(store.getInt("isTestInitialized"), 1);
  EXPECT_EQ(store.getInt("ABTest_TBalance_CurrentCohort"), 2);
  EXPECT_EQ(store.getInt("ABTest_TNoMines_CurrentCohort"), 1);
  // Asks the running system, not the store, so it also shows that the cohort still takes effect
  // after the reset.
  EXPECT_FLOAT_EQ(ABTestingSystem::GetBalanceResourcesKoef(), 2.0f);
  EXPECT_EQ(store.getInt("onboarding.ApplicationStart"), 1);
}

}  // namespace
}  // namespace dh::game
