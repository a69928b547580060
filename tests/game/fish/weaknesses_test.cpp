// The bone boss's weaknesses on the game's content: the window makes its two rows, the boss is set up
// once from them, and each BoneMinion purchase rewrites the boss from its values before weaknesses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ecs/world.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/input/input_state.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/economy/attribute.hpp"
#include "game/economy/shop_ui.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_spawner_component.hpp"
#include "game/fish/weaknesses_channel.hpp"
#include "game/game_run.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/markers.hpp"

namespace dh::game {
namespace {

// Up to level 10 the expected shares match 100 * (1 - 1 / 1.1^level): at level 2 that is 100 - 100
// / 1.21 = 17.3554. Shares therefore compound and stay below 100, while the price is linear, 2 + 3
// * level, so 2 + 3 * 10 = 32 at level 10.
TEST(WeaknessesValues, LevelOneTakesAboutANinthAndThePricesRiseByThree) {
  struct Case {
    int level;
    float percent;
    float price;  // of the step from this level to the next
  };
  for (const Case& c : {Case{0, 0.0f, 2.0f}, Case{1, 9.0909f, 5.0f}, Case{2, 17.3554f, 8.0f},
                        Case{10, 61.4457f, 32.0f}, Case{99, 99.9924f, 299.0f}}) {
    // The result is a percentage, not a fraction, which is why the boss tests multiply it by 0.01.
    EXPECT_NEAR(WeaknessesValues::value(c.level), c.percent, 1e-3f) << c.level;
    const Price p = WeaknessesValues::price(c.level);
    EXPECT_EQ(p[Currency::Type::BoneMinion], c.price) << c.level;
    EXPECT_EQ(p[Currency::Type::Money], 0.0f) << "BoneMinion only";
  }
}

// Runs the whole game on a store that belongs to the fixture, not to the runtime. A test can
// therefore call stop() and start() and find the levels saved by the first run.
struct Boss : ::testing::Test {
  MemoryStore store;
  std::unique_ptr<Runtime> runtime;

  void SetUp() override { start(); }
  void TearDown() override { stop(); }
  void start() {
    // The condition holds once the channel exists and has its fish entity. The asserts below
    // repeat the two halves separately, so a failed start tells which one was missing.
    runtime = test::startGame(store, [](Runtime& r) {
      const WeaknessesChannel* c = channelOf(r);
      return c != nullptr && !c->fishEntity.isNull();
    });
    ASSERT_NE(channel(), nullptr) << "the boss scene did not come to life";
    ASSERT_FALSE(channel()->fishEntity.isNull()) << "the boss was not set up";
  }
  void stop() { test::stopGame(runtime); }

