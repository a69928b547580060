// The reward offers in the game's own scenes with the local ad service: the gift chest taken for a
// watched card and for a key, a boost that does what it says for its three minutes, the free
// crystals that lock for their cool-down across a restart, the interstitial after a sale and the
// rating prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "ecs/global_event.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/memory_store.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_graph.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/widget_part.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "game/ads/ads_links.hpp"
#include "game/ads/interstitial_system.hpp"
#include "game/boat/boat_globals.hpp"
#include "game/boat/boat_stats.hpp"
#include "game/fish/fish_component.hpp"
#include "game/fish/fish_value.hpp"
#include "game/framework/shown.hpp"
#include "game/game_run.hpp"
#include "game/offers/ads_bonuses.hpp"
#include "game/offers/gift_chest.hpp"
#include "game/offers/offer_income.hpp"
#include "game/offers/offers_wallet.hpp"
#include "game/rating/rate_us_system.hpp"
#include "game/state/currency_variable.hpp"
#include "game/state/variables.hpp"

namespace dh::game {
namespace {

using T = Currency::Type;

// Puts the player in `cohort` of the experiment `test`, as the experiments store it.
void setCohort(KeyValueStore& store, const std::string& test, int cohort) {
  // The cohort goes straight into the store, under a key such as "ABTest_TInter_CurrentCohort". A
  // call made while the game runs counts too: the rules ask again later, and the cohort-change
  // test below relies on that.
  store.setInt("ABTest_" + test + "_CurrentCohort", cohort);
}

// One object is one run of the game. The constructor also sets state that outlives the runtime
// (the ad service, the income function, the play time) and the destructor puts back what would
// leak into the next test, so two objects must not live at the same time. The store belongs to the
// test: a second object over the same store is a restart.
struct OffersScene {
  // A player of the desktop game's cohorts: interstitials on at profile 1, the boost button shown.
  explicit OffersScene(MemoryStore& kept) {
    // The cohorts must be in the store before startGame, so that the first frames already play by
    // them.
    setCohort(kept, "TInter", 1);
    setCohort(kept, "TInterMany", 1);
    setCohort(kept, "TBonusHas", 1);
    // Cards of one second let a test sit through an ad with seconds(1.2f).
    ads::setAdService(ads::makeLocalAdService({.rewardedSeconds = 1.0f, .interstitialSeconds = 1.0f}));
    // Money earns 100 a minute and the other kinds nothing, so the chest can draw nothing but
    // money and its amount can be foretold: 300, or 600 in the richer cohort.
    setOfferIncome([](T t) { return t == T::Money ? 100.0f : 0.0f; });
    // Events left over from an earlier test are thrown away, or the counts of this one would
    // include them.
    static_cast<void>(takeAdsEvents());
    setAdsPlayTime(0.0);
    runtime = test::startGame(kept, [](Runtime& r) { return r.graph().find("ShopScreen") != nullptr; });
    // The wait above looks for the shop screen, not for the offers. Without this check a missing
    // Hud would be a null pointer in the loop below; the exception fails the test with a readable
    // reason.
    if (runtime->graph().find("Offers/Hud") == nullptr) throw std::runtime_error("the offers did not load");
    for (const char* name : {"Offers/Hud", "Offers/Windows", "AdCard"}) {
      ui::Canvas& c = runtime->graph().find(name)->part<CanvasPart>()->canvas();
      // Taps go by screen position, so the three canvases get one fixed size and the layout
      // doesn't depend on a default.
      c.setScreenSize({1920.0f, 1080.0f});
    }
    frames(2);
  }
  // The game stops first, while the ad service and the income function it may still ask are in
  // place. The time scale is put back because an open card sets it to 0, and a test that ends
  // during a card would freeze the next one.
  ~OffersScene() {
    test::stopGame(runtime);
    ads::setAdService(nullptr);
    setOfferIncome({});
    time().timeScale = 1.0f;
  }
  OffersScene(const OffersScene&) = delete;
  OffersScene& operator=(const OffersScene&) = delete;

