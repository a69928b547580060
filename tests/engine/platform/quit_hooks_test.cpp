#include "engine/platform/quit_hooks.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/frame_pacer.hpp"

namespace dh::platform {
namespace {

TEST(QuitHooks, RunInOrderOnceAndAFaultyHookDoesNotStopTheOthers) {
  QuitHooks hooks;
  std::vector<std::string> ran;
  hooks.add("bank", [&] { ran.push_back("bank"); });
  hooks.add("bots", [&] { throw std::runtime_error("disk full"); });
  hooks.add("store", [&] { ran.push_back("store"); });

  log::Capture capture;
  hooks.run();
  EXPECT_EQ(ran, (std::vector<std::string>{"bank", "store"}));
  EXPECT_TRUE(capture.contains(log::Level::error, "bots"));

  hooks.run();  // a second quit path (signal after window close) saves nothing twice
  EXPECT_EQ(ran.size(), 2u);

  hooks.add("late", [&] { ran.push_back("late"); });
  hooks.run();
  EXPECT_EQ(ran.back(), "late");
}

TEST(FramePacer, AStallIsClampedSoTheGameDoesNotJump) {
  FramePacer pacer(60, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(pacer.endFrame(), FramePacer::maxFrameSeconds);
  EXPECT_GE(pacer.lastRealSeconds(), 0.15);
}

TEST(FramePacer, WithoutVsyncItSleepsToTheDisplayRate) {
  // On the real clock: the deadlines are whole periods from the start, so six frames at 50 Hz
  // never end before 120 ms, however late each sleep wakes (one frame may be shorter to hold the
  // rate after a late wake, so single frames are not compared).
  FramePacer pacer(50, true);
  double total = 0.0;
  for (int i = 0; i < 6; ++i) {
    (void)pacer.endFrame();
    total += pacer.lastRealSeconds();
  }
  EXPECT_GE(total, 0.12 - 1e-6);
}

}  // namespace
}  // namespace dh::platform
