// The shop scene of the game (content/shop.json) on top of the shared variables: the lock, the
// window, a stat and a market upgrade bought with clicks, the medals and the bank building.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ecs/global_event.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_types.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas.hpp"
#include "game/base/base_types.hpp"
#include "game/base/sell_system.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/economy/economy_types.hpp"
#include "game/framework/framework_types.hpp"
#include "game/framework/windows.hpp"

namespace dh::game {
namespace {

using testing::EconomyWorld;
using S = buy_types::StatType;
using T = Currency::Type;

void registerOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  registerBaseTypes(SceneTypes::shared());
  registerFrameworkTypes(SceneTypes::shared());
  registerEconomyTypes(SceneTypes::shared());
}

RuntimeOptions contentOptions() {
  RuntimeOptions o;
  o.contentDirectory = DEEPHAUL_SOURCE_DIR "/content";
  return o;
}

struct ShopScene {
  explicit ShopScene(MemoryStore& store, const std::function<void(EconomyWorld&)>& before = {})
      : w(store, false, contentOptions()) {
    registerOnce();
    if (before) before(w);
    // What the main scene gives the shop: the sale at the base, which also unlocks the shop.
    auto& globals = w.runtime.world().globals();
    sell = &globals.create<ecs::GlobalSignal>("sell", "b0a7c1d2e3f4450689a1b2c3d4e5f604");
    for (const char* name : {"boatCurrentCargo", "boatCurrentHealth", "boatCurrentFuel"})
      globals.create<ecs::GlobalVariable<float>>(name, "");
    w.runtime.world().addSystem<SellSystem>();
    w.runtime.world().addSystem<framework::WindowSystem>();
    w.runtime.scenes().loadScene("shop");
    SceneObject* screen = w.runtime.graph().find("ShopScreen");
    canvas = &screen->part<CanvasPart>()->canvas();
    canvas->setScreenSize({1920.0f, 1080.0f});
    w.frames(2);
  }
  ui::Widget& widget(std::string_view path) {
    ui::Widget* at = &canvas->root();
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t to = std::min(path.find('/', from), path.size());
      ui::Widget* next = at->findChild(path.substr(from, to - from));
      if (next == nullptr) throw std::runtime_error("no widget " + std::string(path));
      at = next;
      from = to + 1;
    }
    return *at;
  }
  // Row i of a page's scroll content.
  ui::Widget& row(std::string_view page, std::size_t i) {
    return widget("ShopWindow/Pages/" + std::string(page) + "/View/Content").child(i);
  }
  bool click(ui::Widget& target) {
    const ui::Widget* took = canvas->click(target.screenPosition());
    w.frames(1);
    return took == &target;
  }
  [[nodiscard]] bool shown(std::string_view path) { return widget(path).canvasGroup()->alpha > 0.0f; }

  EconomyWorld w;
  ecs::GlobalSignal* sell;
  ui::Canvas* canvas;
};

TEST(ShopScene, TheShopOpensAfterTheFirstSaleAndSellsAStatWithClicks) {
  MemoryStore store;
  ShopScene s(store);
  ui::Widget& shopButton = s.widget("ShopButton");
  EXPECT_FALSE(s.click(shopButton)) << "locked until the first sale";
  EXPECT_FALSE(s.shown("ShopWindow"));
  s.sell->publish();
  s.w.frames(1);
  EXPECT_EQ(store.getInt("shopTutorial"), 1);
  ASSERT_TRUE(s.click(shopButton));
  s.w.frames(1);
  EXPECT_TRUE(s.shown("ShopWindow"));
  EXPECT_TRUE(s.shown("ShopWindow/Pages/Stats"));
  EXPECT_FALSE(s.shown("ShopWindow/Pages/BoatParts"));

  ui::Widget& speed = s.row("Stats", 0);  // the first listed stat
  ui::Widget& buy = *speed.findChild("Buy");
  EXPECT_TRUE(buy.findChild("Block")->activeSelf) << "an empty wallet: covered";
  EXPECT_FALSE(buy.button()->interactable);
  EXPECT_FALSE(s.click(buy));
  EXPECT_EQ(s.w.level(S::speed).value(), 0);

  s.w.give(T::Money, 100.0f);
  s.w.frames(2);
  EXPECT_FALSE(buy.findChild("Block")->activeSelf);
  EXPECT_EQ(buy.findChild("Price0")->text()->text, "20");
  ASSERT_TRUE(s.click(buy));
  s.w.frames(1);
  EXPECT_EQ(s.w.level(S::speed).value(), 1);
  EXPECT_FLOAT_EQ(s.w.wallet().Get(T::Money), 80.0f);
  EXPECT_EQ(speed.findChild("Level")->text()->text, "Level 1");
  EXPECT_EQ(buy.findChild("Price0")->text()->text, "24");
}

