// The shop scene of the game (content/shop.json) in the game's scenes: the lock, the window, a stat
// and a market upgrade bought with clicks, every market and medal set, the shop badge, a stat's
// hidden values and a cap-0 market row, the bank building and the collect's coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "ecs/global_event.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/tween/tween_manager.hpp"
#include "engine/ui/canvas.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/economy/attribute_values.hpp"
#include "game/economy/attributes.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/medals_ui.hpp"
#include "game/economy/offline_reward.hpp"
#include "game/framework/float_extension.hpp"
#include "game/game_run.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using S = buy_types::StatType;
using T = Currency::Type;

// The game's scenes (boot, then translator, fish, main, ui and shop), headless.
struct ShopScene {
  explicit ShopScene(MemoryStore& kept) : store(&kept) {
    runtime = test::startGame(kept, [](Runtime& r) { return r.graph().find("ShopScreen") != nullptr; });
    if (runtime->graph().find("ShopScreen") == nullptr)
      throw std::runtime_error("the shop scene did not load");
    canvas = &runtime->graph().find("ShopScreen")->part<CanvasPart>()->canvas();
    canvas->setScreenSize({1920.0f, 1080.0f});
    sell = &requiredGlobal<ecs::GlobalSignal>(runtime->world(), "sell");
    frames(2);
  }
  ~ShopScene() { test::stopGame(runtime); }
  ShopScene(const ShopScene&) = delete;
  ShopScene& operator=(const ShopScene&) = delete;

  void frames(int n) { test::stepFrames(*runtime, n); }
  CurrencyVariable& wallet() { return Currency::currencies(); }
  void give(T type, float amount) { wallet().Set({type, amount}); }
  IntVariable& level(S type) { return **Variables::instance->statCurrentLevel.find(type); }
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
    frames(1);
    return took == &target;
  }
  [[nodiscard]] bool shown(std::string_view path) { return widget(path).canvasGroup()->alpha > 0.0f; }
  // The boat at a structure (jumped there), waiting until the structure's floating button shows.
  void dockAt(const std::string& structure) {
    SceneObject* site = runtime->graph().find(structure);
    SceneObject* boat = runtime->graph().find("Boat");
    if (site == nullptr || boat == nullptr) throw std::runtime_error("no " + structure + " or no boat");
    boat->transform().setPosition(site->transform().position());
    frames(10);
  }

  MemoryStore* store;
  std::unique_ptr<Runtime> runtime;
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
  s.frames(1);
  EXPECT_EQ(store.getInt("shopTutorial"), 1);
  ASSERT_TRUE(s.click(shopButton));
  s.frames(1);
  EXPECT_TRUE(s.shown("ShopWindow"));
  EXPECT_TRUE(s.shown("ShopWindow/Pages/Stats"));
  EXPECT_FALSE(s.shown("ShopWindow/Pages/BoatParts"));

  ui::Widget& speed = s.row("Stats", 0);  // the first listed stat
  ui::Widget& buy = *speed.findChild("Buy");
  EXPECT_TRUE(buy.findChild("Block")->activeSelf) << "an empty wallet: covered";
  EXPECT_FALSE(buy.button()->interactable);
  EXPECT_FALSE(s.click(buy));
  EXPECT_EQ(s.level(S::speed).value(), 0);

  s.give(T::Money, 100.0f);
  s.frames(2);
  EXPECT_FALSE(buy.findChild("Block")->activeSelf);
  EXPECT_EQ(buy.findChild("Price0")->text()->text, "20");
  ASSERT_TRUE(s.click(buy));
  s.frames(1);
  EXPECT_EQ(s.level(S::speed).value(), 1);
  EXPECT_FLOAT_EQ(s.wallet().Get(T::Money), 80.0f);
  EXPECT_EQ(speed.findChild("Level")->text()->text, "Level 1");
  EXPECT_EQ(buy.findChild("Price0")->text()->text, "24");
}

