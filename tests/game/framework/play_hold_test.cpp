// The held play keeps the time scale it found and gives it back; a run without a player holds nothing.
#include "game/framework/play_hold.hpp"

#include <gtest/gtest.h>

#include "engine/core/time.hpp"

namespace dh::game {
namespace {

struct PlayHoldTest : ::testing::Test {
  void SetUp() override {
    time().reset();
    PlayHold::enabled = true;
  }
  void TearDown() override {
    PlayHold::release();
    PlayHold::enabled = false;
    time().reset();
  }
};

TEST_F(PlayHoldTest, HoldingStopsTheClockAndReleasingGivesTheKeptScaleBack) {
  struct Case {
    float before;
    float after;
  };
  // A kept 0 (a pause never given back) would stand the game for good: it comes back at 1.
  for (const Case c : {Case{1.0f, 1.0f}, Case{0.25f, 0.25f}, Case{0.0f, 1.0f}}) {
    time().timeScale = c.before;
    PlayHold::hold();
    EXPECT_TRUE(PlayHold::held()) << c.before;
    EXPECT_EQ(time().timeScale, 0.0f) << c.before;
    time().advance(1.0);
    EXPECT_EQ(time().deltaTime, 0.0f) << c.before;
    PlayHold::hold();  // a second hold keeps the first one's scale
    PlayHold::release();
    EXPECT_FALSE(PlayHold::held()) << c.before;
    EXPECT_EQ(time().timeScale, c.after) << c.before;
  }
}

TEST_F(PlayHoldTest, ARunWithoutAPlayerNeverHolds) {
  PlayHold::enabled = false;
  time().timeScale = 0.25f;
  PlayHold::hold();
  EXPECT_FALSE(PlayHold::held());
  EXPECT_EQ(time().timeScale, 0.25f);
  PlayHold::release();  // nothing held: nothing given back
  EXPECT_EQ(time().timeScale, 0.25f);
}

}  // namespace
}  // namespace dh::game
