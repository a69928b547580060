// The mines and exchangers of the real sea, headless: placed at their sites as structures, the
// floating button at a mine, its window, collecting and upgrading, and a restart hours later.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/widget.hpp"
#include "game/boat/main_scene_fixture.hpp"
#include "game/economy/attribute.hpp"
#include "engine/core/time.hpp"
#include "game/mines/exchanger_components.hpp"
#include "game/mines/mine_balance.hpp"
#include "game/mines/mine_components.hpp"
#include "game/mines/resource_income_helper.hpp"
#include "game/state/currency_variable.hpp"
#include "game/zones/zone_components.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;

// Plays the mines in the full main scene, through the same widgets a player uses. The clock is
// pinned before the scene starts, so hours can pass by moving it while frames only let the systems
// take their turn. Tests place the boat, click widgets by their path in the scene graph and then
// read the mine, the wallet or the window. A restart keeps the store, which is how levels written
// by hand and time spent closed reach the mines.
struct MinesSea : MainScene {
  // The clock is set before the base class starts the game, so the first moment the mines see is
  // the pinned one.
  void SetUp() override {
    Clock::device().setZoneOffsetSeconds(0);
    Clock::device().setUtcNow(DateTime::fromUnixSeconds(1780315200.0, DateTimeKind::utc));
    MainScene::SetUp();
  }
  // The reverse order: the game is shut down first, so it never sees the jump back to the system's
  // time.
  void TearDown() override {
    MainScene::TearDown();
    Clock::device().useSystemTime();
  }
  // The path must exist, as the result of find is used without a check; a misspelt path crashes
  // instead of failing.
  MineComponent& mine(const std::string& path) { return world().get<MineComponent>(runtime->graph().find(path)->entity()); }
  ui::Widget& widget(const std::string& path) { return *runtime->graph().find(path)->part<WidgetPart>()->widget(); }
  void place(glm::vec3 at) {
    boat().transform->setPosition(at);
    // The systems notice the new position in the frames that follow, not when it is set.
    frames(3);
  }
};

TEST_F(MinesSea, TheMinesAndExchangersStandAtTheirSitesAsStructures) {
  struct Site {
    const char* name;
    glm::vec2 at;
    T currency;
  };
  // The sites are given as x and z on the water plane; the height is left out of the comparison.
  for (const Site& s : {Site{"MineGold2", {-90, 260}, T::Money}, Site{"MineBronzeMetall", {380, 520}, T::Metall1},
                        Site{"MineSilverMetall", {-120, 900}, T::Metall2}, Site{"MineGoldMetall", {120, 960}, T::Metall3}}) {
    SCOPED_TRACE(s.name);
    MineComponent& m = mine(std::string("Mines/") + s.name);
    EXPECT_EQ(m.mineName, s.name);
    EXPECT_EQ(m.mineCurrencyType, s.currency);
    EXPECT_EQ(glm::vec2(m.transform->position().x, m.transform->position().z), s.at);
    ASSERT_NE(m.income, nullptr);
    // The cap comes from the kind's table, so it is 10 for MineGold2 and 200 for the three metal
    // mines.
    EXPECT_EQ(m.income->maximumLevelUpgrade, MineBalance::kind(s.name).maxLevel);
    const ecs::Entity e = runtime->graph().find(std::string("Mines/") + s.name)->entity();
    ASSERT_TRUE(world().has<FloatingButtonTarget>(e));
    EXPECT_EQ(world().get<FloatingButtonTarget>(e).structure, Structures::Mines);
  }
  for (const char* name : {"Shelf exchanger", "Storm exchanger"}) {
    const ecs::Entity e = runtime->graph().find(std::string("Mines/") + name)->entity();
    ASSERT_TRUE(world().has<ExchangerComponent>(e)) << name;
    EXPECT_FALSE(world().get<ExchangerComponent>(e).exhangeList.empty());
    EXPECT_EQ(world().get<FloatingButtonTarget>(e).structure, Structures::Exchanger);
  }
}