TEST(ShopScene, AMarketRowBuysItsAttributeAndTheEvolutionPanelCounts) {
  MemoryStore store;
  store.setInt("shopTutorial", 1);
  ShopScene s(store);
  ASSERT_TRUE(s.click(s.widget("ShopButton")));
  ASSERT_TRUE(s.click(s.widget("ShopWindow/Tabs/BoatParts")));
  s.w.frames(1);
  EXPECT_TRUE(s.shown("ShopWindow/Pages/BoatParts"));
  EXPECT_FALSE(s.shown("ShopWindow/Pages/Stats"));
  EXPECT_EQ(s.widget("ShopWindow/Pages/BoatParts/View/Content").childCount(), 11u);
  ui::Widget& turbo = s.row("BoatParts", 0);
  EXPECT_EQ(turbo.findChild("Level")->text()->text, "Lvl 0/10");
  ui::Widget& armor = s.row("BoatParts", 5);
  EXPECT_TRUE(armor.findChild("LevelLock")->activeSelf) << "hull armour needs the second boat";

  s.w.give(T::Caviar, 3.0f);
  s.w.frames(2);
  ASSERT_TRUE(s.click(*turbo.findChild("Buy")));
  EXPECT_EQ(attributeLevel(AttributeId::turboEngine), 1);
  EXPECT_FLOAT_EQ(attributeValue(AttributeId::turboEngine), 0.4f);
  EXPECT_FLOAT_EQ(s.w.wallet().Get(T::Caviar), 2.0f);
  EXPECT_EQ(turbo.findChild("Level")->text()->text, "Lvl 1/10");
  EXPECT_EQ(s.widget("ShopWindow/Pages/Evolution/Panel/Count").text()->text, "1 / 50upgrades");
  EXPECT_EQ(store.getInt("turboEngineLevel"), 1);
}

TEST(ShopScene, EveryMarketHasItsRowsAndEveryMedalSetItsMedals) {
  MemoryStore store;
  ShopScene s(store);
  EXPECT_EQ(s.widget("ShopWindow/Pages/GreenMarket/View/Content").childCount(), 3u);
  EXPECT_EQ(s.widget("ShopWindow/Pages/IceMarket/View/Content").childCount(), 5u);
  EXPECT_EQ(s.widget("ShopWindow/Pages/Boosters/View/Content").childCount(), 3u);
  EXPECT_EQ(s.widget("MedalWindow/Sets/Bronze/View/Content").childCount(), 4u);
  EXPECT_EQ(s.widget("MedalWindow/Sets/Silver/View/Content").childCount(), 8u);
  EXPECT_EQ(s.widget("MedalWindow/Sets/Gold/View/Content").childCount(), 11u);
  EXPECT_EQ(s.widget("ShopWindow/Pages/Stats/View/Content").childCount(), 14u);
}

TEST(ShopScene, AMedalBoughtWithMetalsRaisesItsBonus) {
  MemoryStore store;
  ShopScene s(store);
  ASSERT_TRUE(s.click(s.widget("MedalsButton")));
  EXPECT_TRUE(s.shown("MedalWindow"));
  ui::Widget& one = s.widget("MedalWindow/Sets/Bronze/Buy/One");
  EXPECT_FALSE(one.button()->interactable);
  s.w.give(T::Metall1, 400.0f);
  s.w.frames(2);
  ASSERT_TRUE(s.click(one));
  EXPECT_FLOAT_EQ(s.w.wallet().Get(T::Metall1), 55.0f);
  const float bonus = medalValue(MedalSlot::medalFishingPower) + medalValue(MedalSlot::medalCargo) +
                      medalValue(MedalSlot::medalHitPoints) + medalValue(MedalSlot::medalRegeneration);
  EXPECT_GT(bonus, 0.0f);
  EXPECT_TRUE(s.shown("MedalWindow/Reward")) << "the reward window shows what was raised";
}

TEST(ShopScene, TheBankBuildingShowsHowFullTheBankIs) {
  MemoryStore store;
  store.setString("GV_c12a0000000000000000000000000006", "6");
  ShopScene s(store, [](EconomyWorld& w) { w.level(S::bankCapacity).setValue(1); });  // capacity 10
  auto count = [&] {
    int stacks = 0;
    SceneObject& row = *s.w.runtime.graph().find("BankBuilding/Money");
    for (std::size_t i = 0; i < row.transform().childCount(); ++i)
      if (row.transform().child(i)->object().activeSelf()) ++stacks;
    return stacks;
  };
  EXPECT_EQ(count(), 3) << "6 of 10: three of five stacks";
  // The bank fills to the brim from a long absence; its content never passes the capacity.
  s.w.level(S::passiveEarn).setValue(10);
  s.w.frames(60 * 8);
  auto* reward =
      dynamic_cast<ecs::GlobalVariable<float>*>(s.w.runtime.world().globals().findByName("bank.reward"));
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->value(), 10.0f);
  EXPECT_EQ(count(), 5) << "a full bank shows every stack";
}

}  // namespace
}  // namespace dh::game
