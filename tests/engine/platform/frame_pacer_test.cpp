// The pacer on a clock of the test's own: whether it waits, and how long, without waiting.
#include "engine/platform/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace dh::platform {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

struct FakeTime {
  Clock::time_point now{};
  int sleeps = 0;
  Clock::duration oversleep{0};
  FramePacer::Timing timing() {
    return {[this] { return now; },
            [this](Clock::time_point t) {
              ++sleeps;
              if (t > now) now = t + oversleep;
            }};
  }
};

constexpr auto period60 =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));

TEST(FramePacerTiming, AVsyncThatDoesNotWaitIsFoundOutAndTheLoopSleepsToTheRate) {
  FakeTime t;
  FramePacer pacer(60, false, t.timing());
  // A virtual display: present returns at once, each frame costs 1 ms of work.
  int frame = 0;
  for (; frame < 100 && !pacer.sleeping(); ++frame) {
    t.now += 1ms;
    (void)pacer.endFrame();
  }
  EXPECT_EQ(frame, FramePacer::fastFramesToDistrust);
  EXPECT_EQ(t.sleeps, 1) << "the frame that finds it out already waits";
  const Clock::time_point start = t.now;
  for (int i = 0; i < 60; ++i) {
    t.now += 1ms;
    (void)pacer.endFrame();
  }
  EXPECT_EQ(t.sleeps, 61);
  const double seconds = std::chrono::duration<double>(t.now - start).count();
  EXPECT_NEAR(seconds, 1.0, 0.002) << "60 frames take a second at 60 Hz";
}

TEST(FramePacerTiming, AVsyncThatWaitsIsTrustedEvenAfterAFewFastFrames) {
  FakeTime t;
  FramePacer pacer(60, false, t.timing());
  for (int i = 0; i < 200; ++i) {
    // Every tenth frame comes back early (a dropped frame caught up), the rest wait a period.
    t.now += i % 10 == 0 ? 1ms : period60;
    (void)pacer.endFrame();
  }
  EXPECT_FALSE(pacer.sleeping());
  EXPECT_EQ(t.sleeps, 0);
}

TEST(FramePacerTiming, SleepingKeepsTheRateWhenEachSleepEndsLate) {
  FakeTime t;
  t.oversleep = 300us;  // the scheduler wakes us a little late every time
  FramePacer pacer(60, true, t.timing());
  const Clock::time_point start = t.now;
  for (int i = 0; i < 120; ++i) {
    t.now += 5ms;
    const double dt = pacer.endFrame();
    EXPECT_LE(dt, FramePacer::maxFrameSeconds);
  }
  const double seconds = std::chrono::duration<double>(t.now - start).count();
  EXPECT_NEAR(seconds, 2.0, 0.001) << "lateness must not add up frame after frame";
}

TEST(FramePacerTiming, AFrameThatRanLongIsNotFollowedByARush) {
  FakeTime t;
  FramePacer pacer(60, true, t.timing());
  (void)pacer.endFrame();
  t.now += 200ms;  // a stall
  EXPECT_EQ(pacer.endFrame(), FramePacer::maxFrameSeconds);
  const int sleepsBefore = t.sleeps;
  t.now += 1ms;
  (void)pacer.endFrame();
  EXPECT_EQ(t.sleeps, sleepsBefore + 1) << "the next frame waits its period again";
  EXPECT_NEAR(pacer.lastRealSeconds(), 1.0 / 60, 1e-4);
}

// Frames drawn in one second of the fake clock: each frame costs `work`, then presenting waits for
// the next vertical blank when vsync works (`vsyncWaits`), else returns at once.
int framesInASecond(int displayHz, bool vsyncWaits, bool sleepAsked, int target) {
  FakeTime t;
  FramePacer pacer(displayHz, sleepAsked, t.timing());
  pacer.setTargetRate(target);
  const auto vblank = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / displayHz));
  const auto present = [&] {
    t.now += 2ms;  // the frame's work
    if (vsyncWaits) t.now = Clock::time_point{} + ((t.now - Clock::time_point{}) / vblank + 1) * vblank;
  };
  // Settle first (vsync distrusted after 30 fast frames, the first paced frame), then count.
  for (int i = 0; i < 120; ++i) {
    present();
    (void)pacer.endFrame();
  }
  const Clock::time_point start = t.now;
  int frames = 0;
  while (t.now - start < 1s) {
    present();
    (void)pacer.endFrame();
    ++frames;
  }
  return frames;
}

TEST(FramePacerTiming, TheFrameRateIsTheDisplaysCappedAtTheTarget) {
  struct Case {
    const char* what;
    int displayHz;
    bool vsyncWaits;
    bool sleepAsked;
    int target;
    int frames;  // in one second, give or take one
  };
  const Case cases[] = {
      {"144 Hz with vsync, capped at 60", 144, true, false, 60, 60},
      {"144 Hz with vsync, no cap: the display's rate", 144, true, false, 0, 144},
      {"120 Hz with vsync, capped at 60", 120, true, false, 60, 60},
      {"60 Hz with vsync: vsync alone", 60, true, false, 60, 60},
      {"a 30 Hz display is slower than the cap: vsync sets the rate", 30, true, false, 60, 30},
      {"144 Hz where vsync does not wait: sleeps to the cap", 144, false, false, 60, 60},
      {"no vsync asked for, 144 Hz: sleeps to the cap", 144, false, true, 60, 60},
      {"no vsync asked for, 50 Hz: the display's rate", 50, false, true, 60, 50},
      {"a cap above the display's rate changes nothing", 60, true, false, 240, 60},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(framesInASecond(c.displayHz, c.vsyncWaits, c.sleepAsked, c.target), c.frames, 1) << c.what;
}

TEST(FramePacerTiming, ACapSetWhileRunningTakesHoldAndLiftsAgain) {
  FakeTime t;
  FramePacer pacer(144, false, t.timing());
  const auto vblank = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 144));
  const auto frame = [&] {
    t.now += 1ms;
    t.now = Clock::time_point{} + ((t.now - Clock::time_point{}) / vblank + 1) * vblank;
    (void)pacer.endFrame();
  };
  for (int i = 0; i < 50; ++i) frame();
  EXPECT_EQ(t.sleeps, 0) << "vsync at 144 Hz paces the loop by itself";
  pacer.setTargetRate(60);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_GE(t.sleeps, 9);
  EXPECT_NEAR(pacer.lastRealSeconds(), 1.0 / 60, 1.0 / 144) << "a frame lasts a 60th, to the next blank";
  pacer.setTargetRate(0);
  const int sleeps = t.sleeps;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(t.sleeps, sleeps);
  EXPECT_FALSE(pacer.sleeping()) << "capping never made vsync look broken";
}

}  // namespace
}  // namespace dh::platform
