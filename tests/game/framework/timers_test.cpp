// Timers: the countdown in game and real time, the operations, finishing one frame late, the
// component's launch flag, the saved forms, and a saved timer surviving a restart.
#include "game/framework/timers.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/key_value_store.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "game/framework/framework_fixture.hpp"

namespace dh::game {
namespace {

using test::FrameworkScene;

// Exercises the countdown at three levels: countDown on plain Timer values, the operations and
// text forms of the timer variables, and a full scene whose frames run the timers. The helper
// below builds an active timer and leaves the fields it doesn't set at their defaults, so the
// early tests start from a known state. The scene test loads the same JSON twice with one shared
// store, which must be set before the first load and cleared after the second. Its expected values
// follow from frames of 1/60 real second, scaled by the time scale and by each timer's multiplier.
Timer running(float left, float total, float multiplier = 1.0f, bool unscaled = false) {
  Timer t;
  t.timeLeft = left;
  t.timeTotal = total;
  t.decreaseMultiplier = multiplier;
  t.active = true;
  t.isUnscaledTime = unscaled;
  return t;
}

// Real time divides the frame's game time by the time scale before the multiplier applies: with
// multiplier 3, scale 2 and dt 1 the step is 1 / 2 x 3 = 1.5, so 10 becomes 8.5. The row with
// scale 0 and real time must stay at 10; a plain 0 / 0 would turn timeLeft into NaN and fail the
// comparison.
TEST(TimerCountdown, TheStepFollowsTheMultiplierAndRealTimeUndoesTheTimeScale) {
  struct Case {
    float multiplier;
    bool unscaled;
    float timeScale;
    float dt;  // the frame's game time (already scaled)
    float expectedLeft;
  };
  const Case cases[] = {
      {1.0f, false, 1.0f, 0.5f, 9.5f},  {2.0f, false, 1.0f, 0.5f, 9.0f}, {1.0f, false, 0.5f, 0.25f, 9.75f},
      {1.0f, true, 0.5f, 0.25f, 9.5f},  {3.0f, true, 2.0f, 1.0f, 8.5f},  {1.0f, true, 0.0f, 0.0f, 10.0f},
      {1.0f, false, 0.0f, 0.0f, 10.0f},
  };
  for (const Case& c : cases) {
    // A new timer for each row, so that no row inherits the time left by the one before.
    Timer t = running(10.0f, 10.0f, c.multiplier, c.unscaled);
    countDown(t, c.dt, c.timeScale);
    EXPECT_FLOAT_EQ(t.timeLeft, c.expectedLeft)
        << "multiplier " << c.multiplier << (c.unscaled ? " real" : " game") << " scale " << c.timeScale;
    EXPECT_FALSE(t.finished);
  }
}

// The check for a run-out timer looks at the time left on entry: the first call finds 0.5 and
// takes it to 0, the second finds 0 and sets finished.
TEST(TimerCountdown, ATimerFinishesOneUpdateAfterItRunsOutAndAnIdleOneNeither) {
  Timer t = running(0.5f, 10.0f);
  countDown(t, 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(t.timeLeft, 0.0f);
  EXPECT_FALSE(t.finished) << "runs out now, finishes on the next update";
  countDown(t, 0.5f, 1.0f);
  EXPECT_TRUE(t.finished);
  EXPECT_FLOAT_EQ(t.timeLeft, 0.0f) << "a run-out timer counts no further";

  // No time left, yet not finished: running out counts only while the timer is active.
  Timer idle = running(0.0f, 10.0f);
  idle.active = false;
  countDown(idle, 1.0f, 1.0f);
  EXPECT_FALSE(idle.finished);
  Timer paused = running(5.0f, 10.0f);
  paused.active = false;
  countDown(paused, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(paused.timeLeft, 5.0f);
}

TEST(TimerVariables, TheOperationsActOnTheTimerInPlace) {
  // The steps build on each other: 8 + 5 is capped at the total of 10, then 10 - 20 gives -10, and
  // the later Add() starts from there.
  TimerVariable v("pause", "", running(8.0f, 10.0f));
  v.Add(5.0f);
  EXPECT_FLOAT_EQ(v.value().timeLeft, 10.0f) << "never above the total";
  v.Subtract(20.0f);
  EXPECT_FLOAT_EQ(v.value().timeLeft, -10.0f) << "no lower bound";
  v.timer().finished = true;
  v.timer().addValue = 3.0f;
  // Without an argument Add takes the timer's own addValue: -10 + 3 = -7.
  v.Add();
  EXPECT_FALSE(v.value().finished) << "adding revives a finished timer";
  EXPECT_FLOAT_EQ(v.value().timeLeft, -7.0f);
  v.LaunchTimer();
  EXPECT_FLOAT_EQ(v.value().timeLeft, 10.0f);
  EXPECT_TRUE(v.value().active);
  // Paused before the stop, so that the countdown below meets a timer at 0 that isn't active.
  v.Pause();
  v.StopTimer();
  EXPECT_FLOAT_EQ(v.value().timeLeft, 0.0f);
  countDown(v.timer(), 0.1f, 1.0f);
  EXPECT_FALSE(v.value().finished) << "a paused timer at 0 does not finish";
  v.Continue();
  countDown(v.timer(), 0.1f, 1.0f);
  EXPECT_TRUE(v.value().finished) << "continued, it finishes on the next update";
  const TimerVariable whole("ad", "", 5, 60, 1.5f, true, true);
  EXPECT_EQ(whole.value(), (Timer{5.0f, 60.0f, 0.0f, 1.5f, true, true, false, false, ""}));
}

TEST(TimerVariables, TheSavedFormsKeepTheirKeysInOrderAndReadBack) {
  TimerVariable v("pause", "");
  // The values have short exact decimal forms, so the text can be compared as a whole and the
  // timer read back compares equal.
  Timer t = running(7.5f, 30.0f, 2.0f, true);
  t.addValue = 4.0f;
  t.UseDDE = true;
  t.DDEClassName = "Ads";
  EXPECT_EQ(v.toText(t),
            R"({"value":{"timeLeft":7.5,"timeTotal":30,"addValue":4,"decreaseMultiplier":2,"active":true,)"
            R"("isUnscaledTime":true,"finished":false,"UseDDE":true,"DDEClassName":"Ads"}})");
  EXPECT_EQ(v.fromText(v.toText(t)), t);
  // The readable form differs from the saved one: the total comes before the time left, and
  // booleans are capitalised.
  EXPECT_EQ(t.ToString(),
            "TimeTotal:30 TimeLeft:7.5 AddValue:4 DecMul:2 Active:True IsUnscaledTime:True Finished:False "
            "UseDDE:True DDEClassName:Ads");

  TimerComponentVariable c("record", "");
  // The component has launchTimer, which the variable's form lacks, and its key is spelled
  // "useDDE" where the variable writes "UseDDE".
  TimerComponent r{1.0f, 2.0f, 0.5f, 1.0f, true, false, true, true, false, "X"};
  const std::string text = c.toText(r);
  EXPECT_LT(text.find("\"finished\""), text.find("\"launchTimer\""));
  EXPECT_LT(text.find("\"launchTimer\""), text.find("\"useDDE\""));
  EXPECT_EQ(c.fromText(text), r);
}

// adPause is saved and isn't marked active, so it stands still until the test launches it; boost
// is unsaved and runs from the start in real time.
constexpr const char* kTimerScene = R"({
  "scene": "timers",
  "globals": [
    {"name": "adPause", "id": "2a000000000000000000000000000001", "type": "timer", "saved": true,
     "value": {"timeLeft": 0, "timeTotal": 4, "decreaseMultiplier": 2}},
    {"name": "boost", "id": "2a000000000000000000000000000002", "type": "timer",
     "value": {"timeLeft": 3, "timeTotal": 3, "decreaseMultiplier": 1, "active": true, "isUnscaledTime": true}}
  ],
  "systems": ["TimerSystem"],
  "objects": [
    {"name": "Timers", "components": [{"type": "TimerSystemTimers", "timers": ["adPause", "boost"]}]},
    {"name": "Cooldown", "components": [{"type": "TimerProvider", "timeTotal": 1, "decreaseMultiplier": 1,
                                         "launchTimer": true}]}
  ]
})";

TEST(TimerSystemFrames, VariablesAndComponentsCountDownOnTheFrameClock) {
  MemoryStore store;
  // Set before the scene loads, so that both runs below work with the same store.
  setStore(&store);
  {
    FrameworkScene s;
    s.load(kTimerScene);
    auto& pause = s.global<TimerVariable>("adPause");
    auto& boost = s.global<TimerVariable>("boost");
    // boost already counts in this frame, which is where its 61 frames further down come from.
    s.frame();
    // The component launches at the end of its first update: full, active, not finished.
    const TimerComponent& cooldown = s.world().get<TimerComponent>(s.object("Cooldown").entity());
    EXPECT_TRUE(cooldown.active);
    EXPECT_FLOAT_EQ(cooldown.timeLeft, 1.0f);
    // Launched after the first frame, so its countdown starts from the full 4.
    pause.LaunchTimer();
    time().timeScale = 0.5f;
    s.frames(60);  // one real second, half a game second
    time().timeScale = 1.0f;
    // 2 x half a game second from 4.
    EXPECT_NEAR(pause.value().timeLeft, 3.0f, 1e-3f);
    // Real time: the first frame and one real second.
    EXPECT_NEAR(boost.value().timeLeft, 3.0f - 61.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(cooldown.timeLeft, 0.5f, 1e-3f);
    // 30 frames at scale 1 take the remaining 0.5 s off the cooldown; the two frames after them
    // cover a rounding remainder and the one-update delay before finished.
    s.frames(30);  // the cooldown reaches 0 (it may sit a rounding above it for one more frame)
    s.frames(2);
    EXPECT_TRUE(s.world().get<TimerComponent>(s.object("Cooldown").entity()).finished);
    EXPECT_FALSE(pause.value().finished);
  }
  // The saved timer is in the store with the time it had left, and a new run reads it back.
  {
    FrameworkScene s;
    s.load(kTimerScene);
    const Timer& t = s.global<TimerVariable>("adPause").value();
    EXPECT_TRUE(t.active);
    // 3 was left after the slowed second, and 30 + 2 frames at multiplier 2 took 64/60 more, so
    // about 1.933 is read back.
    EXPECT_NEAR(t.timeLeft, 3.0f - 2.0f * 32.0f / 60.0f, 1e-3f);
    const float before = t.timeLeft;
    s.frames(30);
    EXPECT_NEAR(s.global<TimerVariable>("adPause").value().timeLeft, before - 1.0f, 1e-3f) << "and runs on";
    EXPECT_FALSE(s.global<TimerVariable>("boost").value().finished) << "an unsaved timer starts afresh";
    // 3 less 30 frames of real time. Had the first run's value been kept, far less than 2.5 would
    // remain.
    EXPECT_NEAR(s.global<TimerVariable>("boost").value().timeLeft, 2.5f, 1e-3f);
  }
  // The store is a local of this test, so its address must be withdrawn before it goes out of
  // scope.
  setStore(nullptr);
}

}  // namespace
}  // namespace dh::game
