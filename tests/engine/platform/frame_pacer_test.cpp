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

}  // namespace
}  // namespace dh::platform
