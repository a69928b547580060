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
  FramePacer pacer(50, true);
  (void)pacer.endFrame();
  const double frame = pacer.endFrame();
  EXPECT_GE(frame, 0.019);  // a 50 Hz display: a frame never ends before its 20 ms
  EXPECT_LE(frame, FramePacer::maxFrameSeconds);
}

}  // namespace
}  // namespace dh::platform
