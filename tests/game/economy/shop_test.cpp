/*
 * Runs the stat shop and the lock on its button against a real economy world with hand-built
 * widgets. A purchase test adds its entries, sets the wallet, starts the system and then publishes
 * a stat on the buyStat event. The system acts on it in a following frame, and the result is read
 * from the wallet, the stored level and the widgets. The lock tests run ShopInitializer and
 * SellSystem instead and are driven by the sell signal. The store is created before the world that
 * uses it, so it outlives that world and can be filled beforehand or inspected afterwards.
 */
#include "game/economy/shop.hpp"

#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "game/economy/balance.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/economy/shop_ui.hpp"

namespace dh::game {
namespace {

using testing::EconomyWorld;
using S = buy_types::StatType;
using T = Currency::Type;

// The stat shop without a scene: one entry per listed stat (cover, button, two price slots, the
// level text), the shop window's badge, the purchase event and the shop system.
struct Shop {
  explicit Shop(MemoryStore& store) : w(store) {
    auto& globals = w.runtime.world().globals();
    buyStat = &globals.create<BuyStatEventEnum>("buyStat", "");
    ecs::World& world = w.runtime.world();
    badge = &canvas.root().addChild("badge");
    // Hidden from the outset, so a badge that is lit later can only be the system's doing.
    badge->setActive(false);
    const ecs::Entity window = world.create();
    world.add<ShopWindowComponent>(window, {nullptr, badge, nullptr, nullptr});
  }
  ShopStatComponent& entry(S type, bool alarm = false) {
    ui::Widget& row = canvas.root().addChild("row" + std::to_string(rows++));
    ShopStatComponent c;
    c.type = type;
    c.blockPanel = &row.addChild("block");
    c.buttonUpgrade = &row.addChild("buy").addButton();
    c.PricesText = {&row.addChild("price0").addText(), &row.addChild("price1").addText()};
    c.level = &row.addChild("level").addText();
    c.bNeedAlarm = alarm;
    ecs::World& world = w.runtime.world();
    const ecs::Entity e = world.create();
    return world.add<ShopStatComponent>(e, c);
  }
  // Call this after the entries and the first balance are in place: the one frame it runs brings
  // covers and buttons into line with them, so assertions can follow at once.
  void start() {
    system = &w.runtime.world().addSystem<ShopSystem>();
    w.frames(1);
  }
  EconomyWorld w;
  ui::Canvas canvas;
  BuyStatEventEnum* buyStat;
  ui::Widget* badge;
  ShopSystem* system = nullptr;
  int rows = 0;
};

TEST(Shop, APurchaseTakesTheExactPriceAndRaisesTheLevel) {
  MemoryStore store;
  Shop s(store);
  ShopStatComponent& speed = s.entry(S::speed);
  s.w.give(T::Money, 100.0f);
  s.start();
  EXPECT_FALSE(speed.blockPanel->activeSelf);
  EXPECT_TRUE(speed.buttonUpgrade->interactable);
  s.buyStat->publish(S::speed);
  // The event alone changes nothing the test looks at; the frame after it takes the money and
  // redraws the entry.
  s.w.frames(1);
  EXPECT_FLOAT_EQ(s.w.wallet().Get(T::Money), 80.0f) << "level 0 of speed costs 20";
  EXPECT_EQ(s.w.level(S::speed).value(), 1);
  // -1 asks for the value at the stored level, so this also shows that the purchase reached the
  // level Balance reads.
  EXPECT_FLOAT_EQ(Balance::GetValue(S::speed, -1), 31.0f);
  EXPECT_EQ(speed.level->text, "Level 1");
  EXPECT_EQ(speed.PricesText[0]->text, "24") << "the next level's price";
  EXPECT_FALSE(speed.PricesText[1]->owner->activeSelf) << "one currency: the second slot is hidden";
}

// 19 is refused and 20 is enough, which puts the price of cargo at level 0 above 19 and at most
// 20.
TEST(Shop, WithoutEnoughMoneyNothingChangesAndTheButtonIsDisabled) {
  MemoryStore store;
  Shop s(store);
  ShopStatComponent& cargo = s.entry(S::cargo);
  s.w.give(T::Money, 19.0f);
  s.start();
  EXPECT_TRUE(cargo.blockPanel->activeSelf);
  EXPECT_FALSE(cargo.buttonUpgrade->interactable);
  // Publishing directly goes round the disabled button, so the refusal has to come from the
  // system's own check of the wallet.
  s.buyStat->publish(S::cargo);
  s.w.frames(2);
  EXPECT_EQ(s.w.wallet().Get(T::Money), 19.0f);
  EXPECT_EQ(s.w.level(S::cargo).value(), 0);
  // Money arriving lifts the cover in the frame after the wallet's change.
  s.w.give(T::Money, 20.0f);
  s.w.frames(2);
  EXPECT_FALSE(cargo.blockPanel->activeSelf);
  EXPECT_TRUE(cargo.buttonUpgrade->interactable);
}

// Both entries answer the same event, one after the other, and the second pays the price of the
// level the first has just reached: 50 - 20 - 24 = 6. An entry that used the price from before the
// event would leave 10.
TEST(Shop, TwoEntriesOfOneStatBuyOncePerEntryWhileTheWalletAllows) {
  MemoryStore store;
  Shop s(store);
  s.entry(S::speed);
  s.entry(S::speed);
  s.w.give(T::Money, 50.0f);
  s.start();
  s.buyStat->publish(S::speed);
  s.w.frames(1);
  EXPECT_EQ(s.w.level(S::speed).value(), 2);
  EXPECT_FLOAT_EQ(s.w.wallet().Get(T::Money), 6.0f);
}

TEST(Shop, ABoughtEntryPopsAndSettlesBackARefusedOneStaysStill) {
  MemoryStore store;
  Shop s(store);
  ShopStatComponent& speed = s.entry(S::speed);
  ShopStatComponent& cargo = s.entry(S::cargo);
  s.w.give(T::Money, 30.0f);
  s.start();
  // The button sits on the "buy" widget, whose parent is the row; the animation scales the whole
  // row.
  ui::Widget* speedRow = speed.buttonUpgrade->owner->parent();
  ui::Widget* cargoRow = cargo.buttonUpgrade->owner->parent();
  s.buyStat->publish(S::speed);
  s.w.frames(2);
  EXPECT_GT(speedRow->rect.localScale.x, 1.05f) << "the purchase is felt";
  s.buyStat->publish(S::cargo);  // 10 left: too little
  s.w.frames(2);
  EXPECT_EQ(cargoRow->rect.localScale.x, 1.0f) << "a refused purchase is silent";
  s.w.frames(30);
  // Compared exactly: the animation must end on 1 itself, not merely close to it, or repeated
  // purchases could leave a row slightly off size.
  EXPECT_EQ(speedRow->rect.localScale.x, 1.0f) << "and settles back";
}

TEST(Shop, TheBadgeNeedsStrictlyMoreThanThePrice) {
  MemoryStore store;
  Shop s(store);
  s.entry(S::speed, true);
  s.w.give(T::Money, 20.0f);
  s.start();
  EXPECT_FALSE(s.badge->activeSelf) << "exactly the price: buyable, but not lit";
  // give() sets the balance rather than adding to it, so the wallet now holds 20.5, just above the
  // price of 20.
  s.w.give(T::Money, 20.5f);
  s.w.frames(2);
  EXPECT_TRUE(s.badge->activeSelf);
}

TEST(Shop, TheBadgeGoesOutOnceNothingCanBeBoughtAnyMore) {
  MemoryStore store;
  Shop s(store);
  s.entry(S::speed, true);
  s.entry(S::cargo, true);
  s.w.give(T::Money, 50.0f);
  s.start();
  s.w.frames(1);
  // An assertion that ends the test, since watching the badge go out means nothing if it was never
  // lit.
  ASSERT_TRUE(s.badge->activeSelf);
  s.w.give(T::Money, 1.0f);  // spent elsewhere (the markets, the medals)
  s.w.frames(2);
  EXPECT_FALSE(s.badge->activeSelf) << "a lit badge with nothing affordable sends the player to a dead end";
  s.w.give(T::Money, 500.0f);
  s.w.frames(2);
  EXPECT_TRUE(s.badge->activeSelf) << "and lights again";
}

TEST(Shop, TheDescriptionShowsTheValueNowAndNext) {
  MemoryStore store;
  // No shop system is needed here: GetDescription is static and takes the current level from the
  // running economy world.
  EconomyWorld w(store);
  w.level(S::health).setValue(1);
  EXPECT_EQ(ShopSystem::GetDescription(S::health),
            "<color=#FFFFFF>Increase max health from 22 to </color><color=#00FF00>25");
  // This stat has no phrase of its own, so the text begins with the space before "from"; its level
  // was never set and counts as 0.
  EXPECT_EQ(ShopSystem::GetDescription(S::level), "<color=#FFFFFF> from 0 to </color><color=#00FF00>1");
}

// The shop button with its marker, the shop's start and the sale at the base, which unlocks it.
struct Lock {
  explicit Lock(MemoryStore& store) : w(store, false) {
    auto& globals = w.runtime.world().globals();
    sell = &globals.create<ecs::GlobalSignal>("sell", "");
    for (const char* name : {"boatCurrentCargo", "boatCurrentHealth", "boatCurrentFuel"})
      globals.create<ecs::GlobalVariable<float>>(name, "");
    ui::Widget& b = canvas.root().addChild("shopButton");
    button = &b.addButton();
    image = &b.addImage();
    SceneObject& o = w.runtime.graph().create("ShopButton");
    // The icon is a child of the button's scene object, which lets the tests check that the lock
    // also hides what hangs below the button.
    SceneObject& child = w.runtime.graph().create("Icon", &o.transform());
    ecs::World& world = w.runtime.world();
    const ecs::Entity e = world.create();
    world.add<BtnComponent>(e, {button, image, &o.transform(), nullptr});
    world.add<ShopBtnMarker>(e);
    icon = &child;
    world.addSystem<ShopInitializer>();
    world.addSystem<SellSystem>();
  }
  EconomyWorld w;
  ui::Canvas canvas;
  ecs::GlobalSignal* sell;
  ui::Button* button;
  ui::Image* image;
  SceneObject* icon;
};

TEST(Shop, TheLockOpensAtTheFirstSale) {
  MemoryStore store;
  Lock l(store);
  l.w.frames(1);
  EXPECT_FALSE(l.button->interactable);
  EXPECT_FALSE(l.image->enabled);
  EXPECT_FALSE(l.icon->activeSelf());
  // A locked start must not write the key, because its presence with the value 1 is what keeps the
  // shop open after a restart.
  EXPECT_FALSE(store.hasKey("shopTutorial"));
  l.sell->publish();
  l.w.frames(1);
  EXPECT_TRUE(l.button->interactable);
  EXPECT_TRUE(l.image->enabled);
  EXPECT_TRUE(l.icon->activeSelf());
  EXPECT_EQ(store.getInt("shopTutorial"), 1);
}

// The key is stored before the world is built, as a saved game would have it, and no sale is
// published: the saved value alone must open the lock.
TEST(Shop, AnOpenedLockStaysOpenAfterARestart) {
  MemoryStore store;
  store.setInt("shopTutorial", 1);
  Lock l(store);
  l.w.frames(1);
  EXPECT_TRUE(l.button->interactable);
  EXPECT_TRUE(l.image->enabled);
  EXPECT_TRUE(l.icon->activeSelf());
}

}  // namespace
}  // namespace dh::game