  void frames(int n) { test::stepFrames(*runtime, n); }
  // Counts 60 frames to a second, cuts the product to a whole number and adds one frame, so that a
  // period of exactly s has run out at the end. For example, 2.5 s gives 151 frames.
  void seconds(float s) { frames(static_cast<int>(s * 60.0f) + 1); }
  // A currency without an entry in the wallet counts as 0, so a test can compare amounts before
  // and after a first reward.
  float held(T type) {
    const CurrencyData* d = Currency::currencies().value().find(type);
    return d != nullptr ? d->value : 0.0f;
  }
  // Throws instead of returning null, so a wrong path ends the test with its name in the message
  // and callers can use the result unchecked.
  SceneObject& object(const std::string& path) {
    SceneObject* o = runtime->graph().find(path);
    if (o == nullptr) throw std::runtime_error("no object " + path);
    return *o;
  }
  ui::Widget& widget(const std::string& path) { return *object(path).part<WidgetPart>()->widget(); }
  // A player's tap on the widget, on its own canvas; true when the widget took it.
  bool tap(const std::string& path) {
    ui::Widget& target = widget(path);
    // The canvas is the first object of the path, or its second below the offers' root.
    std::size_t end = path.find('/');
    // For "Offers/Hud/Chest" the second slash ends the canvas path, "Offers/Hud"; for
    // "AdCard/Card/Close" the first slash does, giving "AdCard". If no slash is left, end is npos
    // and substr takes the whole path.
    if (path.starts_with("Offers/")) end = path.find('/', end + 1);
    const std::string canvas = path.substr(0, end);
    // The click is aimed at a point, not at the widget. Whatever lies on top there on the same
    // canvas takes it, and the tap then reports false, which is how a covered button shows up.
    // Other canvases are not asked.
    const ui::Widget* took =
        runtime->graph().find(canvas)->part<CanvasPart>()->canvas().click(target.screenPosition());
    // One frame runs before the result is returned, so that systems can act on the click; many
    // checks after a tap count on it.
    frames(1);
    return took == &target;
  }
  // The play-time counter's seconds (the pacer and the prompt read them).
  void playTime(double seconds) {
    requiredGlobal<ecs::GlobalVariable<int>>(runtime->world(), "playTime").setValue(static_cast<int>(seconds));
  }
  // Reads the alpha of the widget's own canvas group, so the path must name a widget that has one,
  // such as a window. For parts inside a window the tests use isShown.
  bool shows(const std::string& path) { return widget(path).canvasGroup()->alpha > 0.0f; }
  AppearingAd& chest() { return *object("Offers/Hud/Chest").behaviour<AppearingAd>(); }
  // Takes the whole queue, so the events with other names are lost as well. A test that needs two
  // counts can't get them from two calls in a row.
  int events(const std::string& name) {
    int n = 0;
    for (const auto& [event, data] : takeAdsEvents()) n += event == name ? 1 : 0;
    return n;
  }

