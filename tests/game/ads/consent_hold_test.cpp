// The consent dialog of a first start holds the play: beneath it the joystick steers nothing, the
// boat catches nothing and the game's clock and play time stand; its Accept button lets play start.
#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/framework/play_hold.hpp"

namespace dh::game {
namespace {

struct HeldFirstStart : MainScene {
  void SetUp() override {
    PlayHold::enabled = true;  // as `play` runs it: a player answers
    runtime = test::startGame(store, [](Runtime& r) { return !boatEntityOf(r).isNull(); }, test::Consent::leave);
    ASSERT_FALSE(boatEntity().isNull()) << "the main scene did not come to life";
    // The hold begins where the loading ends.
    for (int i = 0; i < 600 && !PlayHold::held(); ++i) frames(1);
  }
  void TearDown() override {
    stop();
    PlayHold::enabled = false;
  }
  int playTime() { return global<ecs::GlobalVariable<int>>("playTime").value(); }
};

TEST_F(HeldFirstStart, NothingPlaysBeneathTheDialogUntilItIsAccepted) {
  ASSERT_NE(test::consentDialog(*runtime), nullptr);
  ASSERT_TRUE(test::consentDialog(*runtime)->isShown());
  ASSERT_TRUE(PlayHold::held()) << "the loading ended under the dialog and play waits";
  const glm::vec3 at = boatPos();
  const int played = playTime();
  const double clock = time().time;

  test::steerFrames(*runtime, {0.0f, 1.0f}, 1);
  // With the clock stopped a steered boat would not move, but it would take the stick: set sail
  // (its sailing animation on) and burn its fuel by the frame.
  EXPECT_TRUE(world().has<StillStayMarker>(boatEntity())) << "the joystick beneath the dialog reads zero";
  steer({0.0f, 1.0f}, 60);  // the sail that catches the first fish once accepted
  frames(600);
  EXPECT_EQ(boatPos(), at) << "the joystick beneath the dialog steers nothing";
  EXPECT_EQ(catches(), 0u) << "the boat catches nothing behind the dialog";
  EXPECT_EQ(playTime(), played) << "play time stands";
  EXPECT_EQ(time().time, clock) << "the game's clock stands";

  ASSERT_TRUE(test::acceptConsent(*runtime));
  EXPECT_FALSE(PlayHold::held());
  EXPECT_EQ(time().timeScale, 1.0f) << "the time scale kept at the hold is given back";
  sailOutAndCatch();
  EXPECT_GT(glm::distance(boatPos(), at), 1.0f) << "after Accept the joystick steers";
  frames(120);
  EXPECT_GT(playTime(), played) << "play time runs once accepted";
  EXPECT_GT(time().time, clock);
}

// A player who accepted at an earlier start plays at once.
TEST_F(HeldFirstStart, AStartAfterTheAcceptanceHoldsNothing) {
  ASSERT_TRUE(test::acceptConsent(*runtime));
  stop();
  runtime = test::startGame(store, [](Runtime& r) { return !boatEntityOf(r).isNull(); }, test::Consent::leave);
  ASSERT_FALSE(boatEntity().isNull());
  const glm::vec3 at = boatPos();
  for (int i = 0; i < 300; ++i) {
    ASSERT_FALSE(PlayHold::held()) << "frame " << i;
    frames(1);
  }
  steer({0.0f, 1.0f}, 60);
  EXPECT_GT(glm::distance(boatPos(), at), 1.0f);
}

}  // namespace
}  // namespace dh::game