TEST_F(MinesSea, AtAMineItsButtonOpensItsWindowWhereTheStoreIsCollectedAndTheMineUpgraded) {
  ui::CanvasGroup& button = *widget("MinesCanvas/MineButton").canvasGroup();
  EXPECT_EQ(button.alpha, 0.0f);
  // The mine stands at z 260, so the boat is 5 units away from it.
  place(glm::vec3(-90.0f, 0.0f, 255.0f));
  EXPECT_EQ(button.alpha, 1.0f) << "the boat is at the mine";
  ASSERT_TRUE(click("MinesCanvas/MineButton"));
  // The window fades in over some frames, so the check below asks for a visible alpha and not for
  // a full one.
  frames(30);
  EXPECT_GT(widget("MinesCanvas/MineWindow").canvasGroup()->alpha, 0.0f);
  MineComponent& gold = mine("Mines/MineGold2");
  // With an income of 0 the store stays empty, however long the boat waits.
  EXPECT_FALSE(widget("MinesCanvas/MineWindow/Collect").button()->interactable) << "level 0 earns nothing yet";
  // Buy the first income step (20 money) through the window's row.
  Currency::currencies().add(CurrencyTuple{T::Money, 100.0f});
  frames(2);
  ASSERT_TRUE(click("MinesCanvas/MineWindow/Income/Buy"));
  frames(2);
  EXPECT_EQ(gold.income->CurrentLevel(), 1);
  // 100 less the 20 of the first step.
  EXPECT_EQ(Currency::currencies().Get(T::Money), 80.0f);
  // An hour later the mine holds its capacity (10 at capacity level 0), and the button collects it.
  Clock::device().advance(3600);
  // Mines are credited every 50 frames in turn, so 52 frames are sure to include this mine's. The
  // hour would earn 600, which the capacity cuts to 10.
  frames(52);
  EXPECT_EQ(gold.currentValue(), 10.0f);
  EXPECT_TRUE(widget("MinesCanvas/MineWindow/Collect").button()->interactable);
  EXPECT_EQ(widget("MinesCanvas/MineWindow/Reward").text()->text, "10");
  ASSERT_TRUE(click("MinesCanvas/MineWindow/Collect"));
  frames(2);
  // The 80 left after the purchase and the 10 collected.
  EXPECT_EQ(Currency::currencies().Get(T::Money), 90.0f);
  EXPECT_EQ(gold.currentValue(), 0.0f);
}

TEST_F(MinesSea, AMineFillsWhileTheGameIsClosedToItsCapacity) {
  store.setInt("MineGold2incomeLevel", 3);    // 25 a minute
  store.setInt("MineGold2capacityLevel", 1);  // 40
  // The levels were written straight into the store, so the game has to start again to load them.
  restart();
  frames(60);  // the first crediting notes the time
  // Stopped before the clock moves, so the three hours pass with no frame running and can only be
  // credited from the saved moment. They are worth 4500 at 25 a minute, cut to 40.
  stop();
  Clock::device().advance(3 * 3600);
  start();
  frames(60);
  EXPECT_EQ(mine("Mines/MineGold2").currentValue(), 40.0f);
}

// The loop runs single frames until the count modulo 300 is 201, such as frame 201 or 501. That is
// one frame after the estimate is due, so its result is already there to read.
TEST_F(MinesSea, TheEstimateComesAtFrame200AndCountsOnlyWhatTheBoatCanReach) {
  ResourceIncomeHelper* helper = ResourceIncomeHelper::instance;
  ASSERT_NE(helper, nullptr);
  while (dh::time().frameCount % 300 != 201) frames(1);
  ASSERT_FALSE(helper->cachedPrice.empty());
  EXPECT_GT(helper->perMinute(T::Money), 0.0f);
  // Inside the start wall only the lagoon's first spawners can be reached.
  for (const auto& d : helper->spawners()) EXPECT_LT(d.pos.z, 60.0f);
}

}  // namespace
}  // namespace dh::game