TEST(ShopScene, AMarketRowBuysItsAttributeAndTheEvolutionPanelCounts) {
  MemoryStore store;
  store.setInt("shopTutorial", 1);
  ShopScene s(store);
  ASSERT_TRUE(s.click(s.widget("ShopButton")));
  ASSERT_TRUE(s.click(s.widget("ShopWindow/Tabs/BoatParts")));
  s.frames(1);
  EXPECT_TRUE(s.shown("ShopWindow/Pages/BoatParts"));
  EXPECT_FALSE(s.shown("ShopWindow/Pages/Stats"));
  EXPECT_EQ(s.widget("ShopWindow/Pages/BoatParts/View/Content").childCount(), 11u);
  ui::Widget& turbo = s.row("BoatParts", 0);
  EXPECT_EQ(turbo.findChild("Level")->text()->text, "Lvl 0/10");
  ui::Widget& armor = s.row("BoatParts", 5);
  EXPECT_TRUE(armor.findChild("LevelLock")->activeSelf) << "hull armour needs the second boat";

  s.give(T::Caviar, 3.0f);
  s.frames(2);
  ASSERT_TRUE(s.click(*turbo.findChild("Buy")));
  EXPECT_EQ(attributeLevel(AttributeId::turboEngine), 1);
  EXPECT_FLOAT_EQ(attributeValue(AttributeId::turboEngine), 0.4f);
  EXPECT_FLOAT_EQ(s.wallet().Get(T::Caviar), 2.0f);
  EXPECT_EQ(turbo.findChild("Level")->text()->text, "Lvl 1/10");
  EXPECT_EQ(s.widget("ShopWindow/Pages/Evolution/Panel/Count").text()->text, "1 / 50 upgrades");
  EXPECT_EQ(store.getInt("turboEngineLevel"), 1);
}

TEST(ShopScene, EveryMarketHasItsRowsAndEveryMedalSetItsMedals) {
  MemoryStore store;
  ShopScene s(store);
  EXPECT_EQ(s.widget("ShopWindow/Pages/GreenMarket/View/Content").childCount(), 3u);
  EXPECT_EQ(s.widget("ShopWindow/Pages/IceMarket/View/Content").childCount(), 5u);
  // The three permanent boosters, then the six crystal exchangers.
  EXPECT_EQ(s.widget("ShopWindow/Pages/Boosters/View/Content").childCount(), 9u);
  EXPECT_EQ(s.widget("MedalWindow/Sets/Bronze/View/Content").childCount(), 4u);
  EXPECT_EQ(s.widget("MedalWindow/Sets/Silver/View/Content").childCount(), 8u);
  EXPECT_EQ(s.widget("MedalWindow/Sets/Gold/View/Content").childCount(), 11u);
  // 17 stats (the three bait stats among them) and the two bait items.
  EXPECT_EQ(s.widget("ShopWindow/Pages/Stats/View/Content").childCount(), 19u);
}

TEST(ShopScene, AMedalBoughtWithMetalsRaisesItsBonus) {
  MemoryStore store;
  ShopScene s(store);
  s.dockAt("Medal Shop");
  ASSERT_TRUE(s.click(s.widget("MedalsButton")));
  EXPECT_TRUE(s.shown("MedalWindow"));
  ui::Widget& one = s.widget("MedalWindow/Sets/Bronze/Buy/One");
  EXPECT_FALSE(one.button()->interactable);
  s.give(T::Metall1, 400.0f);
  s.frames(2);
  ASSERT_TRUE(s.click(one));
  EXPECT_FLOAT_EQ(s.wallet().Get(T::Metall1), 55.0f);
  const float bonus = medalValue(MedalSlot::medalFishingPower) + medalValue(MedalSlot::medalCargo) +
                      medalValue(MedalSlot::medalHitPoints) + medalValue(MedalSlot::medalRegeneration);
  EXPECT_GT(bonus, 0.0f);
  EXPECT_TRUE(s.shown("MedalWindow/Reward")) << "the reward window shows what was raised";
}

