/*
 * Runs the A/B tests against a fake remote configuration and an in-memory store. A typical test
 * fills remote.values, calls start() and advances the world in frames of a tenth of a second until
 * the first pass turns the remote states into cohorts. The cohorts are then read back in two ways:
 * straight from the store, and through the static questions of the system, which answer from the
 * same stored numbers. The store and the current service are process-wide pointers, so they are
 * set before each test's world starts and cleared after it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/random.hpp"
#include "game/analytics/ab_tests.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/game_analytics_service.hpp"
#include "game/analytics/play_time_system.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace dh::game {
namespace {

struct RemoteValues : GameAnalyticsService {
  void addCustomEvent(std::string_view, std::optional<float>) override {}
  void setEnabledEventSubmission(bool) override {}
  [[nodiscard]] bool isRemoteConfigsReady() const override {
    ++readinessAsked;
    return ready;
  }
  // An absent key gives back the caller's default. That is how a test left out of values comes to
  // have the state "0".
  [[nodiscard]] std::string getRemoteConfigsValueAsString(std::string_view key, std::string_view d) const override {
    const auto at = values.find(std::string(key));
    return at == values.end() ? std::string(d) : at->second;
  }
  bool ready = true;
  mutable int readinessAsked = 0;
  std::map<std::string, std::string> values;
};

struct Recorder : AnalyticsProvider {
  void SendEvent(const AnalyticsEventComponent& event) override { texts.push_back(toText(event)); }
  std::vector<std::string> texts;
};

class ABTestsTest : public ::testing::Test {
 protected:
  // Both pointers must be in place before start(), because the systems reach the store and the
  // service through them and not through arguments.
  void SetUp() override {
    setStore(&store);
    GameAnalyticsService::setCurrent(&remote);
  }
  void TearDown() override {
    GameAnalyticsService::setCurrent(nullptr);
    setStore(nullptr);
  }
  // A world with the play-time counter, the tests and the routing.
  void start() {
    world.globals().create<ecs::GlobalVariable<int>>("playTime", "8f14501da99f433984b9addf39c141df", 0, true);
    world.addSystem<PlayTimeSystem>();
    system = &world.addSystem<ABTestingSystem>();
    world.addLateSystem<RedesignedAnalyticsSystem>().registerProvider(kMainProviderKey, events);
    world.start();
  }
  void seconds(float s) {
    // The product is cut to whole frames: 2.05 gives 20 updates and 0.2 gives 2. A fraction of a
    // frame is dropped, not carried into the next call.
    for (int i = 0; i < static_cast<int>(s * 10.0f); ++i) world.update(0.1f);
  }
  [[nodiscard]] int cohort(std::string_view test) { return store.getInt("ABTest_" + std::string(test) + "_CurrentCohort"); }

  MemoryStore store;
  RemoteValues remote;
  Recorder events;
  ecs::World world;
  ABTestingSystem* system = nullptr;
};

TEST_F(ABTestsTest, RemoteStatesSetTheCohorts) {
  // A negative state fixes the cohort at its size less one: "-3" gives cohort 2 and "-2" gives
  // cohort 1. The state "1" draws one at random instead. The blanks around the last "-2" must not
  // stop it from being read.
  remote.values = {{"TInterMany", "1"}, {"TBalance", "-3"}, {"TInter", "-2"}, {"TRewValue", " -2 "}};
  store.setInt("ABTest_TNoBots_CurrentCohort", 1);  // "0" (absent: the default) keeps it
  // A fixed seed makes the draw repeatable. The checks below still accept each of the four
  // cohorts, so they do not depend on the generator's sequence.
  Random::shared().reseed(7);
  start();
  log::Capture capture;
  seconds(2.05f);
  ASSERT_TRUE(store.getInt("isTestInitialized") != 0);
  const int drawn = cohort("TInterMany");
  EXPECT_GE(drawn, 0);
  EXPECT_LT(drawn, 4);
  EXPECT_EQ(ABTestingSystem::GetInterManyProfileNumber(), drawn);
  EXPECT_EQ(cohort("TBalance"), 2);
  EXPECT_FLOAT_EQ(ABTestingSystem::GetBalanceResourcesKoef(), 2.0f);
  EXPECT_FLOAT_EQ(ABTestingSystem::GetBalanceExpKoef(), 2.0f);
  EXPECT_TRUE(ABTestingSystem::IsShowInter());
  EXPECT_FLOAT_EQ(ABTestingSystem::GetRewardValueKoef(), 2.0f);
  EXPECT_TRUE(ABTestingSystem::TestNoBots()) << "a stored cohort stays under the state 0";
  EXPECT_FALSE(ABTestingSystem::TestNoMines());
  EXPECT_TRUE(capture.contains(log::Level::debug, "ABInit: Test =TNoBots Cohort = 1DISABLED"));
  EXPECT_TRUE(capture.contains(log::Level::debug, "ABInit: Test =TBalance Cohort = 2 CONSTANT"));
  EXPECT_TRUE(capture.contains(log::Level::debug, "ABInit: Test =TBalance Cohort = 2 State = -3"));
  // One more frame runs before the texts are searched, so that the events made by the pass have
  // gone through the late routing system.
  world.update(0.1f);
  const auto has = [&](const std::string& text) {
    return std::find(events.texts.begin(), events.texts.end(), text) != events.texts.end();
  };
  // A drawn cohort and a fixed one are reported under different event names. TNoBots, which kept
  // its stored cohort, must not appear as a drawn one.
  EXPECT_TRUE(has("ABTestInitialization TInterMany=" + std::to_string(drawn) + "\n"));
  EXPECT_TRUE(has("ABTestInitializationConstantCohort TBalance=2\n"));
  EXPECT_FALSE(has("ABTestInitialization TNoBots=1\n"));
}

TEST_F(ABTestsTest, TheFirstPassComesTwoSecondsAfterTheStartAndOnlyOnce) {
  remote.values = {{"TInter", "-2"}};
  start();
  // 19 frames end just short of two seconds. The two frames after the check bring the total to 21,
  // which is past it.
  seconds(1.9f);
  EXPECT_EQ(store.getInt("isTestInitialized"), 0);
  seconds(0.2f);
  EXPECT_EQ(cohort("TInter"), 1);
  // Configured once per installation: a later value changes nothing.
  remote.values = {{"TInter", "-1"}};
  // The state "-1" would give cohort 0, so a second pass would show here as a change from 1.
  seconds(10.0f);
  EXPECT_EQ(cohort("TInter"), 1);
}

TEST_F(ABTestsTest, AfterTheWindowWithoutConfigurationNoCohortIsEverDrawn) {
  remote.ready = false;
  remote.values = {{"TInter", "-2"}};
  start();
  // The service becomes ready only after 31 seconds, and the 20 seconds that follow must not start
  // a late pass.
  seconds(31.0f);
  remote.ready = true;
  seconds(20.0f);
  EXPECT_EQ(store.getInt("isTestInitialized"), 0);
  // Asking for the key matters, since getInt would also give 0 for a stored cohort 0.
  EXPECT_FALSE(store.hasKey("ABTest_TInter_CurrentCohort"));
  EXPECT_FALSE(ABTestingSystem::IsShowInter());
}

TEST_F(ABTestsTest, AValueThatIsNotAWholeNumberStopsThePassAndItIsTriedAgain) {
  // The tests are handled in a fixed order, TInter before TBalance before TInertion, so the bad
  // value in the middle divides those already set from those not reached.
  remote.values = {{"TInter", "-2"}, {"TBalance", "1.5"}, {"TInertion", "-2"}};
  start();
  log::Capture capture;
  seconds(2.05f);
  EXPECT_EQ(store.getInt("isTestInitialized"), 0);
  EXPECT_EQ(cohort("TInter"), 1) << "the tests before the bad one are set";
  EXPECT_FALSE(store.hasKey("ABTest_TInertion_CurrentCohort")) << "the pass stopped at the bad one";
  EXPECT_TRUE(capture.contains(log::Level::error, "TBalance"));
  // The state "-9" gives cohort 8. Two more seconds are enough for the repeated pass, which now
  // also gets to TInertion.
  remote.values["TBalance"] = "-9";
  seconds(2.0f);
  EXPECT_NE(store.getInt("isTestInitialized"), 0);
  EXPECT_EQ(cohort("TBalance"), 8);
  EXPECT_TRUE(ABTestingSystem::TestInertion());
}

TEST_F(ABTestsTest, RemoteTextsThatAreNotWholeNumbers) {
  for (const char* bad : {"", "abc", "1.0", "0x1", "2147483648", "1 2", "--1"}) {
    ABTest t{"TInter", 0, 2};
    // The comma expression replaces the remote value first and then asks for the check.
    // "2147483648" is one more than a 32-bit signed integer holds, so overflow counts as
    // unreadable, just like trailing text.
    EXPECT_FALSE((remote.values = {{"TInter", bad}}, t.CheckConfig(world))) << "'" << bad << "'";
  }
  ABTest t{"TInter", 0, 2};
  remote.values = {{"TInter", "+1"}};
  EXPECT_TRUE(t.CheckConfig(world));
  EXPECT_EQ(t.State, 1);
}

TEST_F(ABTestsTest, AStoredCohortOutOfRangeIsRefusedOnce) {
  struct Case {
    StoreValue held;
    bool refused;
  };
  // With two cohorts the valid numbers are 0 and 1, so 2 and -1 lie just outside. The text "1" and
  // the float 1.0 are refused for their type, although their value would fit.
  const std::vector<Case> cases = {{std::int32_t{1}, false}, {std::int32_t{2}, true}, {std::int32_t{-1}, true},
                                   {std::string("1"), true}, {1.0f, true}};
  for (const Case& c : cases) {
    // This also removes the ".bad" key of the case before, which would otherwise satisfy the check
    // below.
    store.deleteAll();
    store.setValue("ABTest_TInter_CurrentCohort", c.held);
    const ABTest t{"TInter", 0, 2};
    log::Capture capture;
    const int read = t.CurrentCohort();
    // A refused value reads as cohort 0, and its presence under the ".bad" key shows that it was
    // set aside.
    EXPECT_EQ(read, c.refused ? 0 : 1);
    EXPECT_EQ(store.hasKey("ABTest_TInter_CurrentCohort.bad"), c.refused);
    EXPECT_EQ(capture.count(log::Level::error), c.refused ? 1u : 0u);
    (void)t.CurrentCohort();
    EXPECT_EQ(capture.count(log::Level::error), c.refused ? 1u : 0u) << "said once";
  }
}

TEST_F(ABTestsTest, ABalanceCohortOfEveryRow) {
  start();
  // Each row is a cohort, with the resources factor first and the experience factor second. Cohort
  // 3, for example, halves resources and leaves experience at 1.
  const float table[9][2] = {{1, 1}, {0.5f, 0.5f}, {2, 2}, {0.5f, 1}, {0.5f, 2}, {1, 0.5f}, {1, 2}, {2, 0.5f}, {2, 1}};
  for (int c = 0; c < 9; ++c) {
    // Writing to the store after start() is enough, because the getters look the cohort up at each
    // call. No frame runs here, so no pass can overwrite it.
    store.setInt("ABTest_TBalance_CurrentCohort", c);
    EXPECT_FLOAT_EQ(ABTestingSystem::GetBalanceResourcesKoef(), table[c][0]) << c;
    EXPECT_FLOAT_EQ(ABTestingSystem::GetBalanceExpKoef(), table[c][1]) << c;
  }
}

TEST(ABTestsWithoutSystem, EveryQuestionIsNeutral) {
  MemoryStore store;
  setStore(&store);
  // The stored cohorts would turn these answers on if a system existed, so the neutral results can
  // come only from its absence.
  for (const char* name : {"TInter", "TNoBots", "TNoMines", "TInertion", "TNoSpecFish"})
    store.setInt("ABTest_" + std::string(name) + "_CurrentCohort", 1);
  store.setInt("ABTest_TBalance_CurrentCohort", 2);
  // This also requires that worlds of earlier tests in the same process left no instance behind.
  ASSERT_EQ(ABTestingSystem::Instance, nullptr);
  EXPECT_FALSE(ABTestingSystem::IsShowInter());
  EXPECT_FALSE(ABTestingSystem::TestNoBots());
  EXPECT_FALSE(ABTestingSystem::TestNoMines());
  EXPECT_FALSE(ABTestingSystem::TestInertion());
  EXPECT_FALSE(ABTestingSystem::TestNoSpecialFish());
  EXPECT_FLOAT_EQ(ABTestingSystem::GetBalanceResourcesKoef(), 1.0f);
  EXPECT_FLOAT_EQ(ABTestingSystem::GetRewardValueKoef(), 1.0f);
  EXPECT_EQ(ABTestingSystem::GetInterManyProfileNumber(), 0);
  setStore(nullptr);
}

}  // namespace
}  // namespace dh::game
