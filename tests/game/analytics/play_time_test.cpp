/*
 * Runs a small world over an in-memory store and checks how played time is counted, saved and
 * turned into analytics events. Each GameRun wires a saved counter, the system that counts and a
 * late system that passes events to a Recorder, which keeps them as text for the tests to compare.
 * The store belongs to the fixture and outlives the runs, so a second GameRun in one test reads
 * what the first one saved. The fixture's SetUp has to put the store and the clock in place before
 * a run is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/global_variable.hpp"
#include "ecs/world.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/memory_store.hpp"
#include "game/analytics/analytics_event.hpp"
#include "game/analytics/play_time_system.hpp"
#include "game/analytics/redesigned_analytics_system.hpp"

namespace dh::game {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Recorder : AnalyticsProvider {
  void SendEvent(const AnalyticsEventComponent& event) override { texts.push_back(toText(event)); }
  std::vector<std::string> texts;
};

// One run of the game over a store that lasts across runs (an installation).
struct GameRun {
  GameRun() {
    // The id is part of the key this variable is saved under, so tests that seed a time write to
    // GV_ followed by the same id. Changing it here alone would make those runs start from 0.
    playTime = &world.globals().create<ecs::GlobalVariable<int>>("playTime", "8f14501da99f433984b9addf39c141df",
                                                                   0, true);
    counter = &world.addSystem<PlayTimeSystem>();
    world.addLateSystem<RedesignedAnalyticsSystem>().registerProvider(kMainProviderKey, events);
    world.start();
  }
  void frames(int n, float step = kFrame) {
    for (int i = 0; i < n; ++i) {
      world.update(step);
      store().endFrame();
    }
  }
  // Matches the prefix at position 0 and minds the case, which keeps the minute events (playTime)
  // apart from the milestones (PlayTime_).
  [[nodiscard]] std::vector<std::string> named(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& t : events.texts)
      if (t.rfind(prefix, 0) == 0) out.push_back(t);
    return out;
  }

  // Declared before the world, so it is destroyed after it: the analytics system is given this
  // very object as its provider.
  Recorder events;
  ecs::World world;
  ecs::GlobalVariable<int>* playTime = nullptr;
  PlayTimeSystem* counter = nullptr;
};

class PlayTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setStore(&store);
    Clock::device().setUtcNow(DateTime::fromUnixSeconds(1'700'000'000));
  }
  void TearDown() override {
    Clock::device().useSystemTime();
    setStore(nullptr);
  }
  MemoryStore store;
};

TEST_F(PlayTimeTest, CountsWholeSecondsAndDropsTheFractionAtEach) {
  GameRun run;
  // At 60 frames a second the 61st frame crosses the second (sixty float steps fall just short of
  // it), and the part above the whole second is lost: 600 frames count 9 seconds, not 10.
  run.frames(600);
  EXPECT_EQ(run.playTime->value(), 9);
  EXPECT_FLOAT_EQ(PlayTimeSystem::_playTime, 9.0f);
}

TEST_F(PlayTimeTest, ALongFrameCountsItsWholeSecondsAndDropsItsFraction) {
  GameRun slow;
  slow.frames(1, 3.5f);
  EXPECT_EQ(slow.playTime->value(), 3);
  // 0.75 s alone is short of a second. With the 0.5 s left from the 3.5 s frame it would make 1.25
  // s, and the count would be 4.
  slow.frames(1, 0.75f);
  EXPECT_EQ(slow.playTime->value(), 3) << "the half second was dropped, not carried";
}

TEST_F(PlayTimeTest, TheCounterIsSavedAndGoesOnInTheNextRun) {
  {
    GameRun run;
    run.frames(10, 1.0f);
    EXPECT_EQ(run.playTime->value(), 10);
  }
  GameRun again;
  EXPECT_FLOAT_EQ(PlayTimeSystem::_playTime, 10.0f) << "the mirror holds the saved time from the start";
  again.frames(5, 1.0f);
  // 10 saved seconds and 5 new ones; a run that began at 0 would show 5.
  EXPECT_EQ(again.playTime->value(), 15);
}

TEST_F(PlayTimeTest, EveryWholeMinuteIsReportedOnceEvenWhileTimeStandsStill) {
  GameRun run;
  run.frames(59, 1.0f);
  EXPECT_TRUE(run.named("playTime").empty());
  log::Capture capture;
  run.frames(1, 1.0f);
  EXPECT_EQ(run.named("playTime"), (std::vector<std::string>{"playTime playTime=1\n"}));
  EXPECT_TRUE(capture.contains(log::Level::debug, "<color=blue>PlayTime: 1 min.</color>"));
  // A paused game (no time passing) on the minute reports nothing more.
  run.frames(100, 0.0f);
  EXPECT_EQ(run.named("playTime").size(), 1u);
  run.frames(60, 1.0f);
  EXPECT_EQ(run.named("playTime").back(), "playTime playTime=2\n");
  EXPECT_EQ(run.named("playTime").size(), 2u);
}

TEST_F(PlayTimeTest, MilestonesAreReportedOncePerInstallation) {
  store.setString("GV_8f14501da99f433984b9addf39c141df", std::to_string(40 * 60 - 1));
  {
    GameRun run;
    run.frames(1, 1.0f);  // exactly 40 minutes: not more than 40
    EXPECT_TRUE(run.named("PlayTime_").empty());
    log::Capture capture;
    // 2399 + 1 = 2400 s was 40 minutes sharp; 60 more give 2460 s, the first whole minute above
    // the milestone.
    run.frames(60, 1.0f);  // 41 minutes
    EXPECT_EQ(run.named("PlayTime_"), (std::vector<std::string>{"PlayTime_40"}));
    EXPECT_TRUE(capture.contains(log::Level::warning, "Achivement unlocked and send: PlayTime_40"));
    run.frames(120, 1.0f);
    EXPECT_EQ(run.named("PlayTime_").size(), 1u);
    EXPECT_EQ(store.getInt(PlayTimeSystem::milestoneKey(0)), 1);
    EXPECT_FALSE(store.hasKey(PlayTimeSystem::milestoneKey(1)));
  }
  GameRun again;
  again.frames(120, 1.0f);
  EXPECT_TRUE(again.named("PlayTime_").empty()) << "the flag read back keeps it from a second report";
  EXPECT_EQ(again.counter->playTimeAchivements[0], 1);
}

TEST_F(PlayTimeTest, ALongPauseReachesEveryMilestonePassedAtOnce) {
  // A saved time far past several milestones: the next minute reports each one missing.
  store.setString("GV_8f14501da99f433984b9addf39c141df", std::to_string(200 * 60 - 1));
  GameRun run;
  run.frames(1, 1.0f);
  // 11999 + 1 = 12000 s is 200 minutes, past 40, 80 and 150; the two later flags read 0.
  EXPECT_EQ(run.named("PlayTime_"), (std::vector<std::string>{"PlayTime_40", "PlayTime_80", "PlayTime_150"}));
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(store.getInt(PlayTimeSystem::milestoneKey(i)), i < 3 ? 1 : 0) << i;
}

TEST_F(PlayTimeTest, TheFirstStartIsKeptOnce) {
  const double first = totalSeconds(Clock::device().utcNow());
  { GameRun run; }
  // An hour passes between the runs, so a start time written anew would differ from first by 3600
  // s.
  Clock::device().advance(3600.0);
  GameRun again;
  EXPECT_DOUBLE_EQ(again.counter->startTime.value(), first);
}

}  // namespace
}  // namespace dh::game