TEST(ShopScene, TheBankBuildingShowsHowFullTheBankIs) {
  MemoryStore store;
  store.setString("GV_c12a0000000000000000000000000006", "6");
  ShopScene s(store);
  s.level(S::bankCapacity).setValue(1);  // capacity 10
  s.frames(2);
  auto count = [&] {
    int stacks = 0;
    SceneObject& row = *s.runtime->graph().find("BankBuilding/Money");
    for (std::size_t i = 0; i < row.transform().childCount(); ++i)
      if (row.transform().child(i)->object().activeSelf()) ++stacks;
    return stacks;
  };
  EXPECT_EQ(count(), 3) << "6 of 10: three of five stacks";
  // The bank fills to the brim from a long absence; its content never passes the capacity.
  s.level(S::passiveEarn).setValue(10);
  s.frames(60 * 8);
  auto* reward =
      dynamic_cast<ecs::GlobalVariable<float>*>(s.runtime->world().globals().findByName("bank.reward"));
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(reward->value(), 10.0f);
  EXPECT_EQ(count(), 5) << "a full bank shows every stack";
}

// The badge on the shop button lights while something can be bought with money to spare, and goes
// out when the money goes: a lit badge always means a purchase is waiting.
TEST(ShopScene, TheShopBadgeLightsForAnAffordableStatAndGoesOutWithTheMoney) {
  MemoryStore store;
  store.setInt("shopTutorial", 1);
  ShopScene s(store);
  ui::Widget& badge = s.widget("ShopButton/Badge");
  ASSERT_FALSE(badge.activeSelf) << "an empty wallet lights nothing";
  s.give(T::Money, 100000.0f);
  s.frames(2);
  EXPECT_TRUE(badge.activeSelf);
  s.give(T::Money, 0.0f);
  s.frames(2);
  EXPECT_FALSE(badge.activeSelf) << "nothing affordable: the badge is out";
  s.give(T::Money, 100000.0f);
  s.frames(2);
  EXPECT_TRUE(badge.activeSelf) << "lit again";
}

// A stat entry shows its value now, an arrow and the next value, all three hidden where the next
// value is 0.
TEST(ShopScene, AStatEntryHidesItsFromAndToValuesWhereTheNextValueIsZero) {
  MemoryStore store;
  ShopScene s(store);
  // The sixth listed stat is the crew: its value is its level, so level -1 has a next value of 0.
  ui::Widget& crew = s.row("Stats", 5);
  struct Case {
    int level;
    bool values;
  };
  for (const Case c : {Case{-1, false}, Case{0, true}, Case{3, true}}) {
    SCOPED_TRACE(c.level);
    s.level(S::crewSize).setValue(c.level);
    s.give(T::Money, static_cast<float>(c.level + 10));  // a wallet change redraws the shop
    s.frames(2);
    ASSERT_EQ(Balance::GetValue(S::crewSize, c.level + 1) != 0.0f, c.values);
    EXPECT_EQ(crew.findChild("From")->activeSelf, c.values);
    EXPECT_EQ(crew.findChild("To")->activeSelf, c.values);
    EXPECT_EQ(crew.findChild("Arrow")->activeSelf, c.values);
    if (c.values) {
      EXPECT_EQ(crew.findChild("To")->text()->text, FloatExtension::Format(static_cast<float>(c.level + 1)));
    }
  }
}