  std::unique_ptr<Runtime> runtime;
};

TEST(OffersScene, GiftChestShowsAtFortySecondsAndGivesItsRewardForAWatchedCard) {
  MemoryStore store;
  OffersScene game(store);
  // With the two frames of the constructor this makes about 38.05 s, and the next wait brings it
  // to about 40.6 s, so the two checks lie on either side of the 40 s mark.
  game.seconds(38.0f);
  EXPECT_FALSE(game.chest().isShowRewardButton);
  game.seconds(2.5f);
  ASSERT_TRUE(game.chest().isShowRewardButton) << "first shown 40 s after the start";
  EXPECT_EQ(game.chest().rewardCost.type, T::Money) << "no caviar nor needed fish this early";
  // The amount is noted before the tap, because the wallet is compared with it after the window
  // has closed.
  const float reward = game.chest().rewardCost.value;
  EXPECT_GT(reward, 0.0f);
  EXPECT_EQ(game.events("ChestAppear"), 1);
  ASSERT_TRUE(game.tap("Offers/Hud/Chest"));
  game.frames(1);
  EXPECT_FALSE(game.chest().isShowRewardButton);
  ASSERT_TRUE(game.shows("Offers/Windows/ChestWindow"));
  EXPECT_TRUE(isShown(&game.object("Offers/Windows/ChestWindow/Panel/Key/Cover"))) << "no key: the key button is covered";
  const float before = game.held(T::Money);
  ASSERT_TRUE(game.tap("Offers/Windows/ChestWindow/Panel/Watch"));
  ASSERT_NE(ads::adService().card(), nullptr);
  // The game stands still behind the card, yet the card runs out during the next wait. Its
  // countdown therefore must not use scaled time, or it would stay open for good.
  EXPECT_EQ(time().timeScale, 0.0f);
  game.seconds(1.2f);
  EXPECT_EQ(ads::adService().card(), nullptr);
  // The card's end and the payment need not fall in the same frame, so two more frames pass before
  // the wallet is read.
  game.frames(2);
  EXPECT_FLOAT_EQ(game.held(T::Money), before + reward);
  EXPECT_FALSE(game.shows("Offers/Windows/ChestWindow"));
  EXPECT_EQ(time().timeScale, 1.0f);
  // The chest and the boosts share one ad service, so a finished card must reward the button that
  // asked for it and leave the others alone.
  EXPECT_FALSE(AdsBonuses::instance->anyActive()) << "only the chest's button was rewarded";
  game.seconds(3.0f);
  EXPECT_FLOAT_EQ(game.held(T::Money), before + reward) << "given once";
  EXPECT_FLOAT_EQ(InterstitialSystem::intstance->remainingTime > 80.0f, true) << "a reward restarts the pause";
}

// The offers' questions of the experiments: a cohort change flips the rule that asks it.
TEST(OffersScene, ACohortChangeFlipsTheOffersRules) {
  MemoryStore store;
  OffersScene game(store);
  game.playTime(200.0);
  // Going back to 0 at the end proves that the button can be hidden again, not just shown once.
  for (const int c : {0, 1, 0}) {
    setCohort(store, "TBonusHas", c);
    // The button gets a little over a second to follow the new cohort.
    game.seconds(1.1f);
    EXPECT_EQ(isShown(&game.object("Offers/Hud/BoostsButton")), c == 1) << "boost button, cohort " << c;
  }
  struct Case {
    int fastTiming, rewardValue;
    float activeTime, reward;  // the chest's time on screen, its money for an income of 100 a minute
  };
  // The four pairs show that the two experiments don't affect each other: one sets the time on
  // screen (15 or 10 s), the other the money, which is 3 or 6 minutes of an income of 100.
  for (const Case& c : {Case{0, 0, 15.0f, 300.0f}, Case{1, 0, 10.0f, 300.0f}, Case{0, 1, 15.0f, 600.0f},
                        Case{1, 1, 10.0f, 600.0f}}) {
    setCohort(store, "TRewardCD", c.fastTiming);
    setCohort(store, "TRewValue", c.rewardValue);
    // Brings the chest up at once instead of after its 40 s wait.
    game.chest().appearNow();
    game.frames(2);
    ASSERT_TRUE(game.chest().isShowRewardButton);
    // Two frames, about 0.033 s, have already run off the time on screen, hence the tolerance of
    // 0.05.
    EXPECT_NEAR(game.chest().activeTime, c.activeTime, 0.05f) << "TRewardCD " << c.fastTiming;
    EXPECT_EQ(game.chest().rewardCost.type, T::Money);
    EXPECT_FLOAT_EQ(game.chest().rewardCost.value, c.reward) << "TRewValue " << c.rewardValue;
    // The chest is taken down so that the next pair starts with a new appearance, drawn under its
    // own cohorts.
    game.chest().Display(false);
  }
}

TEST(OffersScene, AKeyOpensTheChestInsteadOfACard) {
  MemoryStore store;
  OffersScene game(store);
  // The key has to match the reward's kind. With an income in money alone the chest holds money,
  // so a money key fits, and it must be in the wallet before the window opens.
  Currency::currencies().Set({T::KeyMoney, 1.0f});
  game.chest().appearNow();
  game.frames(2);
  ASSERT_TRUE(game.chest().isShowRewardButton);
  const float reward = game.chest().rewardCost.value;
  ASSERT_TRUE(game.tap("Offers/Hud/Chest"));
  game.frames(1);
  EXPECT_FALSE(isShown(&game.object("Offers/Windows/ChestWindow/Panel/Key/Cover")));
  const float before = game.held(T::Money);
  ASSERT_TRUE(game.tap("Offers/Windows/ChestWindow/Panel/Key"));
  game.frames(1);
  EXPECT_EQ(ads::adService().card(), nullptr) << "no card for a key";
  EXPECT_FLOAT_EQ(game.held(T::Money), before + reward);
  EXPECT_FLOAT_EQ(game.held(T::KeyMoney), 0.0f);
  EXPECT_EQ(game.events("KeyUsed"), 1);
}

TEST(OffersScene, ABoostDoesWhatItSaysForThreeMinutesAndBlocksTheOthers) {
  MemoryStore store;
  OffersScene game(store);
  AdsBonuses& bonuses = *AdsBonuses::instance;
  // The rows of the panel are reached by index below, so the number of boosts is checked first.
  ASSERT_EQ(bonuses.allBonuses.size(), 3u);
  // Speed and power are read before the boost starts; later checks compare with these, whatever
  // the boat's upgrades give.
  const float speed = BoatStats::GetSpeed();
  const float power = BoatStats::GetPower();
  ui::Widget& rows = game.widget("Offers/Windows/Boosts/Panel/Rows");
  ASSERT_EQ(rows.childCount(), 3u);
  // The panel is opened through its signal, without the button. The lookup by name gives a general
  // global, so it is cast to a signal before it can be published.
  dynamic_cast<ecs::GlobalSignal*>(game.runtime->world().globals().findByName("openBoosts"))->publish();
  game.frames(2);
  ASSERT_TRUE(game.shows("Offers/Windows/Boosts"));
  ui::Widget& turbo = rows.child(2);
  // The rows are found by index and have no path for tap, so the canvas is clicked directly. As in
  // tap, the button itself must be the widget that takes the click.
  ASSERT_TRUE(game.runtime->graph().find("Offers/Windows")->part<CanvasPart>()->canvas().click(
                  turbo.findChild("Activate")->screenPosition()) == turbo.findChild("Activate"));
  // The card takes the first second and the boost starts when it ends, so about half a second of
  // the boost has passed here.
  game.seconds(1.5f);
  ASSERT_TRUE(bonuses.speedBonus.bActive);
  EXPECT_FLOAT_EQ(BoatStats::GetSpeed(), speed + 20.0f);
  EXPECT_FLOAT_EQ(BoatStats::GetPower(), power) << "only the boost that runs";
  // The running boost is refused as well as the other two, so it can't be restarted or prolonged
  // while it lasts.
  for (const AdsBonus* b : bonuses.allBonuses) EXPECT_FALSE(b->IsCanActivate()) << b->name << ": one at a time";
  game.frames(10);
  EXPECT_TRUE(rows.child(0).findChild("Block")->activeSelf) << "the other rows are covered";
  EXPECT_TRUE(rows.child(2).findChild("Block")->activeSelf);
  game.seconds(178.0f);  // 178.7 s since it started
  EXPECT_TRUE(bonuses.speedBonus.bActive);
  // 180 - 178.7 leaves about 1.3 s, and the text cuts the fraction off.
  EXPECT_EQ(rows.child(2).findChild("Timer")->text()->text, "00:01");
  EXPECT_EQ(game.widget("Offers/Hud/BoostsButton/Timer").text()->text, "00:01")
      << "the time left shows beside the boost button too, with the panel closed";
  // About 180.7 s since the start, just past the three minutes.
  game.seconds(2.0f);
  EXPECT_FALSE(bonuses.speedBonus.bActive);
  EXPECT_EQ(rows.child(2).findChild("Timer")->text()->text, "");
  EXPECT_EQ(game.widget("Offers/Hud/BoostsButton/Timer").text()->text, "") << "none runs";
  EXPECT_FLOAT_EQ(BoatStats::GetSpeed(), speed);
  EXPECT_TRUE(bonuses.powerBonus.IsCanActivate());
}

TEST(OffersScene, TheMoneyBoostRaisesWhatAFishIsWorth) {
  MemoryStore store;
  OffersScene game(store);
  AdsBonuses& bonuses = *AdsBonuses::instance;
  FishComponent fish;
  fish.baseCost = {{T::Money, 10.0f}, {T::Caviar, 2.0f}};
  // The cost is worked out anew from baseCost with the factors of this moment. A boost therefore
  // shows after the next refresh, and repeated refreshes don't pile up.
  refreshFishCost(fish, FishValueFactors::current(0));
  const float money = fish.cost[0].value, caviar = fish.cost[1].value;
  // Started directly, without a card, because this test is about the price alone.
  bonuses.resourcesBonus.Activate();
  refreshFishCost(fish, FishValueFactors::current(0));
  EXPECT_FLOAT_EQ(fish.cost[0].value, money * 1.5f);
  EXPECT_FLOAT_EQ(fish.cost[1].value, caviar) << "money only";
  // One step of the full 180 s ends the boost, so no frames have to be played.
  bonuses.resourcesBonus.Update(180.0f);
  refreshFishCost(fish, FishValueFactors::current(0));
  EXPECT_FLOAT_EQ(fish.cost[0].value, money);
}

TEST(OffersScene, FreeCrystalsLockForTheirCooldownAcrossARestart) {
  MemoryStore store;
  // The device clock is fixed before the game starts and stands still while frames run, so the
  // captions can be compared to the second.
  Clock::device().setUtcNow(DateTime::fromUnixSeconds(1'700'000'000.0));
  {
    // The block ends this run before the clock moves on. What the next run knows about the lock
    // comes from the store.
    OffersScene game(store);
    const float before = game.held(T::HardCurrency);
    // Three uses of 5 crystals make up one cycle; the third one starts the lock.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(game.tap("Offers/Hud/Crystals")) << i;
      game.frames(1);
      ASSERT_NE(ads::adService().card(), nullptr) << i;
      game.seconds(1.2f);
      game.frames(3);
    }
    EXPECT_FLOAT_EQ(game.held(T::HardCurrency), before + 15.0f);
    EXPECT_FALSE(game.widget("Offers/Hud/Crystals").button()->interactable);
    EXPECT_EQ(game.widget("Offers/Hud/Crystals/Caption").text()->text, "30m0s");
    // The locked button may still take the tap, but no card may open from it.
    EXPECT_FALSE(game.tap("Offers/Hud/Crystals") && ads::adService().card() != nullptr);
  }
  // Ten minutes pass with no game running. The lock is a point in time, not a countdown of frames,
  // so 1800 - 600 leaves 1200 s, shown as 20m0s.
  Clock::device().advance(600.0);
  {
    OffersScene game(store);
    EXPECT_FALSE(game.widget("Offers/Hud/Crystals").button()->interactable) << "still locked after a restart";
    EXPECT_EQ(game.widget("Offers/Hud/Crystals/Caption").text()->text, "20m0s");
    // 600 + 1201 is 1801 s since the lock, one second past its end.
    Clock::device().advance(1201.0);
    game.frames(2);
    EXPECT_TRUE(game.widget("Offers/Hud/Crystals").button()->interactable);
    EXPECT_EQ(game.widget("Offers/Hud/Crystals/Caption").text()->text, "Free crystals");
    EXPECT_EQ(game.widget("Offers/Hud/Crystals/Count").text()->text, "3");
  }
  {
    OffersScene game(store);
    EXPECT_EQ(game.widget("Offers/Hud/Crystals/Count").text()->text, "3") << "the new cycle is kept across a restart";
    const float before = game.held(T::HardCurrency);
    // The shown 3 could be a mere label, so the uses are spent to prove that the saved cycle
    // really holds three.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(game.tap("Offers/Hud/Crystals")) << i;
      game.frames(1);
      game.seconds(1.2f);
      game.frames(3);
    }
    EXPECT_FLOAT_EQ(game.held(T::HardCurrency), before + 15.0f) << "three uses, not one";
  }
  // The device clock is shared by the tests, so it goes back to the real time.
  Clock::device().useSystemTime();
}

// An unlock time refused as bad unlocks the offer with a full cycle of uses.
TEST(OffersScene, ABadUnlockTimeUnlocksWithEveryUse) {
  MemoryStore store;
  Clock::device().setUtcNow(DateTime::fromUnixSeconds(1'700'000'000.0));
  // Text stands where a number of seconds is expected, so the unlock time can't be read.
  store.setString("rewardedCrystals", "soon");
  // No uses are left in the store. If just the lock were dropped, the button would be open with
  // nothing to give; the count has to be refilled as well.
  store.setInt("rewardedCrystalscurrentCount", 0);
  {
    OffersScene game(store);
    EXPECT_TRUE(game.widget("Offers/Hud/Crystals").button()->interactable);
    EXPECT_EQ(game.widget("Offers/Hud/Crystals/Count").text()->text, "3");
  }
  Clock::device().useSystemTime();
}

// A free crystal goes where the player can see it: the label under the button follows the wallet,
// for the offer's reward and for crystals spent elsewhere.
TEST(OffersScene, TheCrystalsHeldShowUnderTheOfferButton) {
  MemoryStore store;
  OffersScene game(store);
  const auto shown = [&] { return game.widget("Offers/Hud/Crystals/Held").text()->text; };
  const float before = game.held(T::HardCurrency);
  // The expected text starts from what the wallet held, so the player's starting crystals don't
  // matter. The cast keeps decimals out: "You have 5", not "You have 5.000000".
  const auto has = [&](float more) { return "You have " + std::to_string(static_cast<int>(before + more)); };
  EXPECT_EQ(shown(), has(0.0f));
  ASSERT_TRUE(game.tap("Offers/Hud/Crystals"));
  game.frames(1);
  ASSERT_NE(ads::adService().card(), nullptr);
  game.seconds(1.2f);
  game.frames(3);
  ASSERT_FLOAT_EQ(game.held(T::HardCurrency), before + 5.0f);
  EXPECT_EQ(shown(), has(5.0f)) << "the reward shows at once";
  // A negative cost spends from the wallet without going through the offer, so a label refreshed
  // by the offer alone would still show 5 more instead of 5 - 3 = 2.
  ASSERT_TRUE(addToMainWallet(Cost{T::HardCurrency, -3.0f}));
  game.frames(1);
  EXPECT_EQ(shown(), has(2.0f)) << "a purchase elsewhere shows too";
}

TEST(OffersScene, ASaleAfterFiveMinutesShowsAnInterstitialCard) {
  MemoryStore store;
  OffersScene game(store);
  auto& sell = requiredGlobal<ecs::GlobalSignal>(game.runtime->world(), "sell");
  game.playTime(290.0);
  // With the pause at zero, the play time of 290 s is the one thing left to hold the card back.
  InterstitialSystem::intstance->remainingTime = 0.0f;
  sell.publish();
  game.frames(1);
  EXPECT_EQ(ads::adService().card(), nullptr) << "not before 300 s of play";
  game.playTime(301.0);
  sell.publish();
  game.frames(1);
  ASSERT_NE(ads::adService().card(), nullptr);
  EXPECT_EQ(ads::adService().card()->format, ads::AdFormat::interstitial);
  // The card becomes closable after its one second. Unlike the rewarded card it doesn't go away by
  // itself: it waits for the player's tap.
  game.seconds(1.2f);
  ASSERT_TRUE(ads::adService().card()->closable);
  EXPECT_TRUE(isShown(&game.object("AdCard/Card/Close")));
  ASSERT_TRUE(game.tap("AdCard/Card/Close"));
  EXPECT_EQ(ads::adService().card(), nullptr);
  // The play time is still past 300 s, so it must be the restarted pause that stops this second
  // sale from showing a card.
  sell.publish();
  game.frames(1);
  EXPECT_EQ(ads::adService().card(), nullptr) << "the profile's pause holds the next one back";
}

TEST(OffersScene, TheRatingPromptOpensPastAThresholdAndFiveStarsOpenTheStorePage) {
  MemoryStore store;
  std::vector<std::string> opened;
  // The opener is replaced before the game starts, so that no browser opens and the address can be
  // checked. It keeps a reference to the local list, which is why it is removed at the end of the
  // test.
  setStorePageOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  OffersScene game(store);
  auto& sell = requiredGlobal<ecs::GlobalSignal>(game.runtime->world(), "sell");
  auto& thresholds = requiredGlobal<ecs::GlobalVariable<std::vector<int>>>(game.runtime->world(), "showUpTime");
  ASSERT_EQ(thresholds.value(), (std::vector<int>{5, 20, 60}));
  game.playTime(4.0 * 60.0);
  sell.publish();
  game.frames(1);
  EXPECT_FALSE(game.shows("Offers/Windows/Rate")) << "a sale before the first threshold opens nothing";
  // The play time is in seconds and the thresholds in minutes. 25 minutes passes both 5 and 20, so
  // one prompt uses up both and 60 remains.
  game.playTime(25.0 * 60.0);
  sell.publish();
  game.frames(1);
  EXPECT_TRUE(game.shows("Offers/Windows/Rate"));
  EXPECT_EQ(thresholds.value(), (std::vector<int>{60}));
  ASSERT_TRUE(game.tap("Offers/Windows/Rate/Panel/Stars/Star5"));
  // The window stays for a moment after the tap: it is still open after about 0.3 s and has closed
  // by about 0.65 s. The page is opened in that same span, not at the tap.
  game.seconds(0.3f);
  EXPECT_TRUE(game.shows("Offers/Windows/Rate"));
  EXPECT_TRUE(opened.empty());
  game.seconds(0.3f);
  EXPECT_FALSE(game.shows("Offers/Windows/Rate"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://deephaul.example.com/store"}));
  EXPECT_TRUE(thresholds.value().empty()) << "finished for good";
  // 90 minutes would pass the last threshold, 60, so it is the emptied list that keeps the prompt
  // closed.
  game.playTime(90.0 * 60.0);
  sell.publish();
  game.frames(1);
  EXPECT_FALSE(game.shows("Offers/Windows/Rate"));
  setStorePageOpener({});
}

TEST(OffersScene, AnEmptyOpinionShowsTheWarningForTwoSeconds) {
  MemoryStore store;
  OffersScene game(store);
  auto& sell = requiredGlobal<ecs::GlobalSignal>(game.runtime->world(), "sell");
  game.playTime(6.0 * 60.0);
  sell.publish();
  game.frames(1);
  ASSERT_TRUE(game.shows("Offers/Windows/Rate"));
  // Four stars lead to the opinion form, where five lead to the store page.
  ASSERT_TRUE(game.tap("Offers/Windows/Rate/Panel/Stars/Star4"));
  game.seconds(0.6f);
  EXPECT_TRUE(isShown(&game.object("Offers/Windows/Rate/Panel/Opinion")));
  EXPECT_FALSE(isShown(&game.object("Offers/Windows/Rate/Panel/Thanks")));
  for (int star = 1; star <= 5; ++star)
    EXPECT_EQ(isShown(&game.object("Offers/Windows/Rate/Panel/Stars/Star" + std::to_string(star) + "/Fill")), star <= 4);
  // Events up to here are dropped, so the counts of UserReviews below cover just the two attempts
  // to send.
  static_cast<void>(takeAdsEvents());
  ASSERT_TRUE(game.tap("Offers/Windows/Rate/Panel/Opinion/Send"));
  EXPECT_TRUE(isShown(&game.object("Offers/Windows/Rate/Panel/Opinion/Warning")));
  EXPECT_TRUE(game.shows("Offers/Windows/Rate")) << "kept open";
  // The two waits bracket the two seconds: about 1.8 s after the tap the warning still shows,
  // about 2.15 s after it is gone.
  game.seconds(1.8f);
  EXPECT_TRUE(isShown(&game.object("Offers/Windows/Rate/Panel/Opinion/Warning")));
  game.seconds(0.3f);
  EXPECT_FALSE(isShown(&game.object("Offers/Windows/Rate/Panel/Opinion/Warning")));
  EXPECT_EQ(game.events("UserReviews"), 0);
  // The text is put in directly, without typing. The same Send button now reports the review and
  // closes the window.
  game.widget("Offers/Windows/Rate/Panel/Opinion/Field").inputField()->setText("More sharks");
  ASSERT_TRUE(game.tap("Offers/Windows/Rate/Panel/Opinion/Send"));
  EXPECT_EQ(game.events("UserReviews"), 1);
  EXPECT_FALSE(game.shows("Offers/Windows/Rate"));
}

}  // namespace
}  // namespace dh::game
