#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/platform/quit_hooks.hpp"
#include "engine/ui/canvas.hpp"
#include "game/economy/economy_fixture.hpp"
#include "game/economy/offline_reward.hpp"

namespace dh::game {
namespace {

using testing::EconomyWorld;
using S = buy_types::StatType;
using T = Currency::Type;

const DateTime noon = *DateTime::fromCivil({2026, 12, 24, 12, 0, 0, 0});

// The bank with its two saved variables, its text, button and bar; the clock fixed at noon (UTC,
// no zone offset) unless a test moves it.
struct Bank {
  explicit Bank(MemoryStore& store, int capacityLevel = 10, int earnLevel = 0) : w(store, false) {
    w.level(S::bankCapacity).setValue(capacityLevel);
    w.level(S::passiveEarn).setValue(earnLevel);
    auto& globals = w.runtime.world().globals();
    lastDate = &globals.create<ecs::GlobalVariable<std::string>>(
        "lastDate", "b0000000000000000000000000000001", std::string(), true);
    content = &globals.create<ecs::GlobalVariable<float>>("bankReward", "b0000000000000000000000000000002",
                                                          0.0f, true);
    ui::Widget& root = canvas.root();
    text = &root.addChild("text").addText();
    button = &root.addChild("collect").addButton();
    bar = &root.addChild("bar").addSlider();
    SceneObject& o = w.runtime.graph().create("Bank");
    bank = &o.addBehaviour<OfflineReward>();
    bank->lastDate = lastDate;
    bank->rewardMoney = content;
    bank->rewardText = text;
    bank->collect = button;
    bank->slider = bar;
  }
  EconomyWorld w;
  ui::Canvas canvas;
  ecs::GlobalVariable<std::string>* lastDate;
  ecs::GlobalVariable<float>* content;
  ui::Text* text;
  ui::Button* button;
  ui::Slider* bar;
  OfflineReward* bank;
};

class BankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock::device().setZoneOffsetSeconds(0);
    Clock::device().setUtcNow(noon);
  }
  void TearDown() override {
    platform::quitHooks().run();
    Clock::device().useSystemTime();
  }
  // A quit `seconds` ago, as the last run would have written it.
  void quitAgo(double seconds) {
    store.setString("GV_b0000000000000000000000000000001", formatGeneralDate(noon.addSeconds(-seconds)));
  }
  MemoryStore store;
};

TEST_F(BankTest, TimeAwayCreditsPassiveEarningsForAtMostTwoHours) {
  struct Case {
    double away;
    float credited;  // passiveEarn level 0 earns 1 a minute
  };
  for (const Case c : {Case{3600, 60}, Case{3 * 3600, 120}, Case{7200, 120}, Case{90, 1.5f}, Case{0, 0}}) {
    store.deleteAll();
    quitAgo(c.away);
    Bank b(store);
    b.w.frames(2);
    EXPECT_FLOAT_EQ(b.content->value(), c.credited) << c.away << " s away";
  }
}

TEST_F(BankTest, AFutureQuitDateCreditsNothingAndWarns) {
  quitAgo(-3600);
  log::Capture capture;
  Bank b(store);
  b.w.frames(2);
  EXPECT_EQ(b.content->value(), 0.0f);
  EXPECT_TRUE(capture.contains(log::Level::warning, "clock was set back"));
}

TEST_F(BankTest, AnUnreadableQuitDateCreditsNothingAndIsKeptAside) {
  store.setString("GV_b0000000000000000000000000000001", "yesterday");
  log::Capture capture;
  Bank b(store);
  b.w.frames(2);
  EXPECT_EQ(b.content->value(), 0.0f);
  EXPECT_EQ(capture.count(log::Level::error), 1u);
  EXPECT_EQ(store.getString("GV_b0000000000000000000000000000001.bad"), "yesterday");
  b.w.frames(60);
  EXPECT_NEAR(b.content->value(), 1.0f / 60.0f, 1e-6f) << "the game goes on and the bank fills";
}

TEST_F(BankTest, TheBankFillsEverySecondWhilePlaying) {
  Bank b(store, 10, 10);  // passiveEarn 53 a minute
  b.w.frames(60 * 3 + 1);
  EXPECT_NEAR(b.content->value(), 3 * 53.0f / 60.0f, 1e-4f);
  EXPECT_TRUE(b.button->interactable);
  EXPECT_EQ(b.text->text, "2 / 179") << "whole money: 2.65 held reads 2";
}

TEST_F(BankTest, TheContentNeverExceedsTheCapacity) {
  quitAgo(7200);
  Bank b(store, 1, 10);  // capacity 10, 6360 earned away
  b.w.frames(2);
  EXPECT_EQ(b.content->value(), 10.0f);
  b.w.frames(120);
  EXPECT_EQ(b.content->value(), 10.0f);
  EXPECT_EQ(b.text->text, "10 / 10");
  // A bigger bank takes the new capacity at once; the content stays what it was.
  b.w.level(S::bankCapacity).setValue(3);
  b.w.frames(1);
  EXPECT_EQ(b.text->text.substr(b.text->text.find('/')), "/ 35");
}