// A market row of an attribute capped at 0 (hull armour on the first boat) reads level 0 of 0 and
// leaves its bar as it was.
TEST(ShopScene, AMarketRowWithCapZeroReadsZeroOfZeroAndLeavesItsBar) {
  MemoryStore store;
  ShopScene s(store);
  ui::Widget& armor = s.row("BoatParts", 5);
  ASSERT_EQ(Attributes::instance->get(AttributeId::hullArmor).maximumLevelUpgrade, 0);
  EXPECT_EQ(armor.findChild("Level")->text()->text, "Lvl 0/0");
  const float fill = armor.findChild("Bar")->findChild("Fill")->image()->fillAmount();
  EXPECT_EQ(fill, 1.0f) << "the bar was drawn from 0/0";
  // A refresh (a wallet change) leaves it alone too.
  s.give(T::Caviar, 5.0f);
  s.frames(2);
  EXPECT_EQ(armor.findChild("Bar")->findChild("Fill")->image()->fillAmount(), 1.0f);
  // Beside it a row with a cap draws its share: level 0 of 10.
  EXPECT_EQ(s.row("BoatParts", 0).findChild("Bar")->findChild("Fill")->image()->fillAmount(), 0.0f);
}

// Collecting sends the integer part of a tenth of the capacity's share, plus two, coins flying: 12
// for a full bank, 2 for one under a tenth full.
TEST(ShopScene, CollectingSendsTwelveCoinsForAFullBankAndTwoUnderATenth) {
  struct Case {
    const char* content;  // of a bank of 10
    int coins;
  };
  for (const Case c : {Case{"10", 12}, Case{"0.9", 2}, Case{"5", 7}, Case{"1", 3}}) {
    SCOPED_TRACE(c.content);
    MemoryStore store;
    store.setString("GV_c12a0000000000000000000000000006", c.content);
    ShopScene s(store);
    s.level(S::bankCapacity).setValue(1);  // capacity 10
    s.frames(2);
    auto* bank = s.runtime->graph().find("ShopScreen/BankPanel")->behaviour<OfflineReward>();
    ASSERT_NE(bank, nullptr);
    s.dockAt("BankBuilding");
    s.dockAt("BankBuilding");
  ASSERT_TRUE(s.click(s.widget("BankButton")));
    ASSERT_TRUE(s.click(s.widget("BankPanel/Collect")));
    int most = 0;
    for (int i = 0; i < 90; ++i) {
      most = std::max(most, bank->flyingCoins());
      s.frames(1);
    }
    EXPECT_EQ(most, c.coins);
  }
}

// A full bank collected with a click, then the panel closed with a click while the coins fly: every
// coin lands and goes, nothing touches a coin that is gone, and the content arrives exactly once.
TEST(ShopScene, CollectingAFullBankAndClosingThePanelPaysOnceAndEveryCoinLands) {
  MemoryStore store;
  store.setString("GV_c12a0000000000000000000000000006", "10");
  ShopScene s(store);
  s.level(S::bankCapacity).setValue(1);  // capacity 10: a full bank flies 12 coins
  s.give(T::Money, 5.0f);
  s.frames(2);
  auto* bank = s.runtime->graph().find("ShopScreen/BankPanel")->behaviour<OfflineReward>();
  ASSERT_NE(bank, nullptr);
  s.dockAt("BankBuilding");
  ASSERT_TRUE(s.click(s.widget("BankButton")));
  s.frames(1);
  ASSERT_TRUE(s.shown("BankPanel"));
  ASSERT_TRUE(s.click(s.widget("BankPanel/Collect")));
  s.frames(3);  // the first coins are in the air
  EXPECT_GT(bank->flyingCoins(), 0);
  ASSERT_TRUE(s.click(s.widget("BankPanel/Close")));
  EXPECT_FALSE(s.shown("BankPanel"));
  const std::size_t before = s.canvas->root().childCount();
  s.frames(120);  // 12 coins 0.05 s apart, one second each
  EXPECT_EQ(bank->flyingCoins(), 0);
  EXPECT_LT(s.canvas->root().childCount(), before) << "every coin widget was destroyed";
  EXPECT_FLOAT_EQ(s.wallet().Get(T::Money), 15.0f);
  s.frames(120);
  EXPECT_FLOAT_EQ(s.wallet().Get(T::Money), 15.0f) << "paid once";
}