  // Takes the runtime as a parameter because the condition in start() uses it before startGame has
  // returned, when the member is still unassigned.
  static WeaknessesChannel* channelOf(Runtime& r) {
    SceneObject* o = r.graph().find("WeaknessesChannel");
    return o != nullptr ? o->behaviour<WeaknessesChannel>() : nullptr;
  }
  WeaknessesChannel* channel() { return channelOf(*runtime); }
  // Looked up on each call, so it follows the new world after a restart. The channel must exist
  // and its fish must be set up.
  FishComponent& boss() { return runtime->world().get<FishComponent>(channel()->fishEntity); }
  UIShopItem& row(std::size_t i) { return *channel()->weaknesses.at(i); }
  float boneMinion() { return Currency::currencies().Get(Currency::Type::BoneMinion); }
};

TEST_F(Boss, TheWindowMakesTheHealthAndTheDamageRowAndTheBossStartsUnchanged) {
  // Fatal on failure, since the checks below index rows 0 and 1.
  ASSERT_EQ(channel()->weaknesses.size(), 2u);
  EXPECT_EQ(row(0).stat->name, "Weakness_health");
  EXPECT_EQ(row(1).stat->name, "Weakness_damage");
  EXPECT_EQ(row(0).stat->postfix, "%");
  EXPECT_EQ(row(0).stat->maximumLevelUpgrade, 100);
  EXPECT_EQ(row(0).PricesText.at(0)->text, "2");
  const Transform& rows = runtime->graph().find("BossUi/WeaknessesWindow/Panel/Rows")->transform();
  ASSERT_EQ(rows.childCount(), 2u) << "the row template is gone once the rows are made";
  for (const Transform* r : rows.children()) EXPECT_TRUE(r->object().activeSelf());
  // The order in the hierarchy is the order in the channel's list: the first child is the health
  // row.
  EXPECT_EQ(&rows.children()[0]->object(), &row(0).object());
  // At level 0 the boss keeps the values of its template.
  EXPECT_EQ(channel()->initHealth, 15400819.0f);
  // Exact comparison works here: 15400819 is a whole number below 2^24, so a float holds it
  // without rounding.
  EXPECT_EQ(boss().health, 15400819.0f);
  EXPECT_EQ(boss().currentHealth, 15400819.0f);
  EXPECT_EQ(boss().damage, 78.0f);
  EXPECT_NE(runtime->world().tryGet<DeboostFishComponent>(channel()->fishEntity), nullptr);
  EXPECT_EQ(runtime->world().get<DeboostFishComponent>(channel()->fishEntity).channel, channel());
}

TEST_F(Boss, BoneMinionBuysTheWeaknessesAndEachUpgradeRewritesTheBoss) {
  row(0).PressUpgrade();
  EXPECT_EQ(row(0).stat->CurrentLevel(), 0) << "no BoneMinion, no upgrade";
  Currency::currencies().add(Cost{Currency::Type::BoneMinion, 20.0f});
  // Goes through the button's click event, so the wiring from button to row is tested along with
  // the purchase.
  row(0).btnUpgrade->onClick.invoke();
  EXPECT_EQ(row(0).stat->CurrentLevel(), 1);
  EXPECT_EQ(boneMinion(), 18.0f) << "the first step costs 2";
  // Health is cut to a whole number after the share is taken, here to about 14.0 million. Damage
  // is not cut, see the 78 * 0.909 = 70.9 below.
  EXPECT_EQ(boss().health, std::trunc(15400819.0f * (1.0f - WeaknessesValues::value(1) * 0.01f)));
  EXPECT_NEAR(boss().health / 15400819.0f, 1.0f - 0.0909f, 1e-4f);
  EXPECT_EQ(boss().currentHealth, boss().health);
  EXPECT_EQ(boss().damage, 78.0f) << "the health row leaves the damage alone";
  row(0).btnUpgrade->onClick.invoke();
  EXPECT_EQ(boneMinion(), 13.0f) << "the second costs 5";
  row(1).btnUpgrade->onClick.invoke();
  // Each row prices by its own level, so the first damage step costs 2 again: 13 - 2 = 11.
  EXPECT_EQ(boneMinion(), 11.0f);
  EXPECT_NEAR(boss().damage, 78.0f * (1.0f - WeaknessesValues::value(1) * 0.01f), 1e-4f);
  // Level 2 leaves about 12.7 million of the original. Taking its 17.36 % off the already weakened
  // 14.0 million would give about 11.6 million.
  EXPECT_EQ(boss().health, std::trunc(15400819.0f * (1.0f - WeaknessesValues::value(2) * 0.01f)))
      << "rebuilt from the value before weaknesses, not reduced again";
}

// The boss is set up once per run: a weakness takes its share off once, frames later it is still
// the same share of the value before weaknesses, and a wound stays a wound.
TEST_F(Boss, TheBossIsSetUpOnceSoItsWeakenedHealthAndItsWoundsStay) {
  Currency::currencies().add(Cost{Currency::Type::BoneMinion, 20.0f});
  row(0).btnUpgrade->onClick.invoke();
  ASSERT_EQ(row(0).stat->CurrentLevel(), 1);
  const float weakened = std::trunc(15400819.0f * (1.0f - WeaknessesValues::value(1) * 0.01f));
  ASSERT_EQ(boss().health, weakened);
  // Half health makes a second setup visible, because setup fills currentHealth up to health.
  boss().currentHealth = weakened * 0.5f;
  test::stepFrames(*runtime, 30);
  EXPECT_EQ(channel()->initHealth, 15400819.0f) << "the weakened health was taken as the boss's own";
  EXPECT_EQ(boss().health, weakened);
  EXPECT_EQ(boss().currentHealth, weakened * 0.5f) << "setting the boss up again healed it";
}

TEST_F(Boss, TheLevelsAreSavedAndTheBossIsSetUpFromThemAfterARestart) {
  Currency::currencies().add(Cost{Currency::Type::BoneMinion, 20.0f});
  // Two steps cost 2 + 5 = 7, within the 20 granted.
  row(1).btnUpgrade->onClick.invoke();
  row(1).btnUpgrade->onClick.invoke();
  ASSERT_EQ(row(1).stat->CurrentLevel(), 2);
  stop();
  start();
  EXPECT_EQ(row(1).stat->CurrentLevel(), 2);
  // No purchase happens after the restart, so this damage of about 64.5 can only come from
  // applying the saved level during setup.
  EXPECT_NEAR(boss().damage, 78.0f * (1.0f - WeaknessesValues::value(2) * 0.01f), 1e-4f);
  EXPECT_EQ(channel()->initDamage(), 78.0f) << "the value before weaknesses comes from the template";
  channel()->ResetWeaknesses();
  EXPECT_EQ(row(1).stat->CurrentLevel(), 0);
  // The price label is checked without running a frame, so the reset itself has to refresh the
  // row's text.
  EXPECT_EQ(row(1).PricesText.at(0)->text, "2");
}

}  // namespace
}  // namespace dh::game