// The bar shows the content's share of the capacity, and a new capacity redraws it at once.
TEST_F(BankTest, TheBarShowsTheShareOfTheCapacityAndFollowsACapacityChange) {
  quitAgo(7200);
  Bank b(store, 1, 0);  // capacity 10, 120 earned away: full
  // Every redraw tweens the bar for half a second; the change comes just after a second's tick, so
  // the next tick's redraw is not under way when the bar is read.
  b.w.frames(61);
  ASSERT_EQ(b.content->value(), 10.0f);
  EXPECT_FLOAT_EQ(b.bar->value(), 1.0f);
  b.w.level(S::bankCapacity).setValue(3);  // capacity 35
  b.w.frames(35);
  EXPECT_NEAR(b.bar->value(), b.content->value() / 35.0f, 1e-3f);
  EXPECT_LT(b.bar->value(), 0.3f);
}

TEST_F(BankTest, CollectingMovesExactlyTheContentIntoTheMainWallet) {
  quitAgo(3600);
  Bank b(store);
  b.w.give(T::Money, 5.0f);
  b.w.frames(2);
  ASSERT_FLOAT_EQ(b.content->value(), 60.0f);
  b.bank->Collect();
  EXPECT_EQ(b.content->value(), 0.0f);
  EXPECT_FALSE(b.button->interactable);
  EXPECT_EQ(b.bar->value(), 0.0f);
  EXPECT_EQ(b.text->text, "0 / 179");
  EXPECT_EQ(b.w.wallet().Get(T::Money), 5.0f) << "paid when the coins arrive";
  b.w.frames(61);
  EXPECT_FLOAT_EQ(b.w.wallet().Get(T::Money), 65.0f);
}

TEST_F(BankTest, QuittingWhileTheCoinsFlyStillPaysTheCollectedAmount) {
  quitAgo(3600);
  {
    Bank b(store);
    b.w.frames(2);
    b.bank->Collect();
    b.w.frames(10);
    platform::quitHooks().run();
  }
  Bank again(store);
  EXPECT_FLOAT_EQ(again.w.wallet().Get(T::Money), 60.0f)
      << "the bank was emptied: its content is in the wallet";
  again.w.frames(2);
  EXPECT_LT(again.content->value(), 1.0f);
}

TEST_F(BankTest, ABankWithoutCapacityShowsAnEmptyBar) {
  quitAgo(3600);
  Bank b(store, 0, 0);
  b.w.frames(40);
  EXPECT_EQ(b.content->value(), 0.0f);
  EXPECT_EQ(b.bar->value(), 0.0f);
  EXPECT_EQ(b.text->text, "0 / 0");
}

TEST_F(BankTest, TheQuitTimeIsStoredAndTheClockMovedOnIsCreditedAfterARestart) {
  {
    Bank b(store);
    b.w.frames(2);
    platform::quitHooks().run();
  }
  EXPECT_EQ(store.getString("GV_b0000000000000000000000000000001"), "12/24/2026 12:00:00");
  Clock::device().advance(3600);
  Bank again(store);
  again.w.frames(2);
  EXPECT_FLOAT_EQ(again.content->value(), 60.0f);
}

TEST_F(BankTest, ClockRoundTripsToTheYearOneCreditOnlyTheTimeReallyAway) {
  // A session now, quit; then three round trips: start and quit with the clock at year 1, start
  // again at the present, ten minutes later each time. Only the half hour really away counts.
  const DateTime yearOne = *DateTime::fromCivil({1, 1, 1, 0, 0, 0, 0});
  float left = 0.0f;  // what the bank earned after the last collect, while playing
  auto session = [&](DateTime at) {
    Clock::device().setUtcNow(at);
    Bank b(store, 10, 0);  // passiveEarn level 0: 1 a minute, capacity 179
    b.w.frames(2);
    const float credited = b.content->value() - left;
    b.bank->Collect();
    b.w.frames(61);
    left = b.content->value();
    platform::quitHooks().run();
    return credited;
  };
  session(noon);
  float paid = 0.0f;
  for (int trip = 1; trip <= 3; ++trip) {
    EXPECT_NEAR(session(yearOne), 0.0f, 1e-6f) << "a clock set back credits nothing (trip " << trip << ")";
    EXPECT_EQ(store.getString("GV_b0000000000000000000000000000001"), formatGeneralDate(noon.addSeconds(600.0 * (trip - 1))))
        << "the stored quit never moves back";
    paid += session(noon.addSeconds(600.0 * trip));
  }
  EXPECT_NEAR(paid, 30.0f, 1e-3f) << "three trips pay what one honest half hour away pays";
}

TEST_F(BankTest, ADamagedContentIsRefusedKeptAsideAndCollectsNothingHarmful) {
  struct Case {
    std::string text;
    float expected;  // what the bank holds after the check (capacity 179)
  };
  for (const Case& c : {Case{"nan", 0.0f}, Case{"inf", 0.0f}, Case{"-inf", 0.0f}, Case{"-1000000", 0.0f},
                        Case{"1e20", 179.0f}}) {
    store.deleteAll();
    store.setString("GV_b0000000000000000000000000000002", c.text);
    log::Capture capture;
    Bank b(store);
    b.w.give(T::Money, 5.0f);
    b.w.frames(2);
    EXPECT_EQ(b.content->value(), c.expected) << c.text;
    EXPECT_EQ(store.getString("GV_b0000000000000000000000000000002.bad"), c.text);
    EXPECT_TRUE(capture.contains(log::Level::error, "GV_b0000000000000000000000000000002")) << c.text;
    b.bank->Collect();
    b.w.frames(61);
    EXPECT_FLOAT_EQ(b.w.wallet().Get(T::Money), 5.0f + c.expected) << c.text;
  }
}

}  // namespace
}  // namespace dh::game