// Coins in the air when their screen goes (the scene torn down) or the game quits and starts again:
// the flying coins end with what they belong to, and the collected content is paid exactly once.
TEST(ShopScene, CoinsInTheAirEndWithTheirScreenAndTheContentIsPaidOnce) {
  MemoryStore store;
  store.setString("GV_c12a0000000000000000000000000006", "10");
  {
    ShopScene s(store);
    s.level(S::bankCapacity).setValue(1);
    s.give(T::Money, 5.0f);
    s.frames(2);
    s.dockAt("BankBuilding");
    s.dockAt("BankBuilding");
  ASSERT_TRUE(s.click(s.widget("BankButton")));
    ASSERT_TRUE(s.click(s.widget("BankPanel/Collect")));
    s.frames(40);  // every coin is in the air, none has landed
    auto* bank = s.runtime->graph().find("ShopScreen/BankPanel")->behaviour<OfflineReward>();
    ASSERT_GT(bank->flyingCoins(), 0);
    // The coins' canvas goes first, the bank a frame later: nothing may write into a coin that is gone.
    for (std::size_t i = s.canvas->root().childCount(); i-- > 0;) {
      SceneObject* coin = s.runtime->graph().widgetOwner(&s.canvas->root().child(i));
      if (coin != nullptr && coin->name().rfind("Coin", 0) == 0) s.runtime->graph().destroy(*coin);
    }
    s.frames(3);
    EXPECT_EQ(bank->flyingCoins(), 0);
    s.frames(60);
    EXPECT_FLOAT_EQ(s.wallet().Get(T::Money), 15.0f);
  }
  {
    // Collected again and quit with the coins in the air; the next start finds the money paid.
    ShopScene s(store);
    s.level(S::bankCapacity).setValue(1);
    auto* reward =
        dynamic_cast<ecs::GlobalVariable<float>*>(s.runtime->world().globals().findByName("bank.reward"));
    ASSERT_NE(reward, nullptr);
    reward->setValue(10.0f);
    s.frames(2);
    ASSERT_FLOAT_EQ(s.wallet().Get(T::Money), 15.0f);
    s.dockAt("BankBuilding");
    s.dockAt("BankBuilding");
  ASSERT_TRUE(s.click(s.widget("BankButton")));
    ASSERT_TRUE(s.click(s.widget("BankPanel/Collect")));
    s.frames(10);
    EXPECT_FLOAT_EQ(s.wallet().Get(T::Money), 15.0f) << "paid when the coins land";
    platform::quitHooks().run();  // the game quits as the window does
  }
  ShopScene again(store);
  EXPECT_FLOAT_EQ(again.wallet().Get(T::Money), 25.0f);
  again.frames(120);
  EXPECT_FLOAT_EQ(again.wallet().Get(T::Money), 25.0f) << "paid once";
}

TEST(ShopScene, EveryMedalRowShowsItsSetsMedalInTheSetsColour) {
  MemoryStore store;
  ShopScene s(store);
  ASSERT_NE(UIMedalData::instance, nullptr);
  const struct {
    const char* set;
    int tier;
  } sets[] = {{"Bronze", 0}, {"Silver", 1}, {"Gold", 2}};
  for (const auto& c : sets) {
    SCOPED_TRACE(c.set);
    const MedalType* type = UIMedalData::instance->type(c.tier);
    ASSERT_NE(type, nullptr);
    ui::Widget& content = s.widget(std::string("MedalWindow/Sets/") + c.set + "/View/Content");
    ASSERT_GT(content.childCount(), 0u);
    for (std::size_t i = 0; i < content.childCount(); ++i) {
      ui::Widget& row = content.child(i);
      EXPECT_EQ(row.findChild("Medal")->image()->sprite, type->icon) << "row " << i;
      EXPECT_EQ(row.findChild("Icon")->image()->color, type->color) << "row " << i;
    }
  }
  EXPECT_TRUE(UIMedalItem::waitingForTiers.empty()) << "no row is left waiting for the tiers";
}

}  // namespace
}  // namespace dh::game
