// The hints that tell a player what to do next, on the real scenes: the full hold's notice, the fuel
// prompt in time to make it home, the level-up banner, the first-run steering hand, and the lose
// window naming what wrecked the boat.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.hpp"
#include "game/boat/hud_panels.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/framework/lose_window.hpp"
#include "game/state/currency_variable.hpp"

namespace dh::game {
namespace {

// The fuel is counted in frames of use at 60 frames a second, so 6000 at 1 a frame lasts 100 s.
// The row with 1020 lands exactly on the limit, 17 s against 1.5 x 100 / 10 + 2 = 17 s, and pins
// that equality already warns. Zero use and zero speed have rows of their own because each would
// otherwise be a divisor.
TEST(FuelOnlyReachesHome, WarnsWhenTheFuelLeftOnlyJustCoversTheWayHome) {
  struct Case {
    float fuel, perFrame, distance, speed;
    bool warn;
    const char* why;
  };
  // slack 1.5, margin 2 s: the way home counts 1.5 x distance / speed + 2 s.
  const Case cases[] = {
      {6000, 1, 100, 10, false, "100 s of fuel, 17 s home"},
      {1030, 1, 100, 10, false, "17.2 s of fuel, just over the 17 s home"},
      {1020, 1, 100, 10, true, "17 s of fuel for 17 s home: go now"},
      {1020, 1, 100, 20, false, "faster boat: 9.5 s home"},
      {1000, 1, 100, 10, true, "16.7 s of fuel, 17 s home"},
      {1020, 2, 100, 10, true, "twice the use: 8.5 s of fuel"},
      {500, 1, 0, 10, false, "at the base, 2 s margin only"},
      {100, 1, 0, 10, true, "under the margin even at the base"},
      {100, 0, 1000, 10, false, "a boat that uses no fuel never runs dry"},
      {100, 1, 1000, 0, false, "a boat that cannot move is not sent home"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fuelOnlyReachesHome(c.fuel, c.perFrame, c.distance, c.speed, 1.5f, 2.0f), c.warn) << c.why;
}

// The fuel left is the only input, so a boat wrecked with any fuel above zero counts as attacked.
// The texts are compared only with each other here, which leaves their wording free.
TEST(LoseCause, AnEmptyTankIsTheFuelAnythingElseAnAttack) {
  EXPECT_EQ(loseCauseOf(0.0f), LoseCause::fuel);
  EXPECT_EQ(loseCauseOf(-1.0f), LoseCause::fuel) << "the last frame's use may take it under zero";
  EXPECT_EQ(loseCauseOf(0.5f), LoseCause::attack);
  EXPECT_STRNE(loseCauseText(LoseCause::fuel), loseCauseText(LoseCause::attack));
  EXPECT_STRNE(loseTipText(LoseCause::fuel), loseTipText(LoseCause::attack));
}

struct Hints : MainScene {
  void SetUp() override {
    MainScene::SetUp();
    waitForScreens();
  }
  // The screens' scene loads after the main scene.
  void waitForScreens() {
    // This one panel stands for the whole scene. The wait gives up after 300 frames without
    // failing by itself; a panel that never came then shows up as the exception from panel().
    for (int i = 0; i < 300 && runtime->graph().find("Hints/HoldFull/Panel") == nullptr; ++i) frames(1);
  }
  // Returns a reference, so a missing object or one without a widget throws, which fails the
  // running test with the path in the message.
  ui::Widget& panel(std::string_view path) {
    SceneObject* o = runtime->graph().find(path);
    if (o == nullptr || o->part<WidgetPart>() == nullptr) throw std::runtime_error("no " + std::string(path));
    return *o->part<WidgetPart>()->widget();
  }
  // A panel under a hidden parent counts as not shown, even if its own flag is on.
  bool shown(std::string_view path) { return panel(path).activeInHierarchy(); }
};

TEST_F(Hints, AFullHoldSaysToGoBackToTheBaseUntilItIsEmptiedAgain) {
  EXPECT_FALSE(shown("Hints/HoldFull/Panel"));
  // The capacity is read from the boat, so the case holds whatever the starting stats are.
  global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo);
  frames(2);
  EXPECT_TRUE(shown("Hints/HoldFull/Panel"));
  frames(10);
  // The scale is sampled once, 12 frames after the hold fills; a pulse timed to pass through 1 on
  // that frame would fail here.
  EXPECT_NE(panel("Hints/HoldFull/Panel").rect.localScale.x, 1.0f) << "it pulses";
  global<FloatVariable>("boatCurrentCargo").setValue(boat().cargo * 0.5f);
  frames(2);
  EXPECT_FALSE(shown("Hints/HoldFull/Panel"));
}

TEST_F(Hints, TheFuelPromptComesOnceTheFuelLeftOnlyJustReachesTheBase) {
  auto& fuel = global<FloatVariable>("boatCurrentFuel");
  frames(2);
  EXPECT_FALSE(shown("Hints/FuelLow/Panel")) << "a new game's full tank";
  steer({0.0f, 1.0f}, 150);
  frames(2);
  EXPECT_FALSE(shown("Hints/FuelLow/Panel")) << "out at sea with most of the tank";
  fuel.setValue(30.0f);  // half a second of sailing
  frames(2);
  EXPECT_TRUE(shown("Hints/FuelLow/Panel"));
  fuel.setValue(boat().fuel);
  frames(2);
  EXPECT_FALSE(shown("Hints/FuelLow/Panel")) << "refuelled";
}

TEST_F(Hints, ALevelUpShowsTheBannerWithTheNewLevelForAWhile) {
  EXPECT_FALSE(shown("Hints/LevelUp/Panel")) << "not for the level the game starts at";
  auto& level = global<ecs::GlobalVariable<int>>("boatCurrentLevel");
  // The level is raised directly, without experience, so the banner has to follow the variable
  // itself.
  level.setValue(level.value() + 1);
  frames(2);
  EXPECT_TRUE(shown("Hints/LevelUp/Panel"));
  EXPECT_EQ(panel("Hints/LevelUp/Panel/Level").text()->text, "Level " + std::to_string(level.value()));
  frames(3 * 60);
  EXPECT_FALSE(shown("Hints/LevelUp/Panel"));
}

TEST_F(Hints, TheSteeringHandShowsUntilTheBoatSailsThenNeverAgain) {
  EXPECT_TRUE(shown("Hints/Steer/Panel")) << "a new game";
  frames(30);
  EXPECT_TRUE(shown("Hints/Steer/Panel")) << "standing still";
  steer({0.0f, 1.0f}, 90);
  frames(1);
  EXPECT_FALSE(shown("Hints/Steer/Panel"));
  restart();
  // The panel must be loaded again before it is looked up, since shown() throws on a missing one.
  waitForScreens();
  EXPECT_FALSE(shown("Hints/Steer/Panel")) << "the next start remembers";
}

TEST_F(Hints, TheLoseWindowNamesAnEmptyTankAsTheCause) {
  SceneObject* lose = runtime->graph().find("Ui/Lose");
  ASSERT_NE(lose, nullptr);
  // The tank is emptied before the window's name is published, so the window finds it at zero when
  // it opens.
  global<FloatVariable>("boatCurrentFuel").setValue(0.0f);
  global<TextEvent>("windowOpen").publish("lose");
  frames(2);
  EXPECT_EQ(panel("Ui/Lose/Panel/Cause").text()->text, "You ran out of fuel");
  EXPECT_NE(panel("Ui/Lose/Panel/Tip").text()->text.find("fuel"), std::string::npos);
}

TEST_F(Hints, ASaleFliesCoinsToTheWalletBumpsItAndShowsTheWholeAmount) {
  SceneObject* sale = runtime->graph().find("Hints/Sale");
  ASSERT_NE(sale, nullptr);
  const SaleFeedback* feedback = sale->behaviour<SaleFeedback>();
  ASSERT_NE(feedback, nullptr);
  ui::Widget& counter = panel("Screen/Money");
  ui::Widget& amount = panel("Hints/Sale/Amount");
  // The money is on board before the sale is signalled, because the amount shown comes from it.
  // The 12.7 tells cutting from rounding: it must read 12, not 13.
  Currency::onBoatCurrencies().Set({Currency::Type::Money, 12.7f});
  frames(2);
  // A negative showing() means no sale is being displayed; zero or more means one is under way.
  EXPECT_LT(feedback->showing(), 0.0f) << "nothing before a sale";
  global<ecs::GlobalSignal>("sell").publish();
  frames(6);
  ASSERT_GE(feedback->showing(), 0.0f);
  EXPECT_TRUE(amount.activeInHierarchy());
  EXPECT_EQ(amount.text()->text, "+12") << "the on-board money that was sold, as a whole amount";
  int flying = 0;
  // Counts the direct children whose name starts with "Coin" and that are switched on themselves;
  // each match adds 1.
  for (std::size_t i = 0; i < panel("Hints/Sale").childCount(); ++i)
    flying += panel("Hints/Sale").child(i).name.rfind("Coin", 0) == 0 && panel("Hints/Sale").child(i).activeSelf;
  EXPECT_GT(flying, 0) << "coins on their way";
  frames(40);  // the first coins land
  EXPECT_GT(counter.rect.localScale.x, 1.0f) << "the wallet bumps";
  frames(3 * 60);
  EXPECT_LT(feedback->showing(), 0.0f) << "over";
  // The comparison is exact: the bump must put the counter's scale back to 1, not merely close to
  // it.
  EXPECT_EQ(counter.rect.localScale.x, 1.0f);
  EXPECT_FALSE(amount.activeInHierarchy());
}

TEST_F(Hints, ASaleWithAnEmptyBoatShowsNothing) {
  const SaleFeedback* feedback = runtime->graph().find("Hints/Sale")->behaviour<SaleFeedback>();
  Currency::onBoatCurrencies().Set({Currency::Type::Money, 0.0f});
  frames(2);
  global<ecs::GlobalSignal>("sell").publish();
  // The same wait after which a paying sale is already showing, so a negative value here means
  // that nothing started.
  frames(6);
  EXPECT_LT(feedback->showing(), 0.0f);
}

}  // namespace
}  // namespace dh::game
